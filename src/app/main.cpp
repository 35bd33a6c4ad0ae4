// quillmarrow: turns a photograph into a pencil sketch. One window; the picture named on the
// command line, if any, opens at start-up as if chosen in the open dialog.
#include "CommandLine.h"
#include "QtTranslation.h"
#include "Quillmarrow_m.h"
#include "SignalCleanup.h"
#include "UsableCpus.h"

#include <QApplication>
#include <QImageReader>
#include <QThreadPool>
#include <QTranslator>

#include <cstdio>

namespace {

// Prints a --help, --version or usage-error answer; the process then ends with its code.
int Answer(const app::CommandLine& line) {
    std::fputs(line.Text.c_str(), line.What == app::CommandLine::Action::Fail ? stderr : stdout);
    return app::ExitCode(line);
}

} // namespace

int main(int argc, char** argv) {
    // --help, --version and every mistake on the command line need no display: they are
    // answered before the window's application looks for one (and, without one, would end
    // the program with its own message instead of ours).
    {
        QCoreApplication probe(argc, argv);
        const app::CommandLine early = app::ParseCommandLine(app::WithoutQtOptions(probe.arguments()));
        if (early.What != app::CommandLine::Action::Run)
            return Answer(early);
    }

    // Every save registers its temporary file with the signal clean-up (a BMP's beside the
    // chosen file, a JPEG's private bitmap); a logout's SIGTERM, a Ctrl-C or a hang-up at any
    // moment of the window's life then removes it.
    platform::RemoveRegisteredFilesOnSignal();

    QApplication application(argc, argv);
    application.setApplicationName("Quillmarrow");
    // Qt's JPEG reader reads the few files libjpeg does not; the picture library checks every
    // picture's size against the memory there is before it asks.
    QImageReader::setAllocationLimit(pictures::LargestPictureMegabytes);
    // Qt splits big image conversions over its pool, sized by the system's CPUs; under a
    // container's CPU quota that many threads only wait for one another.
    QThreadPool::globalInstance()->setMaxThreadCount(platform::UsableCpus());
    const app::CommandLine line = app::ParseCommandLine(application.arguments());
    if (line.What != app::CommandLine::Action::Run)
        return Answer(line);

    QTranslator qtTranslation;
    app::InstallQtJapaneseTranslation(qtTranslation);

    app::Quillmarrow_m window;
    window.Form_Load();
    window.show();
    // Once the window is up and drawn, so that a failure's message box stands over it and the
    // window shows its controls while the picture opens.
    if (line.File)
        window.OpenPictureFileWhenPainted(*line.File);
    return application.exec();
}
