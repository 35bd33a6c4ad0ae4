#include "PhotoJpeg.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace bench {

void ExitOnJpegError(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::fprintf(stderr, "libjpeg: %s\n", text);
    std::exit(1);
}

void WriteBaseline(const std::string& path, int width, int height) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        std::perror(path.c_str());
        std::exit(1);
    }
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    errors.error_exit = ExitOnJpegError;
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);

    // sin(a + b) and cos(a - b) from per-column and per-row tables.
    std::vector<double> sin6u(width), cos6u(width), sin3u(width), cos3u(width);
    for (int x = 0; x < width; ++x) {
        const double u = static_cast<double>(x) / width;
        sin6u[x] = std::sin(6.0 * u);
        cos6u[x] = std::cos(6.0 * u);
        sin3u[x] = std::sin(3.0 * u);
        cos3u[x] = std::cos(3.0 * u);
    }
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    std::uint32_t state = 12345;
    auto noise = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 25) - 12;
    };
    auto clamp = [](int c) { return static_cast<unsigned char>(c < 0 ? 0 : c > 255 ? 255 : c); };
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        const double v = static_cast<double>(y) / height;
        const double sin2v = std::sin(2.0 * v), cos2v = std::cos(2.0 * v);
        const double sin4v = std::sin(4.0 * v), cos4v = std::cos(4.0 * v);
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const int r = static_cast<int>(128 + 100 * (sin6u[x] * cos2v + cos6u[x] * sin2v)) + noise();
            const int g = static_cast<int>(128 + 90 * (cos4v * cos3u[x] + sin4v * sin3u[x])) + noise();
            const int b = static_cast<int>(255 * u * v) + noise();
            row[3 * x] = clamp(r);
            row[3 * x + 1] = clamp(g);
            row[3 * x + 2] = clamp(b);
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
}

void WriteProgressive(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    FILE* out = std::fopen(to.c_str(), "wb");
    if (in == nullptr || out == nullptr) {
        std::perror(to.c_str());
        std::exit(1);
    }
    jpeg_decompress_struct source {};
    jpeg_compress_struct target {};
    jpeg_error_mgr errors {};
    source.err = jpeg_std_error(&errors);
    target.err = source.err;
    errors.error_exit = ExitOnJpegError;
    jpeg_create_decompress(&source);
    jpeg_create_compress(&target);
    jpeg_stdio_src(&source, in);
    jpeg_read_header(&source, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
    jpeg_copy_critical_parameters(&source, &target);
    jpeg_simple_progression(&target);
    jpeg_stdio_dest(&target, out);
    jpeg_write_coefficients(&target, coefficients);
    jpeg_finish_compress(&target);
    jpeg_destroy_compress(&target);
    jpeg_finish_decompress(&source);
    jpeg_destroy_decompress(&source);
    std::fclose(in);
    std::fclose(out);
}

} // namespace bench
