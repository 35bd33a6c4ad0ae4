/*
 * Turns the command line into a checked CliOptions, or into one line saying what is wrong with it,
 * and holds the help and version texts. Arguments pass through Qt's parser, then each value is
 * checked by itself, then the file names settle the output kind, and last come the checks that
 * depend on that kind. The first failure ends the parse, so a caller sees one message at a time.
 * The two file-kind functions and the terminal check can also be called on their own. Nothing here
 * opens a file or prints: the results are returned, and main does the writing.
 */
#include "CliOptions.h"

#include "pictures/CssColor.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace cli {

namespace {

std::string Lower(std::string text) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char holds for bytes above 127 where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Arguments go through Qt as Latin-1, one character per byte, so that any file name comes
// back byte for byte.
QString FromBytes(const std::string& bytes) {
    // Byte 0xE9 becomes the character U+00E9 here, and ToBytes turns it back into 0xE9. Decoding
    // as UTF-8 instead would lose file names that are not valid UTF-8.
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string ToBytes(const QString& text) {
    // Exact only for text that came from FromBytes, or is plain ASCII like the option names:
    // Latin-1 has no place for characters above U+00FF.
    return text.toLatin1().toStdString();
}

// A whole decimal number in [low, high]; nothing else (no blanks, signs only as '-').
std::optional<int> ParseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "50%" would pass as 50 without the
    // test of stop against end. A number too large for int arrives as an error, not as a wrapped
    // value.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// A decimal number of 0 or more, as C writes it ("0.5", "2", "1e-1"); nothing else (no blanks,
// no sign, no "inf" or "nan").
std::optional<double> ParseAmount(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars itself accepts "inf" and "nan", so isfinite has to turn them away; a NaN would
    // also slip past value < 0, since every comparison with it is false. "1e999" already fails as
    // out of range.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// Serves both --format and file extensions, so a name added here is accepted in both places, in
// upper or lower case. Their error messages and UsageText list the names separately.
std::optional<OutputKind> KindFromName(const std::string& name) {
    const std::string kind = Lower(name);
    if (kind == "bmp")
        return OutputKind::Bmp;
    if (kind == "jpg" || kind == "jpeg")
        return OutputKind::Jpeg;
    if (kind == "png")
        return OutputKind::Png;
    if (kind == "svg")
        return OutputKind::Svg;
    if (kind == "pdf")
        return OutputKind::Pdf;
    return std::nullopt;
}

const char* PaperName(pictures::Paper paper) {
    switch (paper) {
    case pictures::Paper::A3:
        return "A3";
    case pictures::Paper::A4:
        return "A4";
    case pictures::Paper::A5:
        return "A5";
    case pictures::Paper::Letter:
        return "Letter";
    case pictures::Paper::Legal:
        return "Legal";
    // None leaves the switch for the return at the end. With no default label, a compiler can warn
    // when a new paper size is missing here.
    case pictures::Paper::None:
        break;
    }
    return "no";
}

// A failed parse is one without Options. main puts the program's name before the message and a
// line break after it, so messages carry neither.
ParseResult Usage(std::string message) {
    return { std::nullopt, std::move(message) };
}

// QCommandLineParser fails on an unknown option, on a value option at the very end, and on a
// flag given a value ("--help=yes", "-h=1"). Its own messages are in other words, so the
// arguments are walked again, the way it reads them, to name the one at fault. Every name here
// may be all dashes ("---", "--=x", "-=x"): nothing is cut from it past its end.
std::string ParseFailure(const QCommandLineParser& parser, const QList<QCommandLineOption>& options,
    const std::vector<std::string>& arguments) {
    // Called only after the parser has refused the arguments, so there is at least one argument
    // and the back() at the end is valid.
    const QStringList unknown = parser.unknownOptionNames();
    auto isUnknown = [&](const std::string& bare) { return unknown.contains(FromBytes(bare)); };
    // An option takes a value exactly when it was declared with a value name, such as "N" or
    // "DIR". That is also how the parser tells it from a flag.
    auto takesValue = [&](const std::string& bare) {
        return std::any_of(options.begin(), options.end(), [&](const QCommandLineOption& option) {
            return option.names().contains(FromBytes(bare)) && !option.valueName().isEmpty();
        });
    };
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        // Everything after a bare "--" is a file name, even if it starts with a dash.
        if (*argument == "--")
            break;
        // A lone "-" is the standard stream, not an option, and an empty argument is a file name;
        // the size test also lets both through before any character past the first is looked at.
        if (argument->size() < 2 || argument->front() != '-')
            continue;
        const std::size_t equals = argument->find('=');
        // Without an equals sign, find gives npos and substr keeps the whole argument. "--dpi=300"
        // gives the name "--dpi" and then the bare name "dpi".
        const std::string name = argument->substr(0, equals);
        // A name of dashes alone is shown with what follows it, so that the message names something.
        const std::string shown = name.find_first_not_of('-') == std::string::npos ? *argument : name;
        if (name.starts_with("--")) {
            const std::string bare = name.substr(2);
            if (isUnknown(bare))
                return "unknown option " + shown;
            // Unknown names have already returned, so a name that takes no value is a known flag
            // here, as in "--version=2".
            if (!takesValue(bare) && equals != std::string::npos)
                return name + " takes no value";
            // In "--ink --foo", "--foo" is the value of --ink and must not be reported as an
            // unknown option. A value option at the very end has nothing to skip, so the loop ends
            // and the last return names it.
            if (takesValue(bare) && equals == std::string::npos && std::next(argument) != arguments.end())
                ++argument; // the next argument is the value, whatever it looks like
            continue;
        }
        // One dash: a run of one-letter options, all of them flags, so the parser reads every letter.
        for (std::size_t i = 1; i < name.size(); ++i)
            if (isUnknown(name.substr(i, 1)))
                return "unknown option " + shown;
        // Each letter is known by now, so "-h=1" is a flag given a value. With the equals sign
        // right after the dash, as in "-=x", there was no letter to check, and the argument itself
        // is called unknown.
        if (equals != std::string::npos)
            return equals == 1 ? "unknown option " + shown : name + " takes no value";
    }
    // With unknown options and flags given values ruled out, what remains is a value option as the
    // last argument: "a.png --dpi" gives "--dpi needs a value".
    return arguments.back() + " needs a value";
}

} // namespace

std::optional<OutputKind> KindFromExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "out.png/sketch" has no extension. Only the
    // last dot counts, so "a.b.PNG" is a PNG, while "sketch." gives an empty name and no kind.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    return KindFromName(path.substr(dot + 1));
}

