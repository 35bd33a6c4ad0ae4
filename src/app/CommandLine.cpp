/*
 * Turns the program's arguments into a file to open, a text to print or a failure message.
 * WithoutQtOptions() drops the options meant for Qt, which ParseCommandLine() would report as
 * unknown, since its parser is told only of help, version and one FILE. ParseCommandLine() answers
 * help and version first, then parse errors, then checks the file. It neither prints nor exits:
 * the outcome goes back to the caller in a CommandLine.
 */
#include "CommandLine.h"

#include "LocalFileUrl.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QUrl>

namespace app {

namespace {

// What Qt's application objects and its X11 platform take from the command line: options
// with the value that follows them, options with their value after '=', and flags.
const QStringList QtOptionsWithValue = { "platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "display",
    "name", "style", "stylesheet" };
const QStringList QtOptionsWithJoinedValue = { "style", "stylesheet", "qmljsdebugger" };
const QStringList QtFlags = { "reverse", "nograb", "dograb", "sync", "widgetcount", "testability" };

} // namespace

// The program name at index 0 is kept whatever it looks like, and one or two leading dashes count
// alike. For example, "quillmarrow -platform xcb a.png" leaves "quillmarrow a.png".
QStringList WithoutQtOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 0 || !argument.startsWith('-')) {
            kept << argument;
            continue;
        }
        const QString option = argument.mid(argument.startsWith("--") ? 2 : 1);
        const qsizetype equals = option.indexOf('=');
        // A joined value is part of the same argument, so "-style=fusion" is dropped alone and the
        // argument after it is still examined.
        if (equals >= 0 && QtOptionsWithJoinedValue.contains(option.left(equals)))
            continue;
        if (QtOptionsWithValue.contains(option)) {
            // As the last argument, such an option has no value to skip: the index passes the end
            // and the loop stops.
            ++i; // and its value
            continue;
        }
        if (!QtFlags.contains(option))
            kept << argument;
    }
    return kept;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Quillmarrow turns a photograph into a pencil sketch.");
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument("FILE",
        "A picture to open at start-up: a BMP, JPEG, GIF, icon, PNG, WebP, TIFF, HEIC/HEIF, AVIF or "
        "JPEG XL file.",
        "[FILE]");

    CommandLine line;
    // parse() only reports failure, where process() would print and exit by itself; the result is
    // kept until help and version have been looked at.
    const bool parsed = parser.parse(arguments);
    // --help and --version answer even beside a mistake, as they do in most programs.
    if (parser.isSet(help) || parser.isSet("help-all")) {
        line.What = CommandLine::Action::Print;
        line.Text = parser.helpText().toStdString();
        return line;
    }
    if (parser.isSet(version)) {
        line.What = CommandLine::Action::Print;
        line.Text = "quillmarrow " QUILLMARROW_VERSION "\n"
                    "Copyright (C) 2026 The Quillmarrow developers\n"
                    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                    "This is free software: you are free to change and redistribute it.\n"
                    "There is NO WARRANTY, to the extent permitted by law.\n";
        return line;
    }
    // Messages name the program without its directory; first() needs a non-empty list, hence the
    // fixed name otherwise.
    const QString program
        = arguments.isEmpty() ? QString("quillmarrow") : QFileInfo(arguments.first()).fileName();
    auto fail = [&](const QString& reason) {
        line.What = CommandLine::Action::Fail;
        line.Text = (program + ": " + reason + "\nTry '" + program + " --help' for more information.\n")
                        .toStdString();
        return line;
    };
    if (!parsed)
        return fail(parser.errorText());

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return fail("one FILE at most, not " + QString::number(files.size()));
    if (files.isEmpty())
        return line;
    QString path = files.first();
    if (path.startsWith("file:", Qt::CaseInsensitive)) {
        const std::optional<std::string> local = LocalPathOf(QUrl(path));
        if (!local)
            return fail("'" + path + "' is not a local file");
        path = QString::fromStdString(*local);
    }
    // An empty argument still counts as one positional argument, so the check for no files above
    // does not catch it.
    if (path.isEmpty())
        return fail("the FILE named is empty");
    // Made absolute against the current directory: "a.png" given in /tmp becomes "/tmp/a.png".
    line.File = QFileInfo(path).absoluteFilePath().toStdString();
    return line;
}

} // namespace app
