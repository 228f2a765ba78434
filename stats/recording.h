// Reading a recorder file back: the header of labelled lines, the column line and one
// tab-separated row of eight integers per sample.
//
// Files come from the program itself, from older versions (µ as the byte 0xB5, CR LF) and
// from editors that saved them again (µ in UTF-8, LF). Whatever the file holds, the reader
// stops at the first line it cannot take, keeps the rows before it and says which line and
// why. It holds at most a set number of rows, reads nothing but regular files (a FIFO or a
// device would block or never end) and never waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RecordingHeader {
    std::string date;       // as written, MM-DD-YYYY
    std::string time;       // HH:MM:SS
    double increment = 0.0; // s; 0 with the external trigger
    std::optional<long> plannedSamples;
    std::int32_t setpoint = 0;                    // µm
    double slopeMaster = 0.0, slopeSlave = 0.0;   // µm/pixel
    std::int32_t rangeMaster = 0, rangeSlave = 0; // µm
    // Local start time in seconds since 1970 read as if UTC (the file names no zone); set
    // when date and time parse.
    std::optional<std::int64_t> startLocalSeconds;
};

// The columns, in file order. The 16-bit columns are kept as such: a recording of ten
// million rows then takes 22 bytes a row.
struct RecordingColumns {
    std::vector<std::int32_t> ma, sl, val;
    std::vector<std::uint16_t> maE, slE, maPix, slPix, valPix;
    std::size_t Rows() const { return val.size(); }
};

struct Recording {
    RecordingHeader header;
    RecordingColumns rows;
    // Empty when the whole file was read; else "line N: what is wrong". Rows before that line
    // are kept.
    std::string problem;
    long problemLine = 0;
    // Whether the header gives a time axis: a start time and an increment above 0.
    bool HasTimeAxis() const { return header.startLocalSeconds && header.increment > 0.0; }
};

struct RecordingLimits {
    // Two million rows (44 MB of columns, as much again for the chart): more than a day of
    // samples at 10 per second, and read in about two seconds.
    std::size_t maxRows = 2000000;
    std::size_t maxLineBytes = 1024;
};

// Reads `path`. Returns 0 when the file was read to its end without a problem, 1 when rows
// were kept but a problem stopped the reading (see `problem`), -1 when nothing usable came
// (the file cannot be opened, is no regular file, or its header is damaged).
int ReadRecording(const std::string &path, Recording *out, const RecordingLimits &limits = {});
// The same on bytes in memory (the fuzzer's entry).
int ParseRecording(const char *data, std::size_t size, Recording *out,
                   const RecordingLimits &limits = {});
