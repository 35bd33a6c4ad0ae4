// quillmarrow-sketch: Quillmarrow's sketch without the window.
#include "AddressSpace.h"
#include "BatchRunner.h"
#include "CliOptions.h"
#include "QtMessages.h"
#include "QtWorkerPool.h"
#include "SignalCleanup.h"
#include "pictures/Limits.h"

#include <QImageReader>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const cli::ParseResult parsed = cli::ParseCommandLine(arguments);
    if (!parsed.Options) {
        std::fprintf(
            stderr, "quillmarrow-sketch: %s\nTry 'quillmarrow-sketch --help'.\n", parsed.Error.c_str());
        return cli::ExitUsage;
    }
    const cli::CliOptions& options = *parsed.Options;
    if (auto refusal = cli::TerminalOutputRefusal(options, isatty(STDOUT_FILENO) == 1)) {
        std::fprintf(stderr, "quillmarrow-sketch: %s\nTry 'quillmarrow-sketch --help'.\n", refusal->c_str());
        return cli::ExitUsage;
    }
    if (options.Help) {
        std::fputs(cli::UsageText().c_str(), stdout);
        return cli::ExitSuccess;
    }
    if (options.Version) {
        std::fputs(cli::VersionText().c_str(), stdout);
        return cli::ExitSuccess;
    }

    // Ctrl-C, a hang-up or a kill removes every unfinished output file on the way out.
    platform::RemoveRegisteredFilesOnSignal();
    // Qt's picture readers find their plugins without an application object, which would only
    // add to the start-up. Their own warnings about damaged files would repeat what the failure
    // line says, and split it from the next one.
    cli::SilenceQtMessages();
    // Qt's JPEG reader reads the few files libjpeg does not; the picture library checks every
    // picture's size against the memory there is before it asks.
    QImageReader::setAllocationLimit(pictures::LargestPictureMegabytes);
    cli::FitHeapToAddressSpace();
    const bool poolWhole = cli::StartQtWorkerThread();
    const int status = cli::RunBatch(options, stderr, isatty(STDERR_FILENO) == 1);
    if (!poolWhole) {
        // Qt's pool would wait, on the way out, for the threads it could not start.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