// Each extension returned here is read back as the same kind by KindFromExtension. The reverse
// does not hold for spelling: ".jpeg" and ".jpg" both come out as ".jpg".
const char* ExtensionOf(OutputKind kind) {
    switch (kind) {
    case OutputKind::Jpeg:
        return ".jpg";
    case OutputKind::Png:
        return ".png";
    case OutputKind::Svg:
        return ".svg";
    case OutputKind::Pdf:
        return ".pdf";
    case OutputKind::Bmp:
        break;
    }
    return ".bmp";
}

// Returns the refusal only when all three hold: standard output is a terminal, there is no output
// folder, and OUTPUT is "-". The caller finds out about the terminal, so this stays a plain
// function of its arguments.
std::optional<std::string> TerminalOutputRefusal(const CliOptions& options, bool standardOutputIsTerminal) {
    if (!standardOutputIsTerminal || !options.OutDir.empty() || options.Output != StandardStreamName)
        return std::nullopt;
    return "standard output is a terminal: redirect it to a file or a pipe, or name an OUTPUT file";
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    const QCommandLineOption help(QStringList { "h", "help" });
    const QCommandLineOption version("version");
    // The third argument is the value name, which makes this an option with a value; ParseFailure
    // relies on it too. The descriptions stay empty because the help comes from UsageText.
    const QCommandLineOption pattern("pattern", {}, "1|2");
    const QCommandLineOption effect("effect", {}, "N");
    const QCommandLineOption reduce("reduce", {}, "P");
    const QCommandLineOption quality("quality", {}, "Q");
    const QCommandLineOption format("format", {}, "KIND");
    const QCommandLineOption jobs("jobs", {}, "N");
    const QCommandLineOption outDir("out-dir", {}, "DIR");
    const QCommandLineOption dpi("dpi", {}, "N");
    const QCommandLineOption ink("ink", {}, "COLOUR");
    const QCommandLineOption transparent("transparent");
    const QCommandLineOption despeckle("despeckle", {}, "AREA");
    const QCommandLineOption thicken("thicken", {}, "N");
    const QCommandLineOption turdSize("turdsize", {}, "N");
    const QCommandLineOption alphaMax("alphamax", {}, "X");
    const QCommandLineOption optTolerance("opttolerance", {}, "X");
    const QCommandLineOption paper("paper", {}, "SIZE");
    const QCommandLineOption margin("margin", {}, "MM");
    const QCommandLineOption noColourManagement("no-colour-management");
    // The parser and ParseFailure both work from this list. An option declared above but left out
    // here would be unknown on the command line.
    const QList<QCommandLineOption> all { help, version, pattern, effect, reduce, quality, format, jobs,
        outDir, dpi, ink, transparent, despeckle, thicken, turdSize, alphaMax, optTolerance, paper, margin,
        noColourManagement };
    QCommandLineParser parser;
    parser.addOptions(all);

    QStringList list { "quillmarrow-sketch" }; // the parser skips the program's name
    for (const std::string& argument : arguments)
        list << FromBytes(argument);
    // parse() only reports failure, whereas process() would print its own message and end the
    // program.
    if (!parser.parse(list))
        return Usage(ParseFailure(parser, all, arguments));

    // Options that are not given keep the values CliOptions starts with; the blocks below
    // overwrite only what was set.
    CliOptions options;
    options.Help = parser.isSet(help);
    options.Version = parser.isSet(version);
    options.ManageColour = !parser.isSet(noColourManagement);
    // For an option given more than once, the parser returns the last value: "--dpi 72 --dpi 300"
    // gives 300.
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
        // At 100, SketchPicture skips the reduction altogether.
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
    // Kept apart from options.Kind because whether --format is allowed, needed or optional depends
    // on the file names, read further down.
    std::optional<OutputKind> formatKind;
    if (parser.isSet(format)) {
        formatKind = KindFromName(value(format));
        if (!formatKind)
            return Usage("--format takes bmp, jpg, png, svg or pdf, not \"" + value(format) + "\"");
    }
    if (parser.isSet(jobs)) {
        // The lower bound of 1 leaves 0 free to mean that --jobs was not given, which the check
        // against --out-dir below relies on.
        auto number = ParseNumber(value(jobs), 1, 1024);
        if (!number)
            return Usage("--jobs takes a whole number from 1 to 1024, not \"" + value(jobs) + "\"");
        options.Jobs = *number;
    }
    if (parser.isSet(outDir)) {
        options.OutDir = value(outDir);
        // "--out-dir=" arrives as an empty value. Since an empty OutDir means the INPUT OUTPUT
        // form from here on, it has to be refused, not stored.
        if (options.OutDir.empty())
            return Usage("--out-dir needs a folder");
    }
    DrawingSettings& drawing = options.Drawing;
    if (parser.isSet(dpi)) {
        // The message and UsageText spell the bound out as 65535, so a change to MaxDpi has to
        // reach them as well.
        auto number = ParseNumber(value(dpi), 1, pictures::MaxDpi);
        if (!number)
            return Usage("--dpi takes a whole number from 1 to 65535, not \"" + value(dpi) + "\"");
        drawing.Style.Dpi = *number;
    }
    if (parser.isSet(ink)) {
        auto colour = pictures::ParseCssColor(value(ink));
        if (!colour)
            return Usage("--ink takes #RRGGBB or a CSS colour name, not \"" + value(ink) + "\"");
        drawing.Style.Ink = *colour;
    }
    // Whether the output kind can be transparent is checked at the end, once the kind is known.
    drawing.Style.TransparentPaper = parser.isSet(transparent);
    if (parser.isSet(despeckle)) {
        // INT_MAX sets no limit beyond the type's own: 3000000000 fails in ParseNumber because it
        // does not fit an int.
        auto number = ParseNumber(value(despeckle), 0, INT_MAX);
        if (!number)
            return Usage(
                "--despeckle takes a whole number of pixels, 0 or more, not \"" + value(despeckle) + "\"");
        drawing.Despeckle = *number;
    }
    if (parser.isSet(thicken)) {
        auto number = ParseNumber(value(thicken), 0, pictures::InkBitmap::MaxSide);
        if (!number)
            return Usage(
                "--thicken takes a whole number of pixels from 0 to 32767, not \"" + value(thicken) + "\"");
        drawing.Thicken = *number;
    }
    if (parser.isSet(turdSize)) {
        auto number = ParseNumber(value(turdSize), 0, INT_MAX);
        if (!number)
            return Usage(
                "--turdsize takes a whole number of pixels, 0 or more, not \"" + value(turdSize) + "\"");
        drawing.Trace.TurdSize = *number;
    }
    if (parser.isSet(alphaMax)) {
        auto amount = ParseAmount(value(alphaMax));
        if (!amount)
            return Usage("--alphamax takes a number, 0 or more, not \"" + value(alphaMax) + "\"");
        drawing.Trace.AlphaMax = *amount;
    }
    if (parser.isSet(optTolerance)) {
        auto amount = ParseAmount(value(optTolerance));
        if (!amount)
            return Usage(
                "--opttolerance takes a number of pixels, 0 or more, not \"" + value(optTolerance) + "\"");
        drawing.Trace.OptTolerance = *amount;
    }
    if (parser.isSet(paper)) {
        auto sheet = pictures::PaperFromName(value(paper));
        if (!sheet)
            return Usage("--paper takes A3, A4, A5, Letter or Legal, not \"" + value(paper) + "\"");
        drawing.Paper = *sheet;
        // Must come before the --margin block, which replaces this default; the other way round,
        // the margin asked for would be lost.
        drawing.MarginMm = DefaultMarginMm;
    }
    if (parser.isSet(margin)) {
        auto amount = ParseAmount(value(margin));
        if (!amount)
            return Usage("--margin takes a number of millimetres, 0 or more, not \"" + value(margin) + "\"");
        // The value is checked first, so "--margin abc" without --paper is reported as a bad
        // number.
        if (!parser.isSet(paper))
            return Usage("--margin goes with --paper");
        drawing.MarginMm = *amount;
        // The paper's shorter side, whichever way it is turned, must keep room for the drawing.
        const pictures::PageOptions page { static_cast<double>(drawing.Style.Dpi), drawing.Paper, *amount };
        // The picture has not been read yet, so a drawing of 1 x 1 pixel takes its place. On A4,
        // 210 mm wide, a margin of 105 mm on each side uses up the whole width. The resolution
        // comes from --dpi, which has to be handled above.
        if (pictures::PageRefusal(1, 1, page))
            return Usage("--margin " + value(margin) + " leaves no room for the drawing on "
                + PaperName(drawing.Paper) + " paper");
    }
    // Help and version need no files, so they return before the file names are looked at, with the
    // inputs, output and kind not filled in. Bad values are still refused: "--help --dpi 0" is a
    // usage error.
    if (options.Help || options.Version)
        return { options, {} };

    std::vector<std::string> positional;
    for (const QString& argument : parser.positionalArguments())
        positional.push_back(ToBytes(argument));
    // An empty OutDir selects the form with one INPUT and one OUTPUT; otherwise every positional
    // argument is an input.
    if (options.OutDir.empty()) {
        if (options.Jobs != 0)
            return Usage("--jobs goes with --out-dir");
        if (positional.size() != 2)
            return Usage(positional.size() < 2 ? "INPUT and OUTPUT are needed"
                                               : "too many files: give INPUT OUTPUT, or use --out-dir");
        // "-" has no extension to take the kind from, so --format must give it. For a named file
        // the extension decides, and --format is refused even when the two agree.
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
                return Usage("OUTPUT must end in .bmp, .jpg, .jpeg, .png, .svg or .pdf: " + positional[1]);
            options.Kind = *kind;
        }
        options.Inputs = { positional[0] };
        options.Output = positional[1];
    } else {
        if (positional.empty())
            return Usage("no INPUT files given");
        // Results in the folder are named after their inputs, and "-" has no file name to use. The
        // search has to come before the list is moved away below.
        if (std::find(positional.begin(), positional.end(), StandardStreamName) != positional.end())
            return Usage("standard input (-) goes with INPUT OUTPUT, not with --out-dir");
        options.Inputs = std::move(positional);
        options.Kind = formatKind.value_or(OutputKind::Bmp);
    }
    // From here on options.Kind is settled for both forms. The test is whether the option was
    // given, not its value, so "--quality 90" with PNG output is refused although 90 is the
    // default.
    if (parser.isSet(quality) && options.Kind != OutputKind::Jpeg)
        return Usage("--quality goes with JPEG output");
    if (drawing.Style.TransparentPaper
        && (options.Kind == OutputKind::Bmp || options.Kind == OutputKind::Jpeg))
        return Usage(
            "--transparent goes with PNG, SVG or PDF output: BMP and JPEG files have no transparency");
    if (!IsVector(options.Kind)) {
        // Only the tracing and page options are listed. --dpi, --ink, --despeckle and --thicken
        // apply to pixel files too, so they must stay out. A new option for traced output alone
        // belongs in this list.
        for (const QCommandLineOption* option : { &turdSize, &alphaMax, &optTolerance, &paper, &margin })
            if (parser.isSet(*option))
                return Usage("--" + ToBytes(option->names().front()) + " goes with SVG or PDF output");
    }
    return { options, {} };
}

