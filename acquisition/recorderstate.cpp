// The recorder state shared by both recorders, and their file dialog.
#include "recorderstate.h"

#include "panels.h"
#include "toolkit.h"
#include "utility.h"

std::string RecorderFilePath;
double RecorderInterval = 0.0;

void InitialiseRecorder(const std::string &programDir) {
    RecorderInterval = 0.0;
    RecorderFilePath = MakePathname(programDir, RecorderDefaultFileName);
    ShowRecorderFilePath();
    SetCtrlVal(RecorderPanel, RECORDERPANEL_TEXTRecDate, DateStr());
}

void ShowRecorderFilePath() {
    SetCtrlVal(RecorderPanel, RECORDERPANEL_TBOXRecFile, RecorderFilePath);
    SetCtrlVal(TsdRecorderPanel, TSDRECORDERPANEL_TBOXRecFile, RecorderFilePath);
}

RecorderFileChoice SelectRecorderFile() {
    std::string dir;
    GetProjectDir(&dir);
    std::string chosen;
    const int result =
        FileSelectPopup(dir.c_str(), RecorderDefaultFileName, RecorderFilePattern,
                        RecorderFileDialogTitle, VAL_SAVE_BUTTON, 0, 1, 1, 1, &chosen);
    if (result == VAL_NEW_FILE_SELECTED) {
        RecorderFilePath = chosen;
        return RECFILE_NEW;
    }
    if (result != VAL_EXISTING_FILE_SELECTED) return RECFILE_UNCHANGED;
    // Declining keeps the file the path boxes show: the recording must not go into a file
    // other than the one the operator sees.
    if (ConfirmPopup(RecorderFileOverwriteTitle, RecorderFileOverwriteQuestion) != 1)
        return RECFILE_UNCHANGED;
    RecorderFilePath = chosen;
    DeleteFile(chosen);
    return RECFILE_REPLACED;
}
