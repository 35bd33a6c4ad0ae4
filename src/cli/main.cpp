// quillmarrow-sketch: Quillmarrow's sketch without the window.
#include "BatchRunner.h"
#include "CliOptions.h"
#include "ConverterLibrary.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>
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
    if (options.Help) {
        std::fputs(cli::UsageText().c_str(), stdout);
        return cli::ExitSuccess;
    }
    if (options.Version) {
        std::fputs(cli::VersionText().c_str(), stdout);
        return cli::ExitSuccess;
    }

    // The picture readers are Qt plugins, found through the application object. Their own
    // warnings about damaged files would repeat what the failure line says.
    QCoreApplication application(argc, argv);
    QLoggingCategory::setFilterRules("qt.gui.imageio*=false");
    return cli::RunBatch(options, platform::ConverterLibrary::Standard(), stderr, isatty(STDERR_FILENO) == 1);
}
