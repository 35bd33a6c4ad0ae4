#include "JpegDecoder.h"

#include "CmykConversion.h"
#include "ExifOrientation.h"
#include "JpegCompleteness.h"
#include "JpegErrors.h"
#include "pictures/Source.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// The fourth byte of each pixel libjpeg gave in place, which it set to 0xFF, cleared.
void ClearFillers(std::uint32_t* row, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        row[i] &= 0x00FFFFFFu;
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
    Source* Stream = nullptr;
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
    std::unique_ptr<StreamSource> Input; // when reading from a source in order
    std::vector<std::uint32_t> Band; // far rows on their way
    bool Created = false;
    bool HeaderRead = false;
    bool RowsFailed = false;
    bool KeepExif = false;
    std::string Message;
};

JpegDecoder::JpegDecoder(Source& stream)
    : state_(std::make_unique<State>()) {
    state_->Input = std::make_unique<StreamSource>();
    StreamSource& source = *state_->Input;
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

void JpegDecoder::KeepExifBlocks() {
    state_->KeepExif = true;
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
    s.Info.src = &s.Input->Base;
    if (s.KeepExif)
        jpeg_save_markers(&s.Info, JPEG_APP0 + 1, 0xFFFF);
    // The ICC profile's chunks; a file without APP2 segments costs nothing.
    jpeg_save_markers(&s.Info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&s.Info, TRUE);
    s.HeaderRead = true;
    ReadColour();
    return true;
}

void JpegDecoder::ReadColour() {
    State& s = *state_;
    JOCTET* data = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&s.Info, &data, &length) && data != nullptr) {
        colour_.Icc = std::make_shared<const std::vector<unsigned char>>(data, data + length);
        std::free(data);
    }
    if (s.Info.jpeg_color_space == JCS_GRAYSCALE)
        colour_.Samples = StoredSamples::Grey;
    else if (IsCmyk() && colour_.Icc != nullptr && IccColourSpace(*colour_.Icc) == IccCmykSpace)
        colour_.Samples = StoredSamples::AdobeCmyk;
}

const ColourDescription& JpegDecoder::Colour() const {
    return colour_;
}

int JpegDecoder::ExifOrientation() const {
    for (jpeg_saved_marker_ptr marker = state_->Info.marker_list; marker != nullptr; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= 6
            && std::memcmp(marker->data, "Exif\0\0", 6) == 0)
            return ExifTiffOrientation(marker->data + 6, marker->data_length - 6);
    return 1;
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
    const bool cmyk = IsCmyk();
    const std::size_t width = static_cast<std::size_t>(Width());
    constexpr int Batch = 16;
    // Far rows: libjpeg writes a few rows at a time into a band that stays in the cache, as
    // when it decodes for nothing but a display; from there they are stored once.
    if (far_ && s.Band.empty())
        s.Band.resize(width * Batch);
    if (setjmp(s.Errors.Jump) != 0) {
        s.Message = s.Errors.Text;
        s.RowsFailed = true;
        return -1;
    }
    int done = 0;
    while (done < count && s.Info.output_scanline < s.Info.output_height) {
        JSAMPROW out[Batch];
        const int batch = std::min(count - done, Batch);
        for (int i = 0; i < batch; ++i)
            out[i] = reinterpret_cast<JSAMPROW>(
                far_ ? s.Band.data() + static_cast<std::size_t>(i) * width : rows[done + i]);
        const int got = static_cast<int>(jpeg_read_scanlines(&s.Info, out, static_cast<JDIMENSION>(batch)));
        for (int i = 0; i < got; ++i) {
            auto* in = reinterpret_cast<const std::uint32_t*>(out[i]);
            if (cmyk && colour_.Samples == StoredSamples::AdobeCmyk) {
                if (far_)
                    std::memcpy(rows[done + i], in, width * sizeof(std::uint32_t));
            } else if (cmyk)
                StoreCmykRow(in, rows[done + i], width);
            else if (far_)
                StoreRow(in, rows[done + i], width);
            else
                ClearFillers(rows[done + i], width);
        }
        done += got;
        if (s.Errors.EndedEarly) {
            s.Message = s.Errors.Text;
            s.RowsFailed = true;
            FinishStores();
            return -1;
        }
    }
    if (far_)
        FinishStores();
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
    return StreamComplete();
}

bool JpegDecoder::StreamComplete() {
    State& s = *state_;
    // libjpeg stops at the end-of-image marker; the walk may need what follows to decide.
    if (StreamIsComplete())
        return true;
    s.Message = "its data ends early";
    s.Errors.EndedEarly = true;
    s.RowsFailed = true;
    return false;
}

bool JpegDecoder::StreamIsComplete() {
    StreamSource& source = *state_->Input;
    // The bytes libjpeg has not taken yet were fed to the walk when they were read.
    while (!source.Walk.Decided()) {
        const std::ptrdiff_t got = source.Stream->Read(source.Buffer, sizeof source.Buffer);
        if (got <= 0) {
            source.ReadFailed = source.ReadFailed || got < 0;
            break;
        }
        source.Walk.Feed(source.Buffer, static_cast<std::size_t>(got));
    }
    return source.Walk.Complete() && !source.ReadFailed;
}

const std::string& JpegDecoder::Message() const {
    return state_->Message;
}

bool JpegDecoder::EndedEarly() const {
    return state_->Errors.EndedEarly;
}

} // namespace pictures
