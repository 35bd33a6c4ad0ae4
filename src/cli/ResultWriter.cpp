/*
 * Turns an errno value into a writer's failure message, and picks the writer for an output kind;
 * the caller owns it.
 */
#include "ResultWriter.h"

#include "BmpResultWriter.h"
#include "JpegResultWriter.h"
#include "PngResultWriter.h"

#include <system_error>

namespace cli {

bool ResultWriter::FailWriting(int error) {
    return Fail("The file cannot be written: " + std::generic_category().message(error) + ".");
}

std::unique_ptr<ResultWriter> MakeResultWriter(
    OutputKind kind, int quality, int fd, bool positioned, int width, int height) {
    switch (kind) {
    case OutputKind::Jpeg:
        return std::make_unique<JpegResultWriter>(fd, width, height, quality);
    case OutputKind::Png:
        return std::make_unique<PngResultWriter>(fd, width, height);
    case OutputKind::Bmp:
        // Leaves the switch for the return below, which so also covers a value outside the
        // enumeration.
        break;
    }
    return std::make_unique<BmpResultWriter>(fd, positioned, width, height);
}

} // namespace cli
