// bench_write_photo WIDTH HEIGHT OUT.jpg [progressive]: writes the benchmarks' photo-like
// JPEG, for the scripts that compare the companion with other programs.
#include "PhotoJpeg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT OUT.jpg [progressive]\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    if (width < 1 || height < 1 || width > 65500 || height > 65500) {
        std::fprintf(stderr, "%s: sides from 1 to 65500\n", argv[0]);
        return 2;
    }
    const std::string out = argv[3];
    if (argc > 4 && std::strcmp(argv[4], "progressive") == 0) {
        const std::string baseline = out + ".baseline.jpg";
        bench::WriteBaseline(baseline, width, height);
        bench::WriteProgressive(baseline, out);
        std::remove(baseline.c_str());
    } else {
        bench::WriteBaseline(out, width, height);
    }
    return 0;
}
