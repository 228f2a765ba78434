// Appending to one particular file for as long as a series runs: the file a recording began
// is told apart from whatever else may later stand under its name.
#include "utility.h"

#include "fdio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileIdentity identityOf(const struct stat &st) {
    FileIdentity id;
    id.device = static_cast<unsigned long long>(st.st_dev);
    id.inode = static_cast<unsigned long long>(st.st_ino);
    id.size = static_cast<long long>(st.st_size);
    id.known = true;
    return id;
}

// The open descriptor still is the file at `path`: a rename of another file over the name
// between our open and now would otherwise slip through.
bool stillAtPath(int fd, const std::string &path) {
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

int AppendToKnownFile(const std::string &path, const std::string &data, int durable,
                      FileIdentity *identity) {
    if (!identity) return -1;
    if (!identity->known) {
        const int result = AppendToFile(path, data, durable);
        if (result != 0) return result;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) return APPEND_FILE_GONE;
        *identity = identityOf(st);
        return 0;
    }
    // No O_CREAT: a file deleted under the series must not come back as a new, headless one.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? APPEND_FILE_GONE : -1;
    struct stat st {};
    int result = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = -1;
    } else {
        const FileIdentity now = identityOf(st);
        if (now.device != identity->device || now.inode != identity->inode ||
            now.size != identity->size)
            result = APPEND_FILE_REPLACED;
        else if (!stillAtPath(fd, path))
            result = APPEND_FILE_REPLACED;
    }
    if (result == 0 && fdio::WriteAll(fd, data) != 0) {
        // A disk that filled up mid-line leaves no half line behind.
        const int cut = ftruncate(fd, st.st_size);
        static_cast<void>(cut);
        result = -1;
    }
    if (result == 0 && durable && fdatasync(fd) != 0) result = -1;
    if (close(fd) != 0 && result == 0) result = -1;
    if (result == 0)
        identity->size = static_cast<long long>(st.st_size) + static_cast<long long>(data.size());
    return result;
}
