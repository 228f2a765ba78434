// The recorder file: a header of labelled lines that describes the series and the sensor, one
// column line, and one line per sample. People and spreadsheet programs read it, so the format
// is fixed byte for byte: single-byte Windows-1252 text (µ is the byte 0xB5), fields separated
// by one tab, lines ended by CR LF. Both recorders write it through the routines here.
//
// The file only ever grows by whole lines: the header goes out in one append, every sample
// line in one more, and the file is closed in between, so whatever has been written survives
// a crash of the program. Every write is checked; the caller reports a failure.
#pragma once

#include "measurement.h"

#include <cstdint>
#include <string>

// What the header says. The numbers of samples line is written only for the main-panel
// recorder in timed mode.
struct RecorderHeaderValues {
    std::string date;                    // MM-DD-YYYY, when the header is written
    std::string time;                    // HH:MM:SS (24-hour)
    double increment = 0.0;              // sampling interval, seconds
    bool withSampleCount = false;        // "Number of Samples:" line present
    std::uint16_t sampleCount = 0;       // planned number of samples
    std::int32_t setpoint = 0;           // µm; 0 unless the setpoint mode is relative
    std::uint32_t scaleFactorMaster = 0; // slope × 1024
    std::uint32_t scaleFactorSlave = 0;
    std::int32_t rangeMaster = 0; // µm
    std::int32_t rangeSlave = 0;
};

// The header lines and the column line, as bytes of the file. Decimal numbers with a fraction
// (increment, slopes) carry a decimal point and the fraction digits they need, at least one:
// "1.0", "0.1", "31.75", "0.0009765625" (a slope is a multiple of 1/1024, always exact).
std::string FormatRecorderHeader(const RecorderHeaderValues &values);
// One sample line: MA, SL, VAL signed; MA-E, SL-E, MA-PIX, SL-PIX, VAL-PIX unsigned.
std::string FormatRecorderRow(const MeasurementRecordData &record);

// The header values at this moment. mode: the main panel's RS-232 mode, 0 timed (the panel's
// increment and sample count) or 1 external trigger (increment 0.0, no sample count); the
// touch-screen recorder passes 0 and gets RecorderInterval and no sample count while the
// touch-screen panel is the front end.
RecorderHeaderValues CurrentRecorderHeader(int mode);

// Appends the header to the file named by RecorderFilePath and puts it on the disk. The caller
// deletes an old file first when a fresh file is wanted. 1 written, 0 the file could not be
// written. The file the header went into becomes the series' file: sample lines go into that
// very file only.
int WriteRecorderHeader(int mode);
// Tells the measurement feed that the recording in RecorderFilePath ended, with the state it
// ended in (RECORDER_COMPLETED, RECORDER_STOPPED, ...).
void EndRecorderFile(int endState);

// When a sample line must be on the disk: before the writer returns, or at the next
// SyncRecorderRows, which a recorder calls while its next request travels so that the disk
// never holds up the link.
enum RecorderRowSync { ROW_SYNC_NOW, ROW_SYNC_LATER };
enum RecorderRowResult {
    ROW_WRITTEN = 1,
    ROW_FAILED = 0,         // the file could not be written (nothing of the line is in it)
    ROW_FILE_GONE = -1,     // the series' file was deleted
    ROW_FILE_REPLACED = -2, // another file stands under its name, or the name changed
};
// Appends one sample line built from the current MeasurementRecord to the series' file, which
// must still be the file at `path` that the last header went into: rows never land in a new,
// headless file or behind another series.
int WriteRecorderRow(const std::string &path, RecorderRowSync sync = ROW_SYNC_NOW);
// Appends `line` (a whole line with its CR LF) to the series' file and puts it on the disk,
// under the same rules as a sample line. A RecorderRowResult.
int WriteRecorderNote(const std::string &line);
// Puts the lines written with ROW_SYNC_LATER on the disk. 1 done (or nothing was owed), 0 the
// disk refused them.
int SyncRecorderRows();
