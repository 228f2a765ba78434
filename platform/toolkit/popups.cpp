// Confirmation and file selection popups, or the answers of a test's hooks.
#include "core.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Null by default; while set, each hook answers its popup at once, with no dialog and no need for
// a ready toolkit.
ConfirmHook g_confirmHook = nullptr;
FileSelectHook g_fileSelectHook = nullptr;

// Popups sit over the window the operator works in.
QWidget *popupParent() {
    // The active window comes first; otherwise the first visible top-level widget that carries the
    // tk_panelWidget property; with neither, the dialog opens without a parent.
    if (QWidget *w = QApplication::activeWindow()) return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->property("tk_panelWidget").isValid()) return w;
    return nullptr;
}

QString nameFilters(const QString &pattern, int restrictExtension) {
    QString filters;
    if (!pattern.isEmpty() && pattern != QLatin1String("*") && pattern != QLatin1String("*.*"))
        filters = QStringLiteral("%1 (%1)").arg(pattern);
    if (!restrictExtension || filters.isEmpty())
        filters += (filters.isEmpty() ? QString() : QStringLiteral(";;")) +
                   QStringLiteral("All files (*)");
    return filters;
}

} // namespace

void SetConfirmPopupHook(ConfirmHook hook) {
    g_confirmHook = hook;
}
void SetFileSelectPopupHook(FileSelectHook hook) {
    g_fileSelectHook = hook;
}

int ConfirmPopup(const char *title, const char *message) {
    // The hook is checked before the toolkit, and null strings reach it as empty strings.
    if (g_confirmHook) return g_confirmHook(title ? title : "", message ? message : "");
    if (!tk::toolkitReady()) return TK_ERR_NOT_INITIALISED;
    QMessageBox box(QMessageBox::Question, tk::qs(title), tk::qs(message),
                    QMessageBox::Yes | QMessageBox::No, popupParent());
    // No is the default, so Enter alone never confirms.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? 1 : 0;
}

int FileSelectPopup(const char *directory, const char *defaultName, const char *pattern,
                    const char *title, int buttonKind, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string *path) {
    (void)restrictDirectory;
    (void)allowCancel; // the dialog can always be cancelled; the caller treats it as "none"
    if (!path) return TK_ERR_BAD_VALUE;
    // Cleared before the hook runs, so a hook or a cancelled dialog that sets nothing leaves an
    // empty path.
    path->clear();
    if (g_fileSelectHook)
        return g_fileSelectHook(directory ? directory : "", defaultName ? defaultName : "",
                                pattern ? pattern : "", title ? title : "", buttonKind, path);
    if (!tk::toolkitReady()) return TK_ERR_NOT_INITIALISED;

    const bool save = buttonKind == VAL_SAVE_BUTTON;
    QFileDialog dialog(popupParent(), tk::qs(title), tk::qs(directory));
    // Qt's own dialog works everywhere, also on a virtual display; the application asks
    // about overwriting itself.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // With allowMakeDirectory 0 the dialog offers no way to create or change folders.
    dialog.setOption(QFileDialog::ReadOnly, !allowMakeDirectory);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilters(tk::qs(pattern), restrictExtension));
    if (defaultName && *defaultName) dialog.selectFile(tk::qs(defaultName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return VAL_NO_FILE_SELECTED;
    const QString chosen = dialog.selectedFiles().constFirst();
    *path = tk::ss(chosen);
    // Checked after the dialog closes; SavePictureUnderMouse asks ConfirmPopup before overwriting
    // only when this gives VAL_EXISTING_FILE_SELECTED.
    return QFileInfo::exists(chosen) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
}
