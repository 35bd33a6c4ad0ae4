// The window's dialogs for a benchmark: the open dialog answers Path, the save dialog SavePath
// (cancelled when empty), the print dialog is cancelled, and an error ends the benchmark, whose
// figures would mean nothing after it.
#pragma once

#include "UserDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace bench {

class AnswerDialogs : public app::UserDialogs {
public:
    std::string Path;
    std::optional<std::string> SavePath; // the save dialog's answer; empty: cancel
    std::optional<std::string> AskOpenFile(QWidget*, const platform::FileDialogRequest&) override {
        return Path;
    }
    std::optional<std::string> AskSaveFile(QWidget*, const platform::FileDialogRequest&) override {
        return SavePath;
    }
    bool AskPrint(QWidget*, QPrinter&) override { return false; }
    void ShowError(QWidget*, const std::string&, const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
        std::exit(1);
    }
};

} // namespace bench
