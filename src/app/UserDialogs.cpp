#include "UserDialogs.h"

#include <QPrintDialog>
#include <QWidget>

namespace app {

namespace {

// The owner gets the activation back at once when a modal dialog closes, so that the first
// click after it reaches its control instead of activating the window.
template <class T> T Reactivated(QWidget* owner, T result) {
    if (owner && owner->window()->isVisible())
        owner->window()->activateWindow();
    return result;
}

} // namespace

std::optional<std::string> QtUserDialogs::AskOpenFile(
    QWidget* owner, const platform::FileDialogRequest& request) {
    return Reactivated(owner, platform::GetOpenFileName(owner, request));
}

std::optional<std::string> QtUserDialogs::AskSaveFile(
    QWidget* owner, const platform::FileDialogRequest& request) {
    return Reactivated(owner, platform::GetSaveFileName(owner, request));
}

void QtUserDialogs::ShowError(QWidget* owner, const std::string& title, const std::string& text) {
    platform::MessageBox(owner, title, text, platform::MessageIcon::Warning);
    Reactivated(owner, 0);
}

bool QtUserDialogs::AskPrint(QWidget* owner, QPrinter& printer) {
    QPrintDialog dialog(&printer, owner);
    dialog.setWindowTitle("印刷");
    // One page, one picture: nothing to choose of pages or a selection.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return Reactivated(owner, dialog.exec() == QDialog::Accepted);
}

} // namespace app
