// What the main window asks of the user through modal dialogs: a file to open or save, and
// an error to read. The program uses QtUserDialogs; tests put their own answers in place.
#pragma once

#include "Dialogs.h"

#include <optional>
#include <string>

class QPrinter;
class QWidget;

namespace app {

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // The chosen path, exactly as chosen; empty on cancel or failure.
    virtual std::optional<std::string> AskOpenFile(QWidget* owner, const platform::FileDialogRequest& request)
        = 0;
    virtual std::optional<std::string> AskSaveFile(QWidget* owner, const platform::FileDialogRequest& request)
        = 0;
    // A modal error message with an OK button.
    virtual void ShowError(QWidget* owner, const std::string& title, const std::string& text) = 0;
    // The print dialog over printer; true when the user chose to print (printer set up as chosen).
    virtual bool AskPrint(QWidget* owner, QPrinter& printer) = 0;
};

// The platform's file dialogs and message box, and Qt's print dialog.
class QtUserDialogs : public UserDialogs {
public:
    std::optional<std::string> AskOpenFile(
        QWidget* owner, const platform::FileDialogRequest& request) override;
    std::optional<std::string> AskSaveFile(
        QWidget* owner, const platform::FileDialogRequest& request) override;
    void ShowError(QWidget* owner, const std::string& title, const std::string& text) override;
    bool AskPrint(QWidget* owner, QPrinter& printer) override;
};

} // namespace app
