// The command line of quillmarrow-sketch:
//   quillmarrow-sketch [OPTION...] INPUT OUTPUT
//   quillmarrow-sketch [OPTION...] [--jobs N] --out-dir DIR INPUT...
// where "-" as INPUT is standard input and as OUTPUT standard output (with --format). The
// options: the sketch (--pattern, --effect, --reduce), the clean-up after it (--despeckle,
// --thicken), how the result is written (--format, --quality, --dpi, --ink, --transparent) and,
// for SVG and PDF, the trace and the page (--turdsize, --alphamax, --opttolerance, --paper,
// --margin); and the colours read (--no-colour-management).
#pragma once

#include "pictures/DrawingStyle.h"
#include "pictures/JpegWriter.h"
#include "pictures/Trace.h"
#include "pictures/VectorPage.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class OutputKind { Bmp, Jpeg, Png, Svg, Pdf };

// The kinds written by tracing the result into curves.
constexpr bool IsVector(OutputKind kind) {
    return kind == OutputKind::Svg || kind == OutputKind::Pdf;
}

// The name that stands for standard input (as INPUT) or standard output (as OUTPUT).
inline constexpr const char* StandardStreamName = "-";

struct SketchSettings {
    int Pattern = 1; // 1 edge marks, 2 black and white
    int Effect = 10; // the effect index, 1 to 111
    int Reduce = 100; // the display reduction in percent, 10 to 100
};

// What becomes of the sketch's result on its way out, beyond its kind.
struct DrawingSettings {
    // --dpi, --ink and --transparent (PNG, SVG and PDF; refused with BMP and JPEG).
    pictures::DrawingStyle Style;
    int Despeckle = 0; // --despeckle AREA: ink specks of at most AREA pixels go; 0 off
    int Thicken = 0; // --thicken N: ink grows by N pixels; 0 off
    // SVG and PDF only: potrace's parameters, and the paper with its margin.
    pictures::TraceParameters Trace;
    pictures::Paper Paper = pictures::Paper::None;
    double MarginMm = 0; // on each side; DefaultMarginMm with --paper unless --margin says
    // Whether the result is gathered into one bitmap before it is written: to be cleaned up or
    // traced. Otherwise its rows go straight to the writer as they are finished.
    bool Collected(OutputKind kind) const { return IsVector(kind) || Despeckle > 0 || Thicken > 0; }
};

inline constexpr double DefaultMarginMm = 10;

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
    DrawingSettings Drawing;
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

// The usage error of "-" as OUTPUT while standard output is a terminal, where a binary file
// would only garble it; empty when there is none.
std::optional<std::string> TerminalOutputRefusal(const CliOptions& options, bool standardOutputIsTerminal);

// The kind named by a file's extension (.bmp, .jpg, .jpeg, .png, .svg, .pdf, any case); empty
// otherwise.
std::optional<OutputKind> KindFromExtension(const std::string& path);

// The extension written for a kind with --out-dir: ".bmp", ".jpg", ".png", ".svg" or ".pdf".
const char* ExtensionOf(OutputKind kind);

// The text of --help.
std::string UsageText();
// The text of --version.
std::string VersionText();

} // namespace cli