// The ranges, defaults and kinds in this text are written by hand. A change to a limit in
// ParseCommandLine or to a default in the settings has to be repeated here.
std::string UsageText() {
    return "Usage:\n"
           "  quillmarrow-sketch [OPTION...] INPUT OUTPUT\n"
           "  quillmarrow-sketch [OPTION...] [--format KIND] [--jobs N] --out-dir DIR INPUT...\n"
           "\n"
           "Turns BMP, JPEG, GIF, icon, PNG, WebP, TIFF, HEIC/HEIF, AVIF and JPEG XL pictures\n"
           "into pencil sketches, exactly as Quillmarrow's window draws them, and writes them as\n"
           "BMP, JPEG or PNG files, or traced into curves as SVG or PDF.\n"
           "\n"
           "The sketch:\n"
           "  --pattern 1|2    1: black edge marks where neighbouring grey levels differ by more\n"
           "                   than the effect index; 2: black and white against the threshold\n"
           "                   111 minus the effect index (default 1)\n"
           "  --effect N       the effect index, 1 to 111 (default 10)\n"
           "  --reduce P       shrink the picture to P percent first, 10 to 100 (default 100)\n"
           "  --no-colour-management\n"
           "                   sketch the numbers the file stores, as if they were sRGB (by\n"
           "                   default a picture with a colour profile is converted to sRGB\n"
           "                   first, as the window shows it)\n"
           "Clean-up after the pattern, in this order (both off by default):\n"
           "  --despeckle AREA black specks of at most AREA pixels (8-connected) turn white\n"
           "  --thicken N      each black pixel grows by N pixels (a square of 2N + 1)\n"
           "The file written:\n"
           "  --format KIND    bmp, jpg, png, svg or pdf: the kind of file written with --out-dir\n"
           "                   (default bmp), or to standard output\n"
           "  --quality Q      the quality of JPEG output, 1 to 100 (default 90, as the window)\n"
           "  --dpi N          the resolution the file records, 1 to 65535 dots per inch, for\n"
           "                   every kind (default 96): a BMP's and a PNG's pixels per metre, a\n"
           "                   JPEG's density, an SVG's or a PDF's size\n"
           "  --ink COLOUR     the drawing's black in another colour: #RRGGBB or a CSS colour\n"
           "                   name (red, navy, rebeccapurple...), in every kind\n"
           "  --transparent    no white: a PNG whose white is transparent, an SVG or a PDF\n"
           "                   without a background (not for BMP and JPEG)\n"
           "SVG and PDF: the result traced into filled curves by potrace, with its parameters:\n"
           "  --turdsize N     shapes of at most N pixels are left out (default 2); a larger one\n"
           "                   also needs less memory\n"
           "  --alphamax X     the corner threshold: 0 gives only corners, above 4/3 none\n"
           "                   (default 1)\n"
           "  --opttolerance X how far, in pixels, joined curves may stray (default 0.2)\n"
           "  --paper SIZE     A3, A4, A5, Letter or Legal: a page of that size (turned for a\n"
           "                   drawing wider than tall), the drawing centred, at its size or\n"
           "                   reduced to fit; without it the page is the drawing at --dpi\n"
           "  --margin MM      with --paper, the margin on each side in millimetres (default 10)\n"
           "Several files:\n"
           "  --jobs N         files converted at a time with --out-dir (default: one per core\n"
           "                   the program may use, as many as fit in half the available memory)\n"
           "  --out-dir DIR    write each INPUT as DIR/NAME.bmp (or .jpg, .png, .svg, .pdf)\n"
           "  --help, --version\n"
           "\n"
           "OUTPUT's kind comes from its extension: .bmp, .jpg, .jpeg, .png, .svg or .pdf. A PNG\n"
           "holds one bit per pixel, black (or the ink) and white. INPUT - reads the picture from\n"
           "standard input (its kind from its content); OUTPUT - writes to standard output, of the\n"
           "kind --format names, but not to a terminal. An OUTPUT that is one of the INPUT files\n"
           "(by any name or link) is refused.\n"
           "\n"
           "With --out-dir, NAME is the input's file name without its extension; inputs that would\n"
           "share a NAME keep their extensions (IMG_1.HEIC and IMG_1.JPG give IMG_1.HEIC.bmp and\n"
           "IMG_1.JPG.bmp), and those that would still share one fail. A file given twice is\n"
           "sketched once.\n"
           "\n"
           "Exit status: 0 when every file was written, 1 when any file failed (one line per\n"
           "failure on standard error, naming the file it is about), 2 on a usage error. A failed\n"
           "or interrupted file never leaves a partial output file.\n";
}

std::string VersionText() {
    // QUILLMARROW_VERSION must be a string literal, quotes included: the compiler joins it with
    // the literals on either side.
    return "quillmarrow-sketch " QUILLMARROW_VERSION "\n"
           "Copyright (C) 2026 The Quillmarrow developers\n"
           "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace cli
