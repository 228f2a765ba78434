// Save a picture: the key saves the graph under the mouse, or its window when the mouse is
// over something else, as a PNG at the path the file popup answers.
#include "TkGraphTestPanels.h"
#include "internal.h"
#include "toolkit.h"
#include "utility.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_answerPath;  // what the file popup answers
std::string g_offeredName; // the name it was offered
int g_confirmAnswer = 1;

int answerFileSelect(const char *, const char *defaultName, const char *pattern, const char *,
                     int buttonKind, std::string *path) {
    g_offeredName = defaultName;
    if (std::string(pattern) != "*.png" || buttonKind != VAL_SAVE_BUTTON) return 0;
    if (g_answerPath.empty()) return VAL_NO_FILE_SELECTED;
    *path = g_answerPath;
    return QFile::exists(QString::fromStdString(g_answerPath)) ? VAL_EXISTING_FILE_SELECTED
                                                               : VAL_NEW_FILE_SELECTED;
}

class PictureKey : public ::testing::Test {
  protected:
    void SetUp() override {
        panel = LoadPanel(0, TkGraphTestPanelsFile, GRAPHPANEL);
        ASSERT_GT(panel, 0);
        ASSERT_EQ(DisplayPanel(panel), 0);
        window = tkControlWidget(panel, GRAPHPANEL_GRAPHVideo)->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(dir.isValid());
        SetFileSelectPopupHook(answerFileSelect);
        SetConfirmPopupHook([](const char *, const char *) { return g_confirmAnswer; });
        g_confirmAnswer = 1;
    }
    void TearDown() override {
        SetFileSelectPopupHook(nullptr);
        SetConfirmPopupHook(nullptr);
        DiscardPanel(panel);
    }
    // Moves the mouse over `control` and presses the key there.
    void pressOver(int control, Qt::Key key, Qt::KeyboardModifiers mods) {
        QWidget *w = tkControlWidget(panel, control);
        QCursor::setPos(w->mapToGlobal(w->rect().center()));
        QTest::keyClick(w, key, mods);
    }
    QSize imageSize(const std::string &path) const {
        return QImage(QString::fromStdString(path), "PNG").size();
    }

    int panel = 0;
    QWidget *window = nullptr;
    QTemporaryDir dir;
};

} // namespace

TEST_F(PictureKey, SavesTheGraphUnderTheMouseOrElseItsWindow) {
    struct Case {
        int control;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool wholeWindow;
        const char *offered;
    };
    const Case cases[] = {
        {GRAPHPANEL_GRAPHVideo, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, false,
         "GRAPHVideo.png"},
        {GRAPHPANEL_CHARTHistory, Qt::Key_Print, Qt::NoModifier, false, "CHARTHistory.png"},
        {GRAPHPANEL_TEXTNote, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        g_answerPath = dir.filePath(QString::number(c.control) + ".png").toStdString();
        pressOver(c.control, c.key, c.mods);
        QWidget *expected = c.wholeWindow ? window : tkControlWidget(panel, c.control);
        EXPECT_EQ(imageSize(g_answerPath), expected->grab().size());
        if (c.offered) {
            EXPECT_EQ(g_offeredName, c.offered);
        }
    }
    // Ctrl+S alone is no picture key.
    g_answerPath = dir.filePath("plain.png").toStdString();
    pressOver(GRAPHPANEL_GRAPHVideo, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(dir.filePath("plain.png")));
}

TEST_F(PictureKey, CancelOrARefusedOverwriteWritesNothing) {
    g_answerPath.clear(); // cancelled
    QCursor::setPos(window->mapToGlobal(QPoint(5, 5)));
    EXPECT_EQ(SavePictureUnderMouse(), 0);

    g_answerPath = dir.filePath("kept.png").toStdString();
    QFile kept(dir.filePath("kept.png"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("old");
    kept.close();
    g_confirmAnswer = 0;
    EXPECT_EQ(SavePictureUnderMouse(), 0);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    kept.close();

    g_confirmAnswer = 1;
    EXPECT_EQ(SavePictureUnderMouse(), 1);
    EXPECT_EQ(imageSize(g_answerPath), window->grab().size());
}

TEST_F(PictureKey, InsideAWaitTheDialogLetsTheWaitGoOn) {
    SetFileSelectPopupHook(nullptr); // the real dialog
    QWidget *video = tkControlWidget(panel, GRAPHPANEL_GRAPHVideo);
    const QSize expected = video->grab().size();
    QCursor::setPos(video->mapToGlobal(video->rect().center()));
    // The key arrives while a long operation waits in ProcessSystemEvents, as during RUN.
    QCoreApplication::postEvent(video,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Print, Qt::NoModifier));
    // Should the dialog hold the wait after all, it is closed so that the test fails, not hangs.
    QTimer::singleShot(20000, [] {
        if (auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) d->reject();
    });
    const QString path = dir.filePath("during-wait.png");
    bool answered = false;
    int turnsWithDialogOpen = 0;
    const double deadline = Timer() + 30.0;
    while (Timer() < deadline && !QFile::exists(path)) {
        ProcessSystemEventsUntil(Timer() + 0.05);
        if (answered) continue;
        auto *dialog = window->findChild<QFileDialog *>();
        if (!dialog || !dialog->isVisible()) continue;
        if (++turnsWithDialogOpen < 3) continue; // the wait goes on with the dialog open
        // Typed into the name field as the operator does (selectFile leaves a focused field).
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        answered = true;
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(imageSize(path.toStdString()), expected);
}
