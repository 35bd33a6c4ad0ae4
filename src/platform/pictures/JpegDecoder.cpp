#include "JpegDecoder.h"

#include "BackgroundPrefault.h"
#include "JpegErrors.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// Stores a row as libjpeg gives it (R, G, B, 0xFF) as the surface's words (the fourth byte
// cleared), where possible with stores that bypass the cache: the surface is far bigger than the
// cache, and its memory is then written without first being fetched.
void StoreRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i)
        out[i] = in[i] & 0x00FFFFFFu;
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= count; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i),
            _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), colour));
#endif
    for (; i < count; ++i)
        out[i] = in[i] & 0x00FFFFFFu;
}

// Makes the stores that bypass the cache visible to everything that reads the surface next.
void FinishStores() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

bool StartsAsJpeg(const unsigned char* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

std::string JpegDamageMessage(const std::string& reason) {
    return "The JPEG file is damaged: " + reason + ".";
}

struct JpegDecoder::State {
    jpeg_decompress_struct Info {};
    JpegErrorManager Errors {};
    const unsigned char* Data = nullptr;
    std::size_t Size = 0;
    bool Created = false;
    bool HeaderRead = false;
    bool RowsFailed = false;
    std::string Message;
};

JpegDecoder::JpegDecoder(const unsigned char* data, std::size_t size)
    : state_(std::make_unique<State>()) {
    state_->Data = data;
    state_->Size = size;
}

JpegDecoder::~JpegDecoder() {
    if (state_->Created)
        jpeg_destroy_decompress(&state_->Info);
}

bool JpegDecoder::ReadHeader() {
    State& s = *state_;
    UseJpegErrorManager(s.Info, s.Errors);
    if (setjmp(s.Errors.Jump) != 0) {
        s.Message = s.Errors.Text;
        return false;
    }
    jpeg_create_decompress(&s.Info);
    s.Created = true;
    jpeg_mem_src(&s.Info, s.Data, static_cast<unsigned long>(s.Size));
    jpeg_read_header(&s.Info, TRUE);
    s.HeaderRead = true;
    return true;
}

int JpegDecoder::Width() const {
    return static_cast<int>(state_->Info.image_width);
}

int JpegDecoder::Height() const {
    return static_cast<int>(state_->Info.image_height);
}

bool JpegDecoder::Handles() const {
    const J_COLOR_SPACE space = state_->Info.jpeg_color_space;
    return state_->HeaderRead && (space == JCS_YCbCr || space == JCS_RGB || space == JCS_GRAYSCALE);
}

std::uint64_t JpegDecoder::WholePictureBytes() const {
    const jpeg_decompress_struct& info = state_->Info;
    // libjpeg keeps every coefficient when the first scan does not hold the whole picture.
    if (!state_->HeaderRead || (!info.progressive_mode && info.comps_in_scan >= info.num_components))
        return 0;
    // Whole MCUs of blocks, as libjpeg allocates them.
    auto roundUp = [](std::uint64_t n, std::uint64_t to) { return (n + to - 1) / to * to; };
    std::uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += roundUp(component.width_in_blocks, static_cast<std::uint64_t>(component.h_samp_factor))
            * roundUp(component.height_in_blocks, static_cast<std::uint64_t>(component.v_samp_factor))
            * sizeof(JBLOCK);
    }
    return bytes;
}

bool JpegDecoder::Decode(Surface& surface) {
    State& s = *state_;
    if (!Handles()) {
        s.Message = "this kind of JPEG is not decoded here";
        return false;
    }
    // Every row is decoded into, or the surface is emptied: nothing is filled first.
    surface.ResizeUnfilled(Width(), Height());
    bool decoded = false;
    {
        // The fresh pages are made ready beside the decoding; the helper is done before the
        // surface can be let go.
        const BackgroundPrefault prefault(surface.Bits(),
            static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()) * sizeof(std::uint32_t));
        decoded = DecodeRows(surface.Bits());
    }
    if (!decoded)
        surface.Resize(0, 0);
    return decoded;
}

