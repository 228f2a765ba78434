// A recording as CSV for spreadsheets and statistics packages: UTF-8, comma-separated, a
// header row with units, a decimal point, ISO 8601 local time stamps where the header gives a
// start and an increment.
#pragma once

#include "recording.h"

#include <string>

// The CSV text of rows [first, first + count) (count is cut to the rows there are).
std::string RecordingCsv(const Recording &recording, std::size_t first = 0,
                         std::size_t count = static_cast<std::size_t>(-1));
// Writes the whole recording to `path`, never half-written (temporary file, sync, rename) and
// never over anything but a regular file. 0, or -1 with the reason in *why.
int ExportRecordingCsv(const Recording &recording, const std::string &path, std::string *why);
// "2026-12-17T10:15:45.250" for a local time in seconds since 1970 (read as if UTC).
std::string IsoLocalTime(double localSeconds);
