/*
 * Runs one job twice, changing just the output path and the streaming permission, then compares
 * the verdicts and the bitmaps or messages.
 */
#include "FuzzRoutes.h"

#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include <unistd.h>

namespace fuzz {

cli::JobResult CheckRoutesAgree(const std::string& file, const cli::SketchSettings& settings) {
    // The paths stay the same from run to run, so old output is unlinked before the jobs start.
    static const std::string streamed = ScratchPath("streamed.bmp");
    static const std::string whole = ScratchPath("whole.bmp");
    ::unlink(streamed.c_str());
    ::unlink(whole.c_str());
    cli::JobRequest request;
    request.Input = file;
    request.Settings = settings;
    request.Output.Path = streamed;
    request.Output.Kind = cli::OutputKind::Bmp;
    const cli::JobResult first = cli::RunSketchJob(request);
    request.Output.Path = whole;
    request.AllowStreaming = false;
    cli::JobResult second = cli::RunSketchJob(request);

    FUZZ_CHECK(first.Ok == second.Ok);
    if (first.Ok) {
        const std::string bitmap = ReadScratchFile(streamed);
        // An unreadable file also reads as empty, so without this two missing outputs would count
        // as equal.
        FUZZ_CHECK(!bitmap.empty());
        FUZZ_CHECK(bitmap == ReadScratchFile(whole));
    } else {
        FUZZ_CHECK(first.Message == second.Message);
        FUZZ_CHECK(::access(streamed.c_str(), F_OK) != 0);
    }
    return second;
}

} // namespace fuzz
