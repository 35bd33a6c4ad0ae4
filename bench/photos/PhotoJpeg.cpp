/*
 * Builds the benchmark JPEGs in two stages. PhotoRows feeds a baseline compressor row by row, and
 * a transcoder then rewrites the closed file as progressive without going back to pixels. A file
 * that won't open or a libjpeg error exits with status 1, so neither writer returns a status.
 */
#include "PhotoJpeg.h"

#include "PhotoRows.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace bench {

// libjpeg requires that error_exit does not return, since the code that calls it cannot carry on.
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
    // The defaults depend on in_color_space, so that is set first; for RGB they choose YCbCr with
    // chroma halved both ways.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);

    PhotoRows photo(width, height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which keeps the loop in step with photo's own
    // row counter.
    while (info.next_scanline < info.image_height) {
        photo.Next(row.data());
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
    // These arrays belong to source, and target reads them as late as jpeg_finish_compress, so
    // source is finished only after target.
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
    jpeg_copy_critical_parameters(&source, &target);
    // Must follow the parameter copy, which resets the scan script and sets the component count
    // the script is built from.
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
