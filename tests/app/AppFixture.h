// The main window under test: built for a chosen client size on the offscreen platform, with
// a temporary settings file and dialogs that answer from a script instead of the user.
#pragma once

#include "Quillmarrow_B.h"
#include "Quillmarrow_m.h"
#include "UserDialogs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

// Answers file questions from a queue (an empty queue cancels) and records what was asked.
class ScriptedDialogs : public app::UserDialogs {
public:
    std::deque<std::optional<std::string>> Answers;
    std::vector<platform::FileDialogRequest> OpenRequests;
    std::vector<platform::FileDialogRequest> SaveRequests;
    std::vector<std::string> Errors; // title, a newline, then the text
    int ErrorsUnderOverrideCursor = 0; // errors shown while a busy pointer was up

    std::optional<std::string> AskOpenFile(QWidget*, const platform::FileDialogRequest& request) override {
        OpenRequests.push_back(request);
        return Next();
    }
    std::optional<std::string> AskSaveFile(QWidget*, const platform::FileDialogRequest& request) override {
        SaveRequests.push_back(request);
        return Next();
    }
    void ShowError(QWidget*, const std::string& title, const std::string& text) override {
        Errors.push_back(title + "\n" + text);
        ErrorsUnderOverrideCursor += QGuiApplication::overrideCursor() != nullptr;
    }
    // Prints to the next answer's file as a PDF (an empty queue cancels), as the print
    // dialog's Print to File does.
    std::vector<std::string> PrintRequests; // the printer's document name, each time
    bool AskPrint(QWidget*, QPrinter& printer) override {
        PrintRequests.push_back(printer.docName().toStdString());
        const std::optional<std::string> file = Next();
        if (!file)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(*file));
        return true;
    }

private:
    std::optional<std::string> Next() {
        if (Answers.empty())
            return std::nullopt;
        auto answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string TestData(const std::string& name) {
    return std::string(QUILLMARROW_TEST_DATA) + "/app/" + name;
}

class AppFixture : public ::testing::Test {
protected:
    // Screen height in pixels; the window is 35 pixels (520 twips) less.
    static constexpr int ScreenHeight = 800;

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        Quillmarrow_B::ImgPath.clear();
        Quillmarrow_B::PutPath.clear();
        Quillmarrow_B::DifValue = 0;
    }

    void TearDown() override {
        window_.reset();
        Quillmarrow_B::SetSettingsFile(Path("unused.ini"));
    }

    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }
    std::string SettingsFile() const { return Path("Quilmarrow.ini"); }

    // A loaded window whose client area is clientWidth pixels wide.
    app::Quillmarrow_m& MakeWindow(int clientWidth = 1016) {
        app::Quillmarrow_m_Options options;
        options.Dialogs = &dialogs_;
        options.ScreenTwips = platform::Size { clientWidth * 15, ScreenHeight * 15 };
        options.SettingsFile = SettingsFile();
        options.EndProgram = [this] { ++endCalls_; };
        options.Converter = converter_;
        options.WriteBmp = writeBmp_;
        options.LoadPicture = loadPicture_;
        options.BeforePictureAllocation = beforePictureAllocation_;
        window_ = std::make_unique<app::Quillmarrow_m>(std::move(options));
        window_->Form_Load();
        return *window_;
    }

    // Opens path through the scripted open dialog.
    void Open(const std::string& path) {
        dialogs_.Answers.push_back(path);
        window_->F_Open_Click();
    }

    app::Quillmarrow_m& W() { return *window_; }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<app::Quillmarrow_m> window_;
    platform::ConverterLibrary* converter_ = nullptr;
    // The window's picture reader; empty: the platform's.
    std::function<pictures::PictureResult(const std::string&)> loadPicture_;
    // Called before the window makes a whole picture's memory; empty: nothing.
    std::function<void(std::uint64_t)> beforePictureAllocation_;
    // The window's bitmap writer; empty: the platform's.
    std::function<platform::FileResult(const std::string&, const platform::Surface&)> writeBmp_;
    int endCalls_ = 0;
};

} // namespace apptest
