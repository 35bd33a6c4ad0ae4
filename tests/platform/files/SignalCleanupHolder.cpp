// A process that holds registered temporary files the way the window's JPEG save does, for
// the signal clean-up test: it creates a private temporary bitmap and a file beside an output
// path (argv[1]), prints their paths, one a line, and waits for a signal. With "ignore-hup" as
// argv[2] it ignores SIGHUP first, as a program started by nohup does. With "churn" as argv[2]
// four threads instead create files beside argv[1] and move them over argv[1] and their
// number, over and over, as a batch's jobs do; "ready" is printed once they run, and a line
// for each failure. With "scope" as argv[2] it is a program with a SIGTERM handler of its own
// that the converter library runs in: inside a SignalCleanupScope, it prints the path of a
// file beside argv[1]; once its handler has run it prints "handled" and the path of a second
// such file (or "refused"), and ends.
#include "SignalCleanup.h"
#include "TemporaryFile.h"
#include "UniqueFile.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void Churn(const std::string& output) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([destination = output + std::to_string(t)] {
            for (;;) {
                platform::UniqueFile file = platform::UniqueFile::Beside(destination);
                if (!file.Valid() || !file.MoveTo(destination))
                    std::printf("failed: %s\n", std::strerror(file.Error()));
                std::fflush(stdout);
            }
        });
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        pause();
}

volatile std::sig_atomic_t handled = 0;

int InScope(const std::string& output) {
    std::signal(SIGTERM, [](int) { handled = 1; });
    platform::SignalCleanupScope scope;
    platform::UniqueFile first = platform::UniqueFile::Beside(output);
    std::printf("%s\n", first.Path().c_str());
    std::fflush(stdout);
    while (handled == 0)
        pause();
    platform::UniqueFile second = platform::UniqueFile::Beside(output);
    std::printf("handled\n%s\n", second.Valid() ? second.Path().c_str() : "refused");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    if (argc > 2 && std::strcmp(argv[2], "ignore-hup") == 0)
        std::signal(SIGHUP, SIG_IGN);
    if (argc > 2 && std::strcmp(argv[2], "scope") == 0)
        return InScope(argv[1]);
    platform::RemoveRegisteredFilesOnSignal();
    if (argc > 2 && std::strcmp(argv[2], "churn") == 0)
        Churn(argv[1]);
    platform::TemporaryFile bitmap(".bmp");
    platform::UniqueFile beside = platform::UniqueFile::Beside(argv[1]);
    if (!bitmap.Ok() || !beside.Valid())
        return 1;
    std::printf("%s\n%s\n", bitmap.Path().c_str(), beside.Path().c_str());
    std::fflush(stdout);
    for (;;)
        pause();
}
