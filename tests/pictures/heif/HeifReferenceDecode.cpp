// libheif's plain decode of a HEIF or AVIF file, with libheif's own decoders, in a process of
// its own so that the decoders the program registers cannot take part: the reference the HEIF
// reader's tests compare with, and the probe of what libheif's own decoders still do wrong.
//
//   heif_reference_decode [--decoder ID] [--strict] [--no-thread-room] IN OUT
//
// --decoder and --strict set libheif's decoding options decoder_id and strict_decoding;
// --no-thread-room leaves no room in the address space for another thread's stack, and ends
// the process by SIGALRM when the decode has not ended within a few seconds.
//
// OUT: "width height bits channels premultiplied\n", then the interleaved R, G, B(, A) samples
// as 16-bit values in the machine's order (8-bit samples for an 8-bit picture, the picture's
// own depth for a deeper one), the picture as a viewer shows it. A file libheif refuses exits
// with 1 and its reason on standard output: standard error is left to what the codecs print.
#include <libheif/heif.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The address space limited to what the process uses now and a little more: room for the
// decode's buffers, none for another thread's stack (8 MiB by default).
void LeaveNoRoomForAThread() {
    std::ifstream self("/proc/self/status");
    for (std::string line; std::getline(self, line);)
        if (line.rfind("VmSize:", 0) == 0) {
            const rlim_t room = (std::stoull(line.substr(7)) << 10) + (4 << 20);
            const struct rlimit limit { room, room };
            ::setrlimit(RLIMIT_AS, &limit);
        }
}

int Refused(const heif_error& error) {
    std::printf("%s\n", error.message);
    return 1;
}

using ContextPtr = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using HandlePtr = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using ImagePtr = std::unique_ptr<heif_image, decltype(&heif_image_release)>;
using OptionsPtr = std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)>;

} // namespace

int main(int argc, char** argv) {
    const char* decoder = nullptr;
    bool strict = false;
    bool noThreadRoom = false;
    int at = 1;
    for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        if (std::strcmp(argv[at], "--decoder") == 0 && at + 1 < argc)
            decoder = argv[++at];
        else if (std::strcmp(argv[at], "--strict") == 0)
            strict = true;
        else if (std::strcmp(argv[at], "--no-thread-room") == 0)
            noThreadRoom = true;
        else
            return 2;
    }
    if (argc - at != 2)
        return 2;
    std::ifstream in(argv[at], std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Everything is let go on every way out, so that a leak check finds nothing to print.
    const ContextPtr context(heif_context_alloc(), heif_context_free);
    heif_error error
        = heif_context_read_from_memory_without_copy(context.get(), file.data(), file.size(), nullptr);
    heif_image_handle* rawHandle = nullptr;
    if (error.code == heif_error_Ok)
        error = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    const HandlePtr handle(rawHandle, heif_image_handle_release);
    if (error.code != heif_error_Ok)
        return Refused(error);
    const int luma = heif_image_handle_get_luma_bits_per_pixel(handle.get());
    const int bits = luma > 8 ? luma : 8;
    const int channels = heif_image_handle_has_alpha_channel(handle.get()) ? 4 : 3;
    const heif_chroma chroma = bits == 8
        ? (channels == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB)
        : (channels == 4 ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE);
    const OptionsPtr options(heif_decoding_options_alloc(), heif_decoding_options_free);
    options->decoder_id = decoder;
    options->strict_decoding = strict ? 1 : 0;
    if (noThreadRoom) {
        LeaveNoRoomForAThread();
        ::alarm(2);
    }
    heif_image* rawImage = nullptr;
    error = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, chroma, options.get());
    const ImagePtr image(rawImage, heif_image_release);
    if (error.code != heif_error_Ok)
        return Refused(error);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    std::vector<std::uint16_t> samples;
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * channels; ++i)
            samples.push_back(bits == 8 ? plane[y * stride + i]
                                        : static_cast<std::uint16_t>(plane[y * stride + 2 * i]
                                            | (plane[y * stride + 2 * i + 1] << 8)));
    std::ofstream out(argv[at + 1], std::ios::binary);
    out << width << ' ' << height << ' '
        << heif_image_get_bits_per_pixel_range(image.get(), heif_channel_interleaved) << ' ' << channels
        << ' ' << heif_image_is_premultiplied_alpha(image.get()) << '\n';
    out.write(
        reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(2 * samples.size()));
    return out ? 0 : 1;
}
