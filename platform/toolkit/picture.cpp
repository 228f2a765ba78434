// Save a picture: Ctrl+Shift+S or the Print key saves the graph under the mouse, or the
// window under it when the mouse is over no graph, as a PNG file chosen in the file popup.
// A key and not a mouse gesture, so that no click or menu of the panels changes meaning.
#include "core.h"

#include "utility.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>

#include <sys/stat.h>

namespace {

bool isPictureKey(const QKeyEvent *key) {
    if (key->isAutoRepeat()) return false;
    if (key->key() == Qt::Key_Print) return true;
    const auto mods =
        key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    return key->key() == Qt::Key_S && mods == (Qt::ControlModifier | Qt::ShiftModifier);
}

// The graph control that holds `w`, or nullptr.
QWidget *graphOf(QWidget *w) {
    for (; w; w = w->parentWidget()) {
        const QVariant panel = w->property("tk_panel"), ctrl = w->property("tk_ctrl");
        if (!panel.isValid() || !ctrl.isValid()) continue;
        const tk::Control *c = tk::findControl(panel.toInt(), ctrl.toInt());
        if (c && c->kind == tk::Kind::Graph && c->widget) return c->widget;
    }
    return nullptr;
}

// A file name offered for the picture: the graph's control name or the window's title.
QString offeredName(QWidget *shot, bool isGraph) {
    QString name;
    if (isGraph) {
        const tk::Control *c =
            tk::findControl(shot->property("tk_panel").toInt(), shot->property("tk_ctrl").toInt());
        if (c) name = QString::fromStdString(c->name);
    } else {
        name = shot->windowTitle();
    }
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("-"));
    return (name.isEmpty() ? QStringLiteral("panel") : name) + QStringLiteral(".png");
}

// The folder the last picture went to; the program folder at first.
std::string &pictureFolder() {
    static std::string folder;
    if (folder.empty()) GetProjectDir(&folder);
    return folder;
}

// The window and the picture of the graph under the mouse, or of the window under it.
struct Shot {
    QWidget *window = nullptr;
    QPixmap picture;
    QString offered;
};

Shot takeShot() {
    QWidget *under = QApplication::widgetAt(QCursor::pos());
    QWidget *graph = graphOf(under);
    QWidget *shot = graph ? graph : (under ? under->window() : QApplication::activeWindow());
    if (!shot) return {};
    return {shot->window(), shot->grab(), offeredName(shot, graph)};
}

// Written aside and renamed over the old file, so a failed write leaves the old picture.
int writePicture(const QPixmap &picture, const QString &path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        return TK_ERR_FILE;
    pictureFolder() = tk::ss(QFileInfo(path).absolutePath());
    return 1;
}

// While a long operation waits in ProcessSystemEvents, a modal popup would hold its wait until
// the operator closes it (a measurement would end with a time-out). Here the dialog opens
// without a loop of its own and the picture is written when the operator accepts it.
void savePictureLater(Shot shot) {
    auto *dialog = new QFileDialog(shot.window, QStringLiteral("Save picture as PNG"),
                                   tk::qs(pictureFolder().c_str()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog); // as FileSelectPopup: works everywhere
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("*.png (*.png)"));
    dialog->setDefaultSuffix(QStringLiteral("png"));
    dialog->selectFile(shot.offered);
    QObject::connect(
        dialog, &QFileDialog::fileSelected,
        [picture = shot.picture](const QString &path) { writePicture(picture, path); });
    dialog->open();
}

class PictureKey : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *ev) override {
        if (ev->type() != QEvent::KeyPress || !isPictureKey(static_cast<QKeyEvent *>(ev)))
            return false;
        // Taken here, so that the focused control never sees the key as input.
        if (tk::pumpDepth() > 0) {
            Shot shot = takeShot();
            if (shot.window) savePictureLater(shot);
        } else {
            SavePictureUnderMouse();
        }
        return true;
    }
};

} // namespace

namespace tk {

void installPictureKey(QApplication *app) {
    static PictureKey *key = nullptr;
    if (key) return;
    key = new PictureKey(app);
    app->installEventFilter(key);
}

} // namespace tk

int SavePictureUnderMouse() {
    if (!tk::toolkitReady()) return TK_ERR_NOT_INITIALISED;
    // Taken before the popup opens, so that the picture shows the panel, not the popup.
    const Shot shot = takeShot();
    if (!shot.window) return 0;
    std::string path;
    const int chosen =
        FileSelectPopup(pictureFolder().c_str(), tk::ss(shot.offered).c_str(), "*.png",
                        "Save picture as PNG", VAL_SAVE_BUTTON, 0, 1, 1, 1, &path);
    if (chosen <= 0 || path.empty()) return 0;
    if (chosen == VAL_EXISTING_FILE_SELECTED &&
        ConfirmPopup("Save picture", "File already exists - overwrite?") != 1)
        return 0;
    return writePicture(shot.picture, tk::qs(path.c_str()));
}

int SavePanelPicture(int panel, const std::string &path) {
    if (!tk::toolkitReady()) return TK_ERR_NOT_INITIALISED;
    tk::Panel *p = tk::findPanel(panel);
    if (!p || !p->widget) return TK_ERR_BAD_PANEL;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return TK_ERR_FILE;
    return writePicture(p->widget->grab(), tk::qs(path.c_str()));
}
