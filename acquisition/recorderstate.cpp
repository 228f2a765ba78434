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

namespace {

// Adds ".dat" to a file name without an extension; true when it did.
bool withRecorderExtension(std::string &path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot makes a hidden name, not an extension.
    if (name.empty() || name.find('.', 1) != std::string::npos) return false;
    path += RecorderFileExtension;
    return true;
}

} // namespace

RecorderFileChoice SelectRecorderFile() {
    std::string dir;
    GetProjectDir(&dir);
    std::string chosen;
    const int result =
        FileSelectPopup(dir.c_str(), RecorderDefaultFileName, RecorderFilePattern,
                        RecorderFileDialogTitle, VAL_SAVE_BUTTON, 0, 1, 1, 1, &chosen);
    if (result != VAL_NEW_FILE_SELECTED && result != VAL_EXISTING_FILE_SELECTED)
        return RECFILE_UNCHANGED;
    // The dialog lists recorder files only: a name typed without an extension gets theirs, or
    // the new file would not show the next time. The name with it may exist already.
    if (withRecorderExtension(chosen)) {
        if (GetFileInfo(chosen) != 1) {
            RecorderFilePath = chosen;
            return RECFILE_NEW;
        }
    } else if (result == VAL_NEW_FILE_SELECTED) {
        RecorderFilePath = chosen;
        return RECFILE_NEW;
    }
    // Declining keeps the file the path boxes show: the recording must not go into a file
    // other than the one the operator sees.
    if (ConfirmPopup(RecorderFileOverwriteTitle, RecorderFileOverwriteQuestion) != 1)
        return RECFILE_UNCHANGED;
    RecorderFilePath = chosen;
    DeleteFile(chosen);
    return RECFILE_REPLACED;
}
