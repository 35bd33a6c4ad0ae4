#include "CliOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace cli {

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Arguments go through Qt as Latin-1, one character per byte, so that any file name comes
// back byte for byte.
QString FromBytes(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string ToBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// A whole decimal number in [low, high]; nothing else (no blanks, signs only as '-').
std::optional<int> ParseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<OutputKind> KindFromName(const std::string& name) {
    const std::string kind = Lower(name);
    if (kind == "bmp")
        return OutputKind::Bmp;
    if (kind == "jpg" || kind == "jpeg")
        return OutputKind::Jpeg;
    if (kind == "png")
        return OutputKind::Png;
    return std::nullopt;
}

ParseResult Usage(std::string message) {
    return { std::nullopt, std::move(message) };
}

// QCommandLineParser fails on an unknown option, on a value option at the very end, and on a
// flag given a value ("--help=yes", "-h=1"). Its own messages are in other words, so the
// arguments are walked again, the way it reads them, to name the one at fault. Every name here
// may be all dashes ("---", "--=x", "-=x"): nothing is cut from it past its end.
std::string ParseFailure(const QCommandLineParser& parser, const QList<QCommandLineOption>& options,
    const std::vector<std::string>& arguments) {
    const QStringList unknown = parser.unknownOptionNames();
    auto isUnknown = [&](const std::string& bare) { return unknown.contains(FromBytes(bare)); };
    auto takesValue = [&](const std::string& bare) {
        return std::any_of(options.begin(), options.end(), [&](const QCommandLineOption& option) {
            return option.names().contains(FromBytes(bare)) && !option.valueName().isEmpty();
        });
    };
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (*argument == "--")
            break;
        if (argument->size() < 2 || argument->front() != '-')
            continue;
        const std::size_t equals = argument->find('=');
        const std::string name = argument->substr(0, equals);
        // A name of dashes alone is shown with what follows it, so that the message names something.
        const std::string shown = name.find_first_not_of('-') == std::string::npos ? *argument : name;
        if (name.starts_with("--")) {
            const std::string bare = name.substr(2);
            if (isUnknown(bare))
                return "unknown option " + shown;
            if (!takesValue(bare) && equals != std::string::npos)
                return name + " takes no value";
            if (takesValue(bare) && equals == std::string::npos && std::next(argument) != arguments.end())
                ++argument; // the next argument is the value, whatever it looks like
            continue;
        }
        // One dash: a run of one-letter options, all of them flags, so the parser reads every letter.
        for (std::size_t i = 1; i < name.size(); ++i)
            if (isUnknown(name.substr(i, 1)))
                return "unknown option " + shown;
        if (equals != std::string::npos)
            return equals == 1 ? "unknown option " + shown : name + " takes no value";
    }
    return arguments.back() + " needs a value";
}

} // namespace

std::optional<OutputKind> KindFromExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return KindFromName(path.substr(dot + 1));
}

