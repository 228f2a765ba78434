// Small pieces of file handling the utility files share; not part of the utility interface.
#pragma once

#include <string>

namespace fdio {

// The folder part of `path` ("." for a bare name, "/" for a file in the root).
std::string FolderOf(const std::string &path);
// Writes all of `data`, going on after interrupted or partial writes. 0, or -1 on failure.
int WriteAll(int fd, const std::string &data);
// Syncs the folder `path` lies in, which makes a new or renamed name in it durable.
void SyncFolderOf(const std::string &path);

} // namespace fdio
