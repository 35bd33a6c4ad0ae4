// The window's dialogs for a benchmark: the open dialog answers Path, the save dialog is
// cancelled, and an error ends the benchmark, whose figures would mean nothing after it.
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
    std::optional<std::string> AskOpenFile(QWidget*, const platform::FileDialogRequest&) override {
        return Path;
    }
    std::optional<std::string> AskSaveFile(QWidget*, const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    void ShowError(QWidget*, const std::string&, const std::string& text) override {
        std::fprintf(stderr, "error: %s\n", text.c_str());
        std::exit(1);
    }
};

} // namespace bench
