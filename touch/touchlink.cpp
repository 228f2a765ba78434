// What the cycles and the parameter transfer read of the touch-screen front end.
#include "touch.h"
#include "tsdrecorder.h"

#include "acquisition.h"
#include "paramtransfer.h"

void DimmTSD_AllDigits(int dimmed) {
    DimmTSD_MVALDigits(dimmed);
    DimmTSD_SETPTDigits(dimmed);
    DimmTSD_TOLPLUSDigits(dimmed);
    DimmTSD_TOLMINUSDigits(dimmed);
}

// The cycle gets pointers to OffsetViewOpen and the recorder flags, so it sees their current
// values, plus TakeCycleRecorderSample; the transfer gets DimmTSD_AllDigits and the armed flag.
void ConnectTouchFrontEnd() {
    TouchPanelLink cycle;
    cycle.offsetViewOpen = &OffsetViewOpen;
    cycle.recorderArmed = &RecorderArmed;
    cycle.recorderAppendRequest = &RecorderAppendRequest;
    cycle.onRecorderSample = TakeCycleRecorderSample;
    ConnectTouchPanel(cycle);

    TransferTouchLink transfer;
    transfer.dimDigitEditors = DimmTSD_AllDigits;
    transfer.recorderArmed = &RecorderArmed;
    ConnectTransferTouchPanel(transfer);
    // ConnectDigitEditors needs the panels loaded, so this whole call must come after loading too.
    ConnectDigitEditors();
}
