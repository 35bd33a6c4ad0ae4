// libheif decoding HEIF and AVIF files alone with its own decoders, in a process of its own: the
// reference bench_app_formats times the window's HEIC and AVIF opens against. In the window's
// process the program's own decoders, once registered with libheif, would decode the reference
// too.
//
//   bench_heif_alone
//
// Reads lines "PATH" or "PATH DECODER_ID" on standard input; for each, decodes the file's
// primary image to interleaved R, G, B on as many threads as there are cores, with the
// decoder libheif chooses or the one named (libde265, dav1d, aom), and answers "ok" or
// "failed: REASON" on a line of standard output.
#include <libheif/heif.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string Decode(const std::string& path, const std::string& decoder) {
    std::ifstream in(path, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    heif_context* context = heif_context_alloc();
    heif_context_set_max_decoding_threads(
        context, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    heif_error error = heif_context_read_from_memory_without_copy(context, data.data(), data.size(), nullptr);
    heif_image_handle* handle = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(context, &handle);
    heif_image* image = nullptr;
    if (error.code == heif_error_Ok) {
        heif_decoding_options* options = heif_decoding_options_alloc();
        options->decoder_id = decoder.empty() ? nullptr : decoder.c_str();
        error = heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, options);
        heif_decoding_options_free(options);
    }
    const std::string answer = error.code == heif_error_Ok ? "ok" : std::string("failed: ") + error.message;
    if (image != nullptr)
        heif_image_release(image);
    if (handle != nullptr)
        heif_image_handle_release(handle);
    heif_context_free(context);
    return answer;
}

} // namespace

int main() {
    for (std::string line; std::getline(std::cin, line);) {
        const std::size_t space = line.find(' ');
        std::cout << Decode(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1))
                  << std::endl;
    }
    return 0;
}
