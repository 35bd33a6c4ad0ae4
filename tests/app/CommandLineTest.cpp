// The command line: [FILE] becomes an absolute path (a file: URL its local path), --help and
// --version print, and anything else is a usage error that names the mistake.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

using app::CommandLine;
using Action = CommandLine::Action;

CommandLine Parse(QStringList arguments) {
    arguments.prepend("/usr/bin/quillmarrow");
    return app::ParseCommandLine(arguments);
}

TEST(StartupArguments, FileBecomesAnAbsolutePath) {
    const std::string cwd = QDir::currentPath().toStdString();
    struct Case {
        QStringList Arguments;
        std::optional<std::string> File;
    };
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
        EXPECT_EQ(line.File, c.File);
    }
}

TEST(StartupArguments, HelpAndVersionPrintAndEnd) {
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
        EXPECT_FALSE(line.File.has_value());
    }
}

} // namespace