const char* ExtensionOf(OutputKind kind) {
    switch (kind) {
    case OutputKind::Jpeg:
        return ".jpg";
    case OutputKind::Png:
        return ".png";
    case OutputKind::Bmp:
        break;
    }
    return ".bmp";
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    const QCommandLineOption help(QStringList { "h", "help" });
    const QCommandLineOption version("version");
    const QCommandLineOption pattern("pattern", {}, "1|2");
    const QCommandLineOption effect("effect", {}, "N");
    const QCommandLineOption reduce("reduce", {}, "P");
    const QCommandLineOption quality("quality", {}, "Q");
    const QCommandLineOption format("format", {}, "KIND");
    const QCommandLineOption jobs("jobs", {}, "N");
    const QCommandLineOption outDir("out-dir", {}, "DIR");
    const QCommandLineOption noColourManagement("no-colour-management");
    const QList<QCommandLineOption> all { help, version, pattern, effect, reduce, quality, format, jobs,
        outDir, noColourManagement };
    QCommandLineParser parser;
    parser.addOptions(all);

    QStringList list { "quillmarrow-sketch" }; // the parser skips the program's name
    for (const std::string& argument : arguments)
        list << FromBytes(argument);
    if (!parser.parse(list))
        return Usage(ParseFailure(parser, all, arguments));

    CliOptions options;
    options.Help = parser.isSet(help);
    options.Version = parser.isSet(version);
    options.ManageColour = !parser.isSet(noColourManagement);
    auto value = [&](const QCommandLineOption& option) { return ToBytes(parser.value(option)); };
    if (parser.isSet(pattern)) {
        auto number = ParseNumber(value(pattern), 1, 2);
        if (!number)
            return Usage("--pattern takes 1 or 2, not \"" + value(pattern) + "\"");
        options.Settings.Pattern = *number;
    }
    if (parser.isSet(effect)) {
        auto number = ParseNumber(value(effect), 1, 111);
        if (!number)
            return Usage("--effect takes a whole number from 1 to 111, not \"" + value(effect) + "\"");
        options.Settings.Effect = *number;
    }
    if (parser.isSet(reduce)) {
        auto number = ParseNumber(value(reduce), 10, 100);
        if (!number)
            return Usage("--reduce takes a whole percentage from 10 to 100, not \"" + value(reduce) + "\"");
        options.Settings.Reduce = *number;
    }
    if (parser.isSet(quality)) {
        auto number = ParseNumber(value(quality), 1, 100);
        if (!number)
            return Usage("--quality takes a whole number from 1 to 100, not \"" + value(quality) + "\"");
        options.Quality = *number;
    }
    std::optional<OutputKind> formatKind;
    if (parser.isSet(format)) {
        formatKind = KindFromName(value(format));
        if (!formatKind)
            return Usage("--format takes bmp, jpg or png, not \"" + value(format) + "\"");
    }
    if (parser.isSet(jobs)) {
        auto number = ParseNumber(value(jobs), 1, 1024);
        if (!number)
            return Usage("--jobs takes a whole number from 1 to 1024, not \"" + value(jobs) + "\"");
        options.Jobs = *number;
    }
    if (parser.isSet(outDir)) {
        options.OutDir = value(outDir);
        if (options.OutDir.empty())
            return Usage("--out-dir needs a folder");
    }
    if (options.Help || options.Version)
        return { options, {} };

    std::vector<std::string> positional;
    for (const QString& argument : parser.positionalArguments())
        positional.push_back(ToBytes(argument));
    if (options.OutDir.empty()) {
        if (options.Jobs != 0)
            return Usage("--jobs goes with --out-dir");
        if (positional.size() != 2)
            return Usage(positional.size() < 2 ? "INPUT and OUTPUT are needed"
                                               : "too many files: give INPUT OUTPUT, or use --out-dir");
        if (positional[1] == StandardStreamName) {
            if (!formatKind)
                return Usage("--format is needed to write to standard output (-)");
            options.Kind = *formatKind;
        } else {
            if (formatKind)
                return Usage(
                    "--format goes with --out-dir or - as OUTPUT; OUTPUT's extension gives its kind");
            auto kind = KindFromExtension(positional[1]);
            if (!kind)
                return Usage("OUTPUT must end in .bmp, .jpg, .jpeg or .png: " + positional[1]);
            options.Kind = *kind;
        }
        options.Inputs = { positional[0] };
        options.Output = positional[1];
    } else {
        if (positional.empty())
            return Usage("no INPUT files given");
        if (std::find(positional.begin(), positional.end(), StandardStreamName) != positional.end())
            return Usage("standard input (-) goes with INPUT OUTPUT, not with --out-dir");
        options.Inputs = std::move(positional);
        options.Kind = formatKind.value_or(OutputKind::Bmp);
    }
    if (parser.isSet(quality) && options.Kind != OutputKind::Jpeg)
        return Usage("--quality goes with JPEG output");
    return { options, {} };
}

std::string UsageText() {
    return "Usage:\n"
           "  quillmarrow-sketch [--pattern 1|2] [--effect N] [--reduce P] [--quality Q]\n"
           "                     [--no-colour-management] INPUT OUTPUT\n"
           "  quillmarrow-sketch [--pattern 1|2] [--effect N] [--reduce P] [--quality Q]\n"
           "                     [--format bmp|jpg|png] [--no-colour-management] [--jobs N]\n"
           "                     --out-dir DIR INPUT...\n"
           "\n"
           "Turns BMP, JPEG, GIF, icon, PNG, WebP, TIFF, HEIC/HEIF, AVIF and JPEG XL pictures\n"
           "into pencil sketches, exactly as Quillmarrow's window draws them.\n"
           "\n"
           "  --pattern 1|2    1: black edge marks where neighbouring grey levels differ by more\n"
           "                   than the effect index; 2: black and white against the threshold\n"
           "                   111 minus the effect index (default 1)\n"
           "  --effect N       the effect index, 1 to 111 (default 10)\n"
           "  --reduce P       shrink the picture to P percent first, 10 to 100 (default 100)\n"
           "  --quality Q      the quality of JPEG output, 1 to 100 (default 90, as the window)\n"
           "  --format KIND    bmp, jpg or png: the kind of file written with --out-dir (default\n"
           "                   bmp), or to standard output\n"
           "  --jobs N         files converted at a time with --out-dir (default: one per core,\n"
           "                   as many as fit in half the available memory)\n"
           "  --out-dir DIR    write each INPUT as DIR/NAME.bmp (or .jpg, .png)\n"
           "  --no-colour-management\n"
           "                   sketch the numbers the file stores, as if they were sRGB (by\n"
           "                   default a picture with a colour profile is converted to sRGB\n"
           "                   first, as the window shows it)\n"
           "  --help, --version\n"
           "\n"
           "OUTPUT's kind comes from its extension: .bmp, .jpg, .jpeg or .png. A PNG holds one\n"
           "bit per pixel, black or white. INPUT - reads the picture from standard input (its\n"
           "kind from its content); OUTPUT - writes to standard output, of the kind --format\n"
           "names. An OUTPUT that is one of the INPUT files (by any name or link) is refused.\n"
           "\n"
           "Exit status: 0 when every file was written, 1 when any file failed (one line per\n"
           "failure on standard error, naming the file it is about), 2 on a usage error. A failed\n"
           "or interrupted file never leaves a partial output file.\n";
}

std::string VersionText() {
    return "quillmarrow-sketch " QUILLMARROW_VERSION "\n"
           "Copyright (C) 2026 The Quillmarrow developers\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace cli
