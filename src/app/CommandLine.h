// The program's command line: quillmarrow [--help] [--version] [FILE], parsed with
// QCommandLineParser. Qt's own options (-platform, -display ...) are taken out by the
// application object before the arguments reach here, or by WithoutQtOptions before it exists.
#pragma once

#include <QStringList>

#include <optional>
#include <string>

namespace app {

struct CommandLine {
    enum class Action {
        Run, // start the window, and open File when there is one
        Print, // print Text on standard output and end with exit code 0 (--help, --version)
        Fail, // print Text on standard error and end with exit code 2 (a usage error)
    };
    Action What = Action::Run;
    // The picture to open at start-up: an absolute path, as the open dialog gives one. A
    // "file:" URL is taken as its local path.
    std::optional<std::string> File;
    std::string Text;
};

// arguments as QCoreApplication::arguments() gives them, the program's own name first.
CommandLine ParseCommandLine(const QStringList& arguments);

// arguments without the options the window's application object takes out for itself
// (-platform NAME, -display NAME, -style=NAME, -reverse and their kin, with one dash or two),
// so that a parse made before that object exists reads the command line it will leave.
QStringList WithoutQtOptions(const QStringList& arguments);

// The process exit code for a Print or Fail result.
inline int ExitCode(const CommandLine& line) {
    return line.What == CommandLine::Action::Fail ? 2 : 0;
}

} // namespace app
