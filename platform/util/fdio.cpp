/*
 * Shared low-level helpers: WriteAll loops write() until every byte is out, and SyncFolderOf
 * fsyncs the folder that FolderOf derives, which makes a new or renamed name in it durable.
 */
#include "fdio.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fdio {

std::string FolderOf(const std::string &path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int WriteAll(int fd, const std::string &data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return -1;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void SyncFolderOf(const std::string &path) {
    const int dirfd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) return;
    fsync(dirfd);
    close(dirfd);
}

} // namespace fdio
