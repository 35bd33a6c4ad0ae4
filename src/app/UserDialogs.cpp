#include "UserDialogs.h"

namespace app {

std::optional<std::string> QtUserDialogs::AskOpenFile(
    QWidget* owner, const platform::FileDialogRequest& request) {
    return platform::GetOpenFileName(owner, request);
}

std::optional<std::string> QtUserDialogs::AskSaveFile(
    QWidget* owner, const platform::FileDialogRequest& request) {
    return platform::GetSaveFileName(owner, request);
}

void QtUserDialogs::ShowError(QWidget* owner, const std::string& title, const std::string& text) {
    platform::MessageBox(owner, title, text, platform::MessageIcon::Warning);
}

} // namespace app
