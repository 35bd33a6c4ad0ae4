/*
 * Turns the command line's arguments into options or a message saying what is wrong with them. One
 * pass separates options from file names and checks each value as it is read, so the first bad one
 * ends the parse. Rules that tie options and files together wait until after the pass, because
 * they may come in any order. No file is looked at: the kind of output follows from the text of
 * the path or from --format.
 */
#include "CliOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace cli {

namespace {

// The lambda takes unsigned char because tolower is undefined for most negative values, which a
// plain char outside ASCII can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A whole decimal number in [low, high]; nothing else (no blanks, signs only as '-').
std::optional<int> ParseNumber(const std::string& text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so 12x fails on stop != end; a number
    // too big for an int is reported through error.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

ParseResult Usage(std::string message) {
    return { std::nullopt, std::move(message) };
}

} // namespace

std::optional<OutputKind> KindFromExtension(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    const std::string extension = Lower(path.substr(dot));
    if (extension == ".bmp")
        return OutputKind::Bmp;
    if (extension == ".jpg" || extension == ".jpeg")
        return OutputKind::Jpeg;
    return std::nullopt;
}

// The arguments must come without the program's name, which would be taken for a file.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
    CliOptions options;
    std::vector<std::string> positional;
    // Kept apart from options.Kind so that a --format given can be told from none, whatever its
    // value.
    std::optional<OutputKind> format;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument and a lone dash count as files. After -- everything does, which is how
        // a file named -a.jpg can be given.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positional.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // The pass goes on after this, so a mistake elsewhere still wins: --help --jobs 0 is a
        // usage error.
        if (argument == "--help" || argument == "-h") {
            options.Help = true;
            continue;
        }
        if (argument == "--version") {
            options.Version = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Splits at the first equals sign only, so --out-dir=a=b names the folder a=b. With
        // --pattern= the value is present but empty, and the next argument is not taken in its
        // place.
        if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        // Checked before the value is fetched, so that an unknown option in last place is called
        // unknown rather than short of a value. The chain below ends in a plain else for --out-dir
        // and relies on this list: a new option needs an entry here and a branch there.
        if (name != "--pattern" && name != "--effect" && name != "--reduce" && name != "--format"
            && name != "--jobs" && name != "--out-dir")
            return Usage("unknown option " + name);
        if (!value) {
            if (i + 1 >= arguments.size())
                return Usage(name + " needs a value");
            // The next argument is taken whatever it looks like: --effect --jobs fails because
            // --jobs is not a number. Moving i on keeps the value from being read again as an
            // option or a file.
            value = arguments[++i];
        }
        // A repeated option overwrites the earlier value: --effect 5 --effect 20 leaves 20.
        if (name == "--pattern") {
            auto number = ParseNumber(*value, 1, 2);
            if (!number)
                return Usage("--pattern takes 1 or 2, not \"" + *value + "\"");
            options.Settings.Pattern = *number;
        } else if (name == "--effect") {
            auto number = ParseNumber(*value, 1, 111);
            if (!number)
                return Usage("--effect takes a whole number from 1 to 111, not \"" + *value + "\"");
            options.Settings.Effect = *number;
        } else if (name == "--reduce") {
            auto number = ParseNumber(*value, 10, 100);
            if (!number)
                return Usage("--reduce takes a whole percentage from 10 to 100, not \"" + *value + "\"");
            options.Settings.Reduce = *number;
        } else if (name == "--format") {
            const std::string kind = Lower(*value);
            if (kind == "bmp")
                format = OutputKind::Bmp;
            else if (kind == "jpg" || kind == "jpeg")
                format = OutputKind::Jpeg;
            else
                return Usage("--format takes bmp or jpg, not \"" + *value + "\"");
        } else if (name == "--jobs") {
            // Zero is refused here, which leaves it free to mean that --jobs was not given; the
            // check after the pass and RunBatch both read it so.
            auto number = ParseNumber(*value, 1, 1024);
            if (!number)
                return Usage("--jobs takes a whole number from 1 to 1024, not \"" + *value + "\"");
            options.Jobs = *number;
        } else {
            // An empty folder would later be taken for no --out-dir at all.
            if (value->empty())
                return Usage("--out-dir needs a folder");
            options.OutDir = *value;
        }
    }
    // Returns ahead of the file checks, so --help needs no INPUT. Inputs is still empty then, and
    // RunBatch must not be called with such options.
    if (options.Help || options.Version)
        return { options, {} };

    if (options.OutDir.empty()) {
        if (format)
            return Usage("--format goes with --out-dir; OUTPUT's extension gives its kind");
        if (options.Jobs != 0)
            return Usage("--jobs goes with --out-dir");
        // Exactly two names are needed here, the input first; RunBatch relies on Inputs holding
        // one when there is no folder.
        if (positional.size() != 2)
            return Usage(positional.size() < 2 ? "INPUT and OUTPUT are needed"
                                               : "too many files: give INPUT OUTPUT, or use --out-dir");
        auto kind = KindFromExtension(positional[1]);
        if (!kind)
            return Usage("OUTPUT must end in .bmp, .jpg or .jpeg: " + positional[1]);
        options.Inputs = { positional[0] };
        options.Output = positional[1];
        options.Kind = *kind;
    } else {
        if (positional.empty())
            return Usage("no INPUT files given");
        options.Inputs = std::move(positional);
        options.Kind = format.value_or(OutputKind::Bmp);
    }
    return { options, {} };
}

// The ranges and defaults are written out by hand, so a change to a limit in ParseCommandLine has
// to be made here as well.
std::string UsageText() {
    return "Usage:\n"
           "  quillmarrow-sketch [--pattern 1|2] [--effect N] [--reduce P] INPUT OUTPUT\n"
           "  quillmarrow-sketch [--pattern 1|2] [--effect N] [--reduce P] [--format bmp|jpg]\n"
           "                     [--jobs N] --out-dir DIR INPUT...\n"
           "\n"
           "Turns BMP, JPEG, GIF and icon pictures into pencil sketches, exactly as Quillmarrow's\n"
           "window draws them.\n"
           "\n"
           "  --pattern 1|2    1: black edge marks where neighbouring grey levels differ by more\n"
           "                   than the effect index; 2: black and white against the threshold\n"
           "                   111 minus the effect index (default 1)\n"
           "  --effect N       the effect index, 1 to 111 (default 10)\n"
           "  --reduce P       shrink the picture to P percent first, 10 to 100 (default 100)\n"
           "  --format bmp|jpg the kind of file written with --out-dir (default bmp)\n"
           "  --jobs N         files converted at a time with --out-dir (default: one per core)\n"
           "  --out-dir DIR    write each INPUT as DIR/NAME.bmp (or .jpg)\n"
           "  --help, --version\n"
           "\n"
           "OUTPUT's kind comes from its extension: .bmp, .jpg or .jpeg. JPEG files are written\n"
           "at quality 90 through the converter library libquilmarrow.so.\n"
           "\n"
           "Exit status: 0 when every file was written, 1 when any file failed (one line per\n"
           "failure on standard error), 2 on a usage error. A failed file never leaves a\n"
           "partial output file.\n";
}

std::string VersionText() {
    // Starting from a std::string makes each + join text; two literals cannot be added.
    return std::string("quillmarrow-sketch ") + QUILLMARROW_VERSION + "\n";
}

} // namespace cli
