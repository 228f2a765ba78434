// The window of an opened recording: VALUE, MASTER and SLAVE over the sample number (or the
// time, where the header gives start and increment) in a chart that zooms and pans, with the
// statistics and histogram of the whole file or of the part shown, limits taken from the
// tolerance window and editable for the file, and the export as CSV and PNG.
#pragma once

#include "recording.h"

#include <string>

// Reads `path` and shows it in the window. 0 read whole, 1 read with a problem (rows before
// it shown), -1 nothing usable; the problem is shown in the window either way.
int OpenRecordingView(const std::string &path);
// The recording now open (empty before the first), for tests.
const Recording &OpenedRecording();
// Rows [first, first + count) of the recording that the chart shows now.
void ShownRowRange(std::size_t *first, std::size_t *count);
// Releases the recording and hides the window.
void CloseRecordingView();
