// Appending to files that grow while the program runs (recorder files): every append either
// lands whole or not at all, and the file is closed again in between.
#include "utility.h"

#include "fdio.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens for appending; *created tells whether this call made the file.
int openForAppend(const std::string &path, bool *created) {
    // O_NONBLOCK: a FIFO under the name must not hang the program in open().
    constexpr int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK;
    int fd = open(path.c_str(), flags | O_EXCL, 0666);
    *created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open(path.c_str(), flags, 0666);
    return fd;
}

} // namespace

int AppendToFile(const std::string &path, const std::string &data, int durable) {
    bool created = false;
    const int fd = openForAppend(path, &created);
    if (fd < 0) return -1;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && fdio::WriteAll(fd, data) != 0) {
        // A disk that filled up mid-line leaves no half line behind; the append failed anyway.
        const int cut = ftruncate(fd, st.st_size);
        static_cast<void>(cut);
        ok = false;
    }
    if (ok && durable) ok = fdatasync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && durable && created) fdio::SyncFolderOf(path);
    return ok ? 0 : -1;
}

int SyncFile(const std::string &path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    const bool ok = fdatasync(fd) == 0;
    return close(fd) == 0 && ok ? 0 : -1;
}
