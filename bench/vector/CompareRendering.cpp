// bench_vector_compare RESULT RENDERING TURDSIZE: how faithfully a traced drawing, rendered back
// by another program (rsvg-convert, pdftoppm) at the result's size, shows the bitmap it traced.
// RESULT is the sketch's black and white result (any picture file the program reads: the
// companion's BMP), RENDERING the rendered picture (PNG), read through the picture library.
// Prints one line:
//   pixels N differing D (P %) off-edge O lost-shapes L
// where a pixel differs when the rendering is dark (below half grey) but the result white or the
// other way round, an off-edge pixel is a differing one whose 3 x 3 neighbourhood in the result
// holds one colour only, and a lost shape is an 8-connected group of black pixels larger than
// TURDSIZE of which no pixel shows at all (below three quarters grey: potrace draws a 1-pixel
// line thinner than a pixel). Exits 1 when a file cannot be read or the sizes differ.
#include "Color.h"
#include "pictures/Load.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s RESULT RENDERING TURDSIZE\n", argv[0]);
        return 2;
    }
    const pictures::PictureResult result = pictures::LoadPicture(argv[1]);
    const pictures::PictureResult rendering = pictures::LoadPicture(argv[2]);
    if (!result.Ok() || !rendering.Ok()) {
        std::fprintf(stderr, "%s\n", (!result.Ok() ? result.Message : rendering.Message).c_str());
        return 1;
    }
    const int width = result.Image.Width();
    const int height = result.Image.Height();
    if (rendering.Image.Width() != width || rendering.Image.Height() != height) {
        std::fprintf(stderr, "the rendering is %d x %d, the result %d x %d\n", rendering.Image.Width(),
            rendering.Image.Height(), width, height);
        return 1;
    }
    const int turdSize = std::atoi(argv[3]);
    auto inkAt = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && result.Image.GetPixel(x, y) == platform::Black;
    };
    auto grey = [&](int x, int y) {
        const auto c = static_cast<platform::Color>(rendering.Image.GetPixel(x, y));
        return (platform::RedOf(c) + platform::GreenOf(c) + platform::BlueOf(c)) / 3;
    };
    long long differing = 0;
    long long offEdge = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if ((grey(x, y) < 128) == inkAt(x, y))
                continue;
            ++differing;
            bool ink = false;
            bool paper = false;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx)
                    (inkAt(nx, ny) ? ink : paper) = true;
            offEdge += !(ink && paper);
        }
    long long lost = 0;
    std::vector<bool> seen(static_cast<std::size_t>(width) * height);
    std::vector<std::pair<int, int>> group;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!inkAt(x, y) || seen[static_cast<std::size_t>(y) * width + x])
                continue;
            group.assign(1, { x, y });
            seen[static_cast<std::size_t>(y) * width + x] = true;
            bool shows = false;
            for (std::size_t i = 0; i < group.size(); ++i) {
                const auto [gx, gy] = group[i];
                shows = shows || grey(gx, gy) < 192;
                for (int ny = gy - 1; ny <= gy + 1; ++ny)
                    for (int nx = gx - 1; nx <= gx + 1; ++nx)
                        if (inkAt(nx, ny) && !seen[static_cast<std::size_t>(ny) * width + nx]) {
                            seen[static_cast<std::size_t>(ny) * width + nx] = true;
                            group.emplace_back(nx, ny);
                        }
            }
            lost += static_cast<int>(group.size()) > turdSize && !shows;
        }
    const long long pixels = static_cast<long long>(width) * height;
    std::printf("pixels %lld differing %lld (%.2f %%) off-edge %lld lost-shapes %lld\n", pixels, differing,
        100.0 * static_cast<double>(differing) / static_cast<double>(pixels), offEdge, lost);
    return 0;
}
