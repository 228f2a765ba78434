// Folders and files: where the program keeps its files, and writing them safely.
#include "utility.h"

#include "fdio.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string homeDir() {
    const char *home = std::getenv("HOME");
    if (home && *home) return home;
    const passwd *pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

// mkdir -p; 0 when the folder exists afterwards.
int makeFolders(const std::string &path) {
    for (std::size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

// Temporary files of WriteFileAtomically: hidden, and named so that they are told from any
// other program's.
constexpr char kTempPrefix[] = ".hx-ms-scope-tmp-";
// The name older versions used.
constexpr char kOldTempPrefix[] = ".tmp-";
constexpr std::size_t kTempSuffixLength = 6; // mkstemp's XXXXXX

bool isOurTemporary(const std::string &name) {
    for (const std::string_view prefix : {kTempPrefix, kOldTempPrefix})
        if (name.size() == prefix.size() + kTempSuffixLength && name.starts_with(prefix))
            return true;
    return false;
}

// A write that was killed between creating its temporary file and the rename leaves the file
// behind. Its writer held a lock on it; a file whose lock can be taken has no writer any more.
void removeStaleTemporaries(const std::string &folder) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isOurTemporary(name)) continue;
        const std::string path = MakePathname(folder, name);
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// The path a chain of symbolic links ends at (the path itself when it is none); a chain that
// does not end within a sane number of links gives the path itself, which is then no regular
// file and is not written.
std::string followLinks(const std::string &path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(n));
        current = target.front() == '/' ? target : MakePathname(fdio::FolderOf(current), target);
    }
    return path;
}

// What a write may put its file in place of: a regular file, or nothing yet. Never a FIFO, a
// device node, a folder or a link (a link here is one whose chain did not end).
bool replaceable(const std::string &path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

} // namespace

int GetProjectDir(std::string *dir) {
    std::string path = homeDir() + "/HX-MS-Scope";
    if (makeFolders(path) != 0) return -1;
    *dir = path;
    return 0;
}

int GetConfigDir(std::string *dir) {
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base = (xdg && *xdg == '/') ? std::string(xdg) : homeDir() + "/.config";
    std::string path = base + "/hx-ms-scope";
    if (makeFolders(path) != 0) return -1;
    *dir = path;
    return 0;
}

std::string MakePathname(const std::string &dir, const std::string &name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

int GetFileInfo(const std::string &path, long *size) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    if (size) *size = static_cast<long>(st.st_size);
    return 1;
}

int SetFileAttrs(const std::string &path, int, int, int, int) {
    return GetFileInfo(path) == 1 ? 0 : -1;
}

int DeleteFile(const std::string &path) {
    return unlink(path.c_str()) == 0 ? 0 : -1;
}

int WriteFileAtomically(const std::string &requested, const std::string &data) {
    // A symbolic link (a settings file kept elsewhere, e.g. under version control) is written
    // through: the file it points to is replaced, and the link stays.
    const std::string path = followLinks(requested);
    if (!replaceable(path)) return WriteRefusedNotRegular;
    const std::string folder = fdio::FolderOf(path);
    removeStaleTemporaries(folder);
    std::string tmpl = MakePathname(folder, std::string(kTempPrefix) + "XXXXXX");
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return -1;
    // Held until the rename, so that a writer that was killed can be told from one at work.
    (void)flock(fd, LOCK_EX | LOCK_NB);
    // A replaced file keeps its permission bits and, where allowed, its owner; a new file gets
    // what an ordinary new file would.
    struct stat old {};
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(fd, old.st_mode & 07777);
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // not our file to give away: it stays ours, with the old bits
        }
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }

    bool ok = fdio::WriteAll(fd, data) == 0 && fsync(fd) == 0;
    // Looked at again right before the rename: something put there meanwhile stays too.
    const bool stillReplaceable = replaceable(path);
    if (!ok || !stillReplaceable || rename(tmpl.c_str(), path.c_str()) != 0) {
        unlink(tmpl.c_str());
        close(fd);
        return stillReplaceable ? -1 : WriteRefusedNotRegular;
    }
    close(fd);
    fdio::SyncFolderOf(path); // makes the rename itself durable
    return 0;
}

int ReadWholeFile(const std::string &path, std::string *data, long maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever. For a
    // regular file the flag changes nothing.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (maxBytes >= 0 && st.st_size > maxBytes)) {
        close(fd);
        return -1;
    }
    std::string text;
    char chunk[65536];
    for (;;) {
        // A file that grows while it is read is still held to the limit.
        if (maxBytes >= 0 && static_cast<long>(text.size()) > maxBytes) {
            close(fd);
            return -1;
        }
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
    }
    close(fd);
    *data = std::move(text);
    return 0;
}
