// Save a picture: Ctrl+Shift+S or the Print key saves the graph under the mouse, or the
// window under it when the mouse is over no graph, as a PNG file chosen in the file popup.
// A key and not a mouse gesture, so that no click or menu of the panels changes meaning.
#include "core.h"

#include "utility.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QSaveFile>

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

class PictureKey : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *ev) override {
        if (ev->type() != QEvent::KeyPress || !isPictureKey(static_cast<QKeyEvent *>(ev)))
            return false;
        // Taken here, so that the focused control never sees the key as input.
        SavePictureUnderMouse();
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
    QWidget *under = QApplication::widgetAt(QCursor::pos());
    QWidget *graph = graphOf(under);
    QWidget *shot = graph ? graph : (under ? under->window() : QApplication::activeWindow());
    if (!shot) return 0;
    // Grabbed before the popup opens, so that the picture shows the panel, not the popup.
    const QPixmap picture = shot->grab();
    static std::string folder;
    if (folder.empty()) GetProjectDir(&folder);
    std::string path;
    const int chosen =
        FileSelectPopup(folder.c_str(), tk::ss(offeredName(shot, graph)).c_str(), "*.png",
                        "Save picture as PNG", VAL_SAVE_BUTTON, 0, 1, 1, 1, &path);
    if (chosen <= 0 || path.empty()) return 0;
    if (chosen == VAL_EXISTING_FILE_SELECTED &&
        ConfirmPopup("Save picture", "File already exists - overwrite?") != 1)
        return 0;
    folder = tk::ss(QFileInfo(tk::qs(path.c_str())).absolutePath());
    // Written aside and renamed over the old file, so a failed write leaves the old picture.
    QSaveFile file(tk::qs(path.c_str()));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        return TK_ERR_FILE;
    return 1;
}
