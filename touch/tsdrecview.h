// What the pieces of the touch-screen recorder share: the view's text box and indicators, the
// handling of one sample taken, and the report of a file that cannot be written.
#pragma once

namespace tsdrec {

// Puts `text` into line `line` (0..4) of the recorder view's text box.
void SetLine(int line, const char *text);
// "SAMPLES: " and the count, into line 2.
void ShowSampleCount();
// Both recorder indicators, the one on TSDPANEL and the one on the recorder view.
void ColourIndicators(int colour);
void ShowIndicators(int visible);
// Switches the recorder's timer on or off.
void EnableTimer(int enabled);

enum SampleOutcome {
    SAMPLE_SKIPPED = 0,      // the count stands at its cap: nothing written or drawn
    SAMPLE_RECORDED = 1,     // written when the file is on, counted, stamped and drawn
    SAMPLE_WRITE_FAILED = 2, // the file refused its line: not counted, not drawn
    SAMPLE_FULL = 3,         // recorded, and the series has reached its cap
};
// A sample stands decoded in MeasurementRecord: append it to the file when the output is on,
// count it, stamp its time into the window of recent times and draw it.
SampleOutcome RecordSample();
// The outcome shown: the sample count, and the end of the recording on a failure or the cap.
void ShowOutcome(SampleOutcome outcome);

// The file cannot be written: the recorder stops sampling (a series with a hole in it would
// put every later line at the wrong time) and says so in the view, on red indicators, and on
// the status line with the main-panel recorder's text for the cause (a RecorderRowResult;
// ROW_FAILED when the header could not be written).
void ReportFileFailure(int rowResult);
// The status line's text for it, the main-panel recorder's.
const char *FileFailureStatus(int rowResult);

} // namespace tsdrec
