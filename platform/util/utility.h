// Time, file and process utilities of the platform layer.
#pragma once

#include <string>

// Seconds since an arbitrary start, from a monotonic clock.
double Timer();
// Sleeps for `seconds` without processing events.
void Delay(double seconds);
// Today's date as "MM-DD-YYYY" and the time as "HH:MM:SS", local time.
std::string DateStr();
std::string TimeStr();

// The program directory: the per-user folder that holds the operator's files (parameter
// files, recorder files, calibration files): $HOME/HX-MS-Scope, created on first use.
// Returns 0 and the path, or a negative value when it cannot be made.
int GetProjectDir(std::string *dir);
// The folder for the program's settings: $XDG_CONFIG_HOME/hx-ms-scope (default
// ~/.config/hx-ms-scope), created on first use.
int GetConfigDir(std::string *dir);
// dir + "/" + name.
std::string MakePathname(const std::string &dir, const std::string &name);
// 1 when the file exists (size in *size if given), 0 when it does not, negative on error.
int GetFileInfo(const std::string &path, long *size = nullptr);
// File attributes: bit 0x2 = hidden. Linux has no hidden bit; a file is hidden by living in
// a hidden folder or by a leading dot. SetFileAttrs therefore changes nothing and returns 0
// for an existing file, negative when the file does not exist.
enum { ATTR_HIDDEN_FILE = 0x2 };
int SetFileAttrs(const std::string &path, int readOnly, int system, int hidden, int archive);
int DeleteFile(const std::string &path);

// Writes `data` to `path` so that the file is never left half-written: a temporary file in
// the same folder is written, flushed and synced, then renamed over the old file. A replaced
// file keeps its permission bits; a symbolic link is written through to the file it names.
// Only a regular file is ever replaced: when the path (or the end of its links) is anything
// else (a FIFO, a device, a folder, a chain of links that does not end), nothing is written
// and it stays as it is. A path that does not exist yet becomes a new file.
// Temporary files that a killed write left in the folder are removed on the way.
// Returns 0 on success, WriteRefusedNotRegular for a path that is no regular file, another
// negative value on failure (the old file stays as it was).
inline constexpr int WriteRefusedNotRegular = -2;
int WriteFileAtomically(const std::string &path, const std::string &data);
// Reads a whole regular file of at most maxBytes bytes (negative: any size); 0 on success,
// negative on failure. Anything else (a FIFO, a device, a folder) fails at once: the open
// never waits for a writer or a carrier.
int ReadWholeFile(const std::string &path, std::string *data, long maxBytes = -1);

// Appends `data` to the end of `path` (made if missing) and closes the file again. An append
// lands whole or not at all: a write that fails part-way is cut back off. With `durable` 1 the
// data are on the disk when it returns. Returns 0 on success, negative on failure.
int AppendToFile(const std::string &path, const std::string &data, int durable);
// Puts on the disk what earlier appends to `path` left in the page cache. 0 or negative.
int SyncFile(const std::string &path);

// Which file a name stood for: device and inode, so that a file deleted or replaced under
// the same name is told apart from the one written before, and the size it was left with (a
// new file may get the inode number of a deleted one).
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    bool known = false;
};
enum {
    APPEND_FILE_GONE = -2,     // the file is no longer there
    APPEND_FILE_REPLACED = -3, // another file stands under its name now
};
// Appends as AppendToFile, but only ever to the one file *identity names. While the identity
// is not known yet the file is made if missing and its identity is noted; afterwards the
// append goes to that file only: APPEND_FILE_GONE when nothing stands under the name any more,
// APPEND_FILE_REPLACED when another file does. 0 on success, -1 on other failures.
int AppendToKnownFile(const std::string &path, const std::string &data, int durable,
                      FileIdentity *identity);

// Starts a program found by name through PATH (never from the current directory).
// Returns 0 and a handle in *handle, or negative when it cannot be started.
int LaunchExecutableEx(const std::string &program, int windowState, int *handle);
int TerminateExecutable(int handle);
int ExecutableHasTerminated(int handle); // 1 when ended, 0 while running, negative: bad handle
