// A process that holds registered temporary files the way the window's JPEG save does, for
// the signal clean-up test: it creates a private temporary bitmap and a file beside an output
// path (argv[1]), prints their paths, one a line, and waits for a signal. With "ignore-hup" as
// argv[2] it ignores SIGHUP first, as a program started by nohup does.
#include "SignalCleanup.h"
#include "TemporaryFile.h"
#include "UniqueFile.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (argc > 2 && std::strcmp(argv[2], "ignore-hup") == 0)
        std::signal(SIGHUP, SIG_IGN);
    platform::RemoveRegisteredFilesOnSignal();
    platform::TemporaryFile bitmap(".bmp");
    platform::UniqueFile beside = platform::UniqueFile::Beside(argv[1]);
    if (!bitmap.Ok() || !beside.Valid())
        return 1;
    std::printf("%s\n%s\n", bitmap.Path().c_str(), beside.Path().c_str());
    std::fflush(stdout);
    for (;;)
        pause();
}
