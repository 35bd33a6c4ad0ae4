// Decoders that libheif uses, in this process, in place of its own for HEVC (libde265) and AV1
// (libaom). libheif 1.15's own plugins start libde265 on a worker thread and hang forever when
// that thread cannot start, let dav1d print its complaints to the terminal and show damaged
// pictures with made-up content, strict_decoding or not. Its decoder_id option cannot choose
// its own libaom instead for a grid: the tiles go to the first decoder all the same. These
// decode in the calling thread (HEVC with workers of its own when asked, below), print
// nothing, and fail with a reason whenever the codec reports damage. Libheif115Test.cpp shows
// what each still mends. Internal to the picture code.
#pragma once

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

#include <cstdint>

namespace pictures {

// Registers both decoders with libheif, once per process; safe to call from any thread.
void UseOwnHeifDecoders();

// While one lives, the HEVC decoder gives the pictures that its thread decodes itself up to
// count worker threads of libde265's (as many as can be started; none when none can), for
// streams written to be decoded in parallel. The tiles of a grid are decoded on libheif's own
// threads, where none lives, and so each on one thread.
class HevcWorkerThreads {
public:
    explicit HevcWorkerThreads(int count);
    ~HevcWorkerThreads();
    HevcWorkerThreads(const HevcWorkerThreads&) = delete;
    HevcWorkerThreads& operator=(const HevcWorkerThreads&) = delete;

private:
    int previous_;
};

// The two decoders (defined in HevcDecoderPlugin.cpp and Av1DecoderPlugin.cpp).
const heif_decoder_plugin& HevcDecoderPlugin();
const heif_decoder_plugin& Av1DecoderPlugin();

// A decoder's failure as libheif takes it: reason must be a string that lives for ever.
heif_error PluginFailure(const char* reason, heif_suberror_code subcode = heif_suberror_Unspecified);

// One decoded plane: Width x Height samples, rows Stride bytes apart, each sample in 1 byte or
// in 2 (little-endian as the machine stores them), of which Bits are used.
struct CodecPlane {
    const std::uint8_t* Data = nullptr;
    int Stride = 0;
    int Width = 0;
    int Height = 0;
    int BytesPerSample = 1;
};

// The colour description a codec read from its stream, CICP-numbered.
struct CodecColour {
    int Primaries = 2; // unspecified
    int Transfer = 2;
    int Matrix = 2;
    bool FullRange = false;
};

// A new libheif image of the codec's planes (Y alone for grey, else Y, Cb, Cr at chroma), each
// sample of bits bits, described by colour, as libheif's own plugins make it.
heif_error NewPluginImage(int width, int height, heif_chroma chroma, int bits, const CodecPlane* planes,
    int planeCount, const CodecColour& colour, heif_image** out);

} // namespace pictures
