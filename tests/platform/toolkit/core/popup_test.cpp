// Popups: the hooks that answer for an operator, and the real dialogs on the screen.
#include "fixture.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the modal dialog that the next popup opens, from inside its event loop.
template <typename Dialog, typename Fn> void answerNextDialog(Fn answer) {
    // The timer fires 50 ms later, inside the modal loop that the popup call starts. It answers
    // only if the active modal widget is of the expected dialog type; otherwise it does nothing
    // and the popup keeps waiting.
    QTimer::singleShot(50, [answer] {
        if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget())) answer(d);
    });
}

TEST(Popup, HooksAnswerInsteadOfTheOperator) {
    // With a hook set, ConfirmPopup returns the hook's answer. No dialog is answered in this test,
    // so the hook alone decides: 1 only for this title and message.
    SetConfirmPopupHook([](const char *title, const char *message) {
        return std::string(title) == "ATTENTION!" && std::string(message) == "Overwrite?" ? 1 : 0;
    });
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "Overwrite?"), 1);
    EXPECT_EQ(ConfirmPopup("ATTENTION!", "other"), 0);
    SetConfirmPopupHook(nullptr);

    // FileSelectPopup passes the default name and pattern to its hook and returns the hook's
    // status and path unchanged. Each hook is cleared with nullptr so that later tests get the
    // real dialogs.
    SetFileSelectPopupHook([](const char *, const char *defaultName, const char *pattern,
                              const char *, int, std::string *path) -> int {
        *path = std::string("/tmp/") + defaultName + pattern;
        return VAL_NEW_FILE_SELECTED;
    });
    std::string path;
    EXPECT_EQ(
        FileSelectPopup("", "RECORD", ".dat", "Recorder file", VAL_SAVE_BUTTON, 0, 1, 1, 1, &path),
        VAL_NEW_FILE_SELECTED);
    EXPECT_EQ(path, "/tmp/RECORD.dat");
    SetFileSelectPopupHook(nullptr);
}

TEST(Popup, RealConfirmDialogReturnsTheOperatorsAnswer) {
    // The answer is scheduled before the call, because ConfirmPopup does not return until the box
    // is closed: Yes gives 1, No gives 0.
    answerNextDialog<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_EQ(ConfirmPopup("ATTENTION !", "File already exist - overwrite ?"), 1);
    answerNextDialog<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(ConfirmPopup("ATTENTION !", "File already exist - overwrite ?"), 0);
}

TEST(Popup, RealFileDialogTellsExistingFromNewFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is created first, so the dialog's selection is a file that exists on disk.
    const QString existing = dir.filePath("K-VEX-PARA-MS.ini");
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    std::string path;
    answerNextDialog<QFileDialog>([existing](QFileDialog *d) {
        d->selectFile(existing);
        QMetaObject::invokeMethod(d, "accept"); // what the Open/Save button does
    });
    // Choosing a file that exists gives VAL_EXISTING_FILE_SELECTED, and a name not on disk gives
    // VAL_NEW_FILE_SELECTED. In both cases the full path comes back.
    EXPECT_EQ(FileSelectPopup(dir.path().toUtf8().constData(), "K-VEX-PARA-MS.ini", "*.ini",
                              "Parameter file", VAL_LOAD_BUTTON, 0, 1, 1, 0, &path),
              VAL_EXISTING_FILE_SELECTED);
    EXPECT_EQ(path, existing.toStdString());

    const QString fresh = dir.filePath("RECORD.DAT");
    answerNextDialog<QFileDialog>([fresh](QFileDialog *d) {
        d->selectFile(fresh);
        QMetaObject::invokeMethod(d, "accept"); // what the Open/Save button does
    });
    EXPECT_EQ(FileSelectPopup(dir.path().toUtf8().constData(), "RECORD.DAT", "*.dat",
                              "Recorder file", VAL_SAVE_BUTTON, 0, 1, 1, 1, &path),
              VAL_NEW_FILE_SELECTED);
    EXPECT_EQ(path, fresh.toStdString());

    // Rejecting the dialog gives VAL_NO_FILE_SELECTED.
    answerNextDialog<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_EQ(FileSelectPopup(dir.path().toUtf8().constData(), "", "*.dat", "Recorder file",
                              VAL_LOAD_BUTTON, 0, 1, 1, 0, &path),
              VAL_NO_FILE_SELECTED);
}

} // namespace
