// What both recorders share: the file a measurement series goes into, the sampling interval,
// and the file dialog that chooses the file. The main-panel recorder (recorder.h) and the
// touch-screen recorder both read and write this state.
#pragma once

#include <string>

// The recorder file; at start-up the default name in the program directory.
extern std::string RecorderFilePath;
// The sampling interval in seconds; 0.0 at start-up. The main-panel recorder sets it when a
// recording starts, the touch-screen recorder when it is armed.
extern double RecorderInterval;

inline constexpr const char RecorderDefaultFileName[] = "RECORD.DAT";
inline constexpr const char RecorderFilePattern[] = "*.dat";
inline constexpr const char RecorderFileExtension[] = ".dat"; // given to a name without one
inline constexpr const char RecorderFileDialogTitle[] = "K-VEX-MS-Series Recorder-File:";
// Asked when the file dialog picked a file that exists.
inline constexpr const char RecorderFileOverwriteTitle[] = "ATTENTION!";
inline constexpr const char RecorderFileOverwriteQuestion[] =
    "Output-File already exist! - Overwrite ?";

// Start values: the default file in `programDir`, interval 0.0. Shows the path in the path
// boxes of both recorders and today's date on the main panel's recorder page.
void InitialiseRecorder(const std::string &programDir);

// Puts RecorderFilePath into the path boxes of both recorders.
void ShowRecorderFilePath();

enum RecorderFileChoice {
    RECFILE_UNCHANGED = 0, // cancelled, or an existing file the operator would not replace
    RECFILE_REPLACED = 1,  // an existing file, deleted after the operator agreed
    RECFILE_NEW = 2,       // a file that does not exist yet
};
// The file dialog of both recorders, opened in the program directory, and the question when
// the file exists. RecorderFilePath becomes the chosen file unless the result is
// RECFILE_UNCHANGED, in which case it keeps the file the path boxes show.
RecorderFileChoice SelectRecorderFile();
