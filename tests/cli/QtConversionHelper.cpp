// A process that converts a big picture with Qt when no new thread can be started, for the
// companion's out-of-memory test: with "ready" as argv[1] it first makes Qt's worker thread
// ready as the companion does. It then fills a picture, limits its address space to what it
// maps now and a little more (no room for another thread's stack), converts the picture in
// place, and prints "converted".
#include "QtWorkerPool.h"

#include <QImage>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "ready") == 0 && !cli::StartQtWorkerThread())
        return 2;
    QImage picture(4000, 4000, QImage::Format_RGB32);
    picture.fill(0x336699);
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t mapped = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const struct rlimit limit { mapped + (4 << 20), mapped + (4 << 20) };
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    picture.convertTo(QImage::Format_RGBX8888); // in place, in pieces over Qt's pool
    std::printf("converted\n");
    return picture.format() == QImage::Format_RGBX8888 ? 0 : 4;
}
