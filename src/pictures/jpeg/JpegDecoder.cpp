#include "JpegDecoder.h"

#include "BackgroundPrefault.h"
#include "CmykConversion.h"
#include "JpegCompleteness.h"
#include "JpegErrors.h"
#include "pictures/Source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// After jpeglib.h (through JpegErrors.h), which it needs.
#include <jerror.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictures {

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

// A row as libjpeg gives CMYK (C, M, Y, K bytes per pixel) as the surface's colours; in may be
// out itself, since each pixel is read before its word is written.
void StoreCmykRow(const std::uint32_t* in, std::uint32_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t cmyk = in[i];
        out[i] = RgbOfAdobeCmyk(static_cast<int>(cmyk & 0xFF), static_cast<int>((cmyk >> 8) & 0xFF),
            static_cast<int>((cmyk >> 16) & 0xFF), static_cast<int>(cmyk >> 24));
    }
}

// Makes the stores that bypass the cache visible to everything that reads the surface next.
void FinishStores() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

} // namespace

// libjpeg's source of bytes for a stream: a buffer refilled from the stream, every byte also
// going through the completeness walk. At the stream's end it ends the data as libjpeg's own
// memory source does, with a warning that the error manager takes for an early end.
struct StreamSource {
    jpeg_source_mgr Base {};
    PictureStream* Stream = nullptr;
    JpegCompletenessWalk Walk;
    bool ReadFailed = false;
    JOCTET Buffer[1 << 16] {};
};

void InitSource(j_decompress_ptr) { }

boolean FillInputBuffer(j_decompress_ptr info) {
    auto* source = reinterpret_cast<StreamSource*>(info->src);
    const std::ptrdiff_t got = source->Stream->Read(source->Buffer, sizeof source->Buffer);
    if (got <= 0) {
        if (got < 0)
            source->ReadFailed = true;
        static const JOCTET end[] = { 0xFF, JPEG_EOI };
        WARNMS(info, JWRN_JPEG_EOF);
        source->Base.next_input_byte = end;
        source->Base.bytes_in_buffer = sizeof end;
        return TRUE;
    }
    source->Walk.Feed(source->Buffer, static_cast<std::size_t>(got));
    source->Base.next_input_byte = source->Buffer;
    source->Base.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer)) {
        count -= static_cast<long>(source->bytes_in_buffer);
        source->fill_input_buffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) { }

std::string JpegDamageMessage(const std::string& reason) {
    return "The JPEG file is damaged: " + reason + ".";
}

struct JpegDecoder::State {
    jpeg_decompress_struct Info {};
    JpegErrorManager Errors {};
    const unsigned char* Data = nullptr;
    std::size_t Size = 0;
    std::unique_ptr<StreamSource> Source; // when reading from a stream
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

JpegDecoder::JpegDecoder(PictureStream& stream)
    : state_(std::make_unique<State>()) {
    state_->Source = std::make_unique<StreamSource>();
    StreamSource& source = *state_->Source;
    source.Base.init_source = InitSource;
    source.Base.fill_input_buffer = FillInputBuffer;
    source.Base.skip_input_data = SkipInputData;
    source.Base.resync_to_restart = jpeg_resync_to_restart;
    source.Base.term_source = TermSource;
    source.Base.next_input_byte = nullptr;
    source.Base.bytes_in_buffer = 0;
    source.Stream = &stream;
    source.ReadFailed = false;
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
    if (s.Source)
        s.Info.src = &s.Source->Base;
    else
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
    return state_->HeaderRead
        && (space == JCS_YCbCr || space == JCS_RGB || space == JCS_GRAYSCALE || IsCmyk());
}

bool JpegDecoder::IsCmyk() const {
    const J_COLOR_SPACE space = state_->Info.jpeg_color_space;
    return state_->HeaderRead && (space == JCS_CMYK || space == JCS_YCCK);
}

void JpegDecoder::ChooseOutput() {
    // CMYK comes out as libjpeg's four samples a pixel, converted row by row; the rest as
    // R, G, B and a fourth byte: the surface's 0x00BBGGRR as a little-endian word once the
    // fourth byte, which libjpeg sets to 0xFF, is cleared.
    state_->Info.out_color_space = IsCmyk() ? JCS_CMYK : JCS_EXT_RGBX;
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
        const platform::BackgroundPrefault prefault(surface.Bits(),
            static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height()) * sizeof(std::uint32_t));
        decoded = DecodeRows(surface.Bits());
    }
    if (!decoded)
        surface.Resize(0, 0);
    return decoded;
}

bool JpegDecoder::DecodeRows(std::uint32_t* pixels) {
    State& s = *state_;
    ChooseOutput();
    const bool cmyk = IsCmyk();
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
        for (JDIMENSION i = 0; i < got; ++i) {
            if (cmyk)
                StoreCmykRow(band.data() + i * width, pixels + (first + i) * width, width);
            else
                StoreRow(band.data() + i * width, pixels + (first + i) * width, width);
        }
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
    ChooseOutput();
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
    const bool cmyk = IsCmyk();
    const std::size_t width = static_cast<std::size_t>(Width());
    while (done < count && s.Info.output_scanline < s.Info.output_height) {
        constexpr int Batch = 16;
        JSAMPROW out[Batch];
        const int batch = std::min(count - done, Batch);
        for (int i = 0; i < batch; ++i)
            out[i] = reinterpret_cast<JSAMPROW>(rows[done + i]);
        const int got = static_cast<int>(jpeg_read_scanlines(&s.Info, out, static_cast<JDIMENSION>(batch)));
        if (cmyk)
            for (int i = 0; i < got; ++i)
                StoreCmykRow(rows[done + i], rows[done + i], width);
        done += got;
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
    return !s.Source || StreamComplete();
}

bool JpegDecoder::StreamComplete() {
    State& s = *state_;
    StreamSource& source = *s.Source;
    // libjpeg stops at the end-of-image marker; the walk may need what follows to decide.
    while (!source.Walk.Decided()) {
        const std::ptrdiff_t got = source.Stream->Read(source.Buffer, sizeof source.Buffer);
        if (got <= 0) {
            source.ReadFailed = source.ReadFailed || got < 0;
            break;
        }
        source.Walk.Feed(source.Buffer, static_cast<std::size_t>(got));
    }
    if (source.Walk.Complete() && !source.ReadFailed)
        return true;
    s.Message = "its data ends early";
    s.Errors.EndedEarly = true;
    s.RowsFailed = true;
    return false;
}

const std::string& JpegDecoder::Message() const {
    return state_->Message;
}

bool JpegDecoder::EndedEarly() const {
    return state_->Errors.EndedEarly;
}

} // namespace pictures