bool JpegDecoder::DecodeRows(std::uint32_t* pixels) {
    State& s = *state_;
    // R, G, B and a fourth byte per pixel: the surface's 0x00BBGGRR as a little-endian word
    // once the fourth byte, which libjpeg sets to 0xFF, is cleared.
    s.Info.out_color_space = JCS_EXT_RGBX;
    const std::size_t width = static_cast<std::size_t>(Width());
    // libjpeg writes a few rows at a time into a band that stays in the cache, as when it
    // decodes for nothing but a display; from there they are stored once into the surface.
    constexpr int Batch = 8;
    std::vector<std::uint32_t> band(width * Batch);
    JSAMPROW rows[Batch];
    for (int i = 0; i < Batch; ++i)
        rows[i] = reinterpret_cast<JSAMPROW>(band.data() + static_cast<std::size_t>(i) * width);
    if (setjmp(s.Errors.Jump) != 0) {
        s.Message = s.Errors.Text;
        return false;
    }
    jpeg_start_decompress(&s.Info);
    while (s.Info.output_scanline < s.Info.output_height && !s.Errors.EndedEarly) {
        const std::size_t first = s.Info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(Batch, s.Info.output_height - s.Info.output_scanline);
        const JDIMENSION got = jpeg_read_scanlines(&s.Info, rows, count);
        for (JDIMENSION i = 0; i < got; ++i)
            StoreRow(band.data() + i * width, pixels + (first + i) * width, width);
    }
    FinishStores();
    if (!s.Errors.EndedEarly)
        jpeg_finish_decompress(&s.Info);
    if (s.Errors.EndedEarly) {
        s.Message = s.Errors.Text;
        return false;
    }
    return true;
}

bool JpegDecoder::StartRows() {
    State& s = *state_;
    if (!Handles()) {
        s.Message = "this kind of JPEG is not decoded here";
        s.RowsFailed = true;
        return false;
    }
    s.Info.out_color_space = JCS_EXT_RGBX;
    if (setjmp(s.Errors.Jump) != 0) {
        s.Message = s.Errors.Text;
        s.RowsFailed = true;
        return false;
    }
    jpeg_start_decompress(&s.Info);
    if (s.Errors.EndedEarly) {
        s.Message = s.Errors.Text;
        s.RowsFailed = true;
        return false;
    }
    return true;
}

int JpegDecoder::ReadRows(std::uint32_t* const* rows, int count) {
    State& s = *state_;
    if (s.RowsFailed)
        return -1;
    if (setjmp(s.Errors.Jump) != 0) {
        s.Message = s.Errors.Text;
        s.RowsFailed = true;
        return -1;
    }
    int done = 0;
    while (done < count && s.Info.output_scanline < s.Info.output_height) {
        constexpr int Batch = 16;
        JSAMPROW out[Batch];
        const int batch = std::min(count - done, Batch);
        for (int i = 0; i < batch; ++i)
            out[i] = reinterpret_cast<JSAMPROW>(rows[done + i]);
        done += static_cast<int>(jpeg_read_scanlines(&s.Info, out, static_cast<JDIMENSION>(batch)));
        if (s.Errors.EndedEarly) {
            s.Message = s.Errors.Text;
            s.RowsFailed = true;
            return -1;
        }
    }
    return done;
}

int JpegDecoder::RowsRead() const {
    return static_cast<int>(state_->Info.output_scanline);
}

bool JpegDecoder::FinishRows() {
    State& s = *state_;
    if (s.RowsFailed)
        return false;
    if (setjmp(s.Errors.Jump) == 0)
        jpeg_finish_decompress(&s.Info);
    else
        s.Errors.EndedEarly = true;
    if (s.Errors.EndedEarly) {
        s.Message = s.Errors.Text;
        s.RowsFailed = true;
        return false;
    }
    return true;
}

const std::string& JpegDecoder::Message() const {
    return state_->Message;
}

} // namespace platform
