// The command line: [FILE] becomes an absolute path (a file: URL its local path), --help and
// --version print, and anything else is a usage error that names the mistake, answered by the
// program before it looks for a display; Qt's own options are left to Qt.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

// Takes the list by value, so putting the program's name in front, where argv[0] would stand,
// leaves the caller's table row as it was.
CommandLine Parse(QStringList arguments) {
    arguments.prepend("/usr/bin/quillmarrow");
    return app::ParseCommandLine(arguments);
}

TEST(StartupArguments, FileBecomesAnAbsolutePath) {
    // Relative names are expected under whatever folder the test is started in, so it is read at
    // run time rather than written into the table.
    const std::string cwd = QDir::currentPath().toStdString();
    struct Case {
        QStringList Arguments;
        std::optional<std::string> File;
    };
    // The rows with dots need no folder named sub: "./sub/../cat.jpg" must come out as cwd +
    // "/cat.jpg". After "--" a leading dash is part of a name, "%20" in a URL decodes to a space,
    // and scheme and host match in any case.
    const Case cases[] = {
        { {}, std::nullopt },
        { { "/pics/cat.jpg" }, "/pics/cat.jpg" },
        { { "cat.jpg" }, cwd + "/cat.jpg" },
        { { "./sub/../cat.jpg" }, cwd + "/cat.jpg" },
        { { "file:///pics/a%20cat.jpg" }, "/pics/a cat.jpg" },
        { { "file://localhost/pics/cat.jpg" }, "/pics/cat.jpg" },
        { { "FILE://LocalHost/pics/cat.jpg" }, "/pics/cat.jpg" },
        { { "--", "-odd.jpg" }, cwd + "/-odd.jpg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const CommandLine line = Parse(c.Arguments);
        EXPECT_EQ(line.What, Action::Run);
        // Compares optionals, so the row without arguments passes on an absent file and would fail
        // on an empty string.
        EXPECT_EQ(line.File, c.File);
    }
}

TEST(StartupArguments, HelpAndVersionPrintAndEnd) {
    // The last list holds a file and an unknown option as well: a request for help outranks the
    // mistake beside it.
    for (const QStringList& arguments :
        { QStringList { "--help" }, QStringList { "-h" }, QStringList { "pic.jpg", "--bogus", "--help" } }) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CommandLine line = Parse(arguments);
        EXPECT_EQ(line.What, Action::Print);
        EXPECT_NE(line.Text.find("[FILE]"), std::string::npos) << line.Text;
        EXPECT_NE(line.Text.find("--version"), std::string::npos) << line.Text;
        EXPECT_EQ(app::ExitCode(line), 0);
    }
    for (const QStringList& arguments : { QStringList { "--version" }, QStringList { "-v" } }) {
        const CommandLine line = Parse(arguments);
        EXPECT_EQ(line.What, Action::Print);
        // The whole text is compared, so a change of wording or line breaks in the program must be
        // made here too. The version macro has to be a string literal, since it is joined to its
        // neighbours at compile time.
        EXPECT_EQ(line.Text,
            "quillmarrow " QUILLMARROW_VERSION "\n"
            "Copyright (C) 2026 The Quillmarrow developers\n"
            "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
    }
}

TEST(StartupArguments, MistakesAreUsageErrors) {
    struct Case {
        QStringList Arguments;
        const char* Named; // what the message must mention
    };
    // "localhost.example.org" shows that the host is compared whole and not by its beginning;
    // "file:cat.jpg" has no absolute path to open.
    const Case cases[] = {
        { { "--bogus" }, "bogus" },
        { { "a.jpg", "b.jpg" }, "one FILE at most" },
        { { "" }, "empty" },
        { { "file://host/pics/cat.jpg" }, "not a local file" },
        { { "file://localhost.example.org/pics/cat.jpg" }, "not a local file" },
        { { "file:cat.jpg" }, "not a local file" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const CommandLine line = Parse(c.Arguments);
        EXPECT_EQ(line.What, Action::Fail);
        EXPECT_EQ(app::ExitCode(line), 2);
        EXPECT_NE(line.Text.find(c.Named), std::string::npos) << line.Text;
        EXPECT_NE(line.Text.find("quillmarrow --help"), std::string::npos) << line.Text;
        // Even "a.jpg b.jpg" must not leave its first name behind for a caller to open.
        EXPECT_FALSE(line.File.has_value());
    }
}

TEST(StartupArguments, QtsOwnOptionsAreLeftForQt) {
    struct Case {
        QStringList Arguments;
        QStringList Kept;
    };
    // An option with a separate value takes the next argument along: "-platform offscreen cat.jpg"
    // keeps just "cat.jpg", while "-style=fusion" is a single argument. One or two dashes both
    // count. The unknown "--bogus" stays, so that the parser can report it.
    const Case cases[] = {
        { { "-platform", "offscreen", "cat.jpg" }, { "cat.jpg" } },
        { { "--display", ":1", "-reverse", "-style=fusion", "--bogus" }, { "--bogus" } },
        { { "-qwindowtitle", "Quillmarrow", "-qmljsdebugger=port:1", "--sync" }, {} },
        // Qt takes -platform only with its value apart, and nothing else of these.
        { { "-platform=offscreen", "-h", "--", "a.jpg" }, { "-platform=offscreen", "-h", "--", "a.jpg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        // The program's name stays first in the result, as the parser expects.
        EXPECT_EQ(app::WithoutQtOptions(QStringList { "quillmarrow" } + c.Arguments),
            QStringList { "quillmarrow" } + c.Kept);
    }
}

// The program itself, with no display to be had: no DISPLAY or WAYLAND_DISPLAY and the X11
// platform asked for, as in a shell over ssh.
TEST(StartupArguments, WithoutADisplayMistakesAreOurUsageErrors) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // Replaces an inherited setting such as "offscreen", with which Qt could start without a
    // display and the test would prove nothing.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    struct Case {
        QStringList Arguments;
        int ExitCode;
        const char* Said; // on standard output for 0, on standard error for 2
    };
    const Case cases[] = {
        { { "--bogus" }, 2, "quillmarrow: Unknown option 'bogus'." },
        { { "a.jpg", "b.jpg" }, 2, "quillmarrow: one FILE at most, not 2" },
        { { "-platform", "xcb", "--bogus" }, 2, "Unknown option 'bogus'." },
        { { "--version" }, 0, "quillmarrow " QUILLMARROW_VERSION },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QUILLMARROW_PROGRAM, c.Arguments);
        // False when the program cannot be started or still runs after 30 seconds; the exit status
        // and output below would then mean nothing, so the test stops here.
        ASSERT_TRUE(program.waitForFinished(30000));
        // Qt aborts the process when it cannot connect to a display, which would show here as a
        // crash; the exit code is valid after a normal exit.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.ExitCode);
        const QString said = QString::fromUtf8(
            c.ExitCode == 0 ? program.readAllStandardOutput() : program.readAllStandardError());
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.Said))) << said.toStdString();
        if (c.ExitCode == 2) {
            EXPECT_TRUE(said.contains("Try 'quillmarrow --help'")) << said.toStdString();
        }
    }
}

} // namespace
