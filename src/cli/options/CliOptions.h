// The command line of quillmarrow-sketch:
//   quillmarrow-sketch [--pattern 1|2] [--effect N] [--reduce P] [--quality Q] [--format KIND]
//                      [--no-colour-management] INPUT OUTPUT
//   quillmarrow-sketch [--pattern 1|2] [--effect N] [--reduce P] [--quality Q] [--format KIND]
//                      [--no-colour-management] [--jobs N] --out-dir DIR INPUT...
// where "-" as INPUT is standard input and as OUTPUT standard output (with --format).
#pragma once

#include "pictures/JpegWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class OutputKind { Bmp, Jpeg, Png };

// The name that stands for standard input (as INPUT) or standard output (as OUTPUT).
inline constexpr const char* StandardStreamName = "-";

struct SketchSettings {
    int Pattern = 1; // 1 edge marks, 2 black and white
    int Effect = 10; // the effect index, 1 to 111
    int Reduce = 100; // the display reduction in percent, 10 to 100
};

struct CliOptions {
    SketchSettings Settings;
    bool Help = false;
    bool Version = false;
    // One file: Inputs holds one path and Output is set. With --out-dir: OutDir is set and
    // Inputs holds one or more paths, none of them "-".
    std::vector<std::string> Inputs;
    std::string Output;
    OutputKind Kind = OutputKind::Bmp; // from OUTPUT's extension, or --format
    int Quality = pictures::JpegDefaultQuality; // JPEG quality, 1 to 100
    std::string OutDir;
    int Jobs = 0; // 0: one per processor core, as many at once as memory allows
    // false (--no-colour-management): pictures keep their stored numbers, their colour profiles
    // unapplied.
    bool ManageColour = true;
};

struct ParseResult {
    std::optional<CliOptions> Options; // empty on a usage error
    std::string Error; // the usage error, one line
};

// Parses the arguments after the program name, as bytes (file names need not be UTF-8).
// Options take their value as the next argument or after "=" (--effect=20); "--" ends the
// options.
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The kind named by a file's extension (.bmp, .jpg, .jpeg, .png, any case); empty otherwise.
std::optional<OutputKind> KindFromExtension(const std::string& path);

// The extension written for a kind with --out-dir: ".bmp", ".jpg" or ".png".
const char* ExtensionOf(OutputKind kind);

// The text of --help.
std::string UsageText();
// The text of --version.
std::string VersionText();

} // namespace cli
