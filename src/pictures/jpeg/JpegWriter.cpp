// libjpeg-turbo's own encoder API rather than tjCompress2: it sets the Huffman-table choice
// per call (TurboJPEG 2.1 offers that only through a process-wide environment variable) and
// takes the picture row by row, so a large picture never needs a full-size buffer.
#include "pictures/JpegWriter.h"

#include "WriteAll.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <unistd.h>

#include <jpeglib.h>

namespace pictures {

namespace {

constexpr int MaxSide = 65500; // the largest side libjpeg encodes

struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->Jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) { }

// Writes the compressed stream to a file descriptor through a fixed buffer.
struct FileDestination {
    jpeg_destination_mgr Base;
    int Fd;
    int WriteErrno;
    JOCTET Buffer[65536];
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    dest->Base.next_output_byte = dest->Buffer;
    dest->Base.free_in_buffer = sizeof dest->Buffer;
}

void FlushDestination(j_compress_ptr cinfo, std::size_t used) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    if (!platform::WriteAll(dest->Fd, dest->Buffer, used)) {
        dest->WriteErrno = errno != 0 ? errno : EIO;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    FlushDestination(cinfo, sizeof dest->Buffer);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    FlushDestination(cinfo, sizeof dest->Buffer - dest->Base.free_in_buffer);
}

// Sampling factors of the first (luminance) component for each subsampling number; the
// chroma components stay at 1 x 1.
struct Sampling {
    int H;
    int V;
};
constexpr Sampling LumaSampling[] = { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 1, 1 }, { 1, 2 }, { 4, 1 } };
constexpr int GreySubsampling = 3;

} // namespace

bool JpegSettingsFor(
    std::int32_t subsampling, std::int32_t quality, std::int32_t huffman, JpegSettings& settings) {
    if (subsampling == -1)
        subsampling = JpegDefaultSubsampling;
    if (quality == -1)
        quality = JpegDefaultQuality;
    if (subsampling < 0 || subsampling > 5 || quality < 1 || quality > 100 || huffman < -1 || huffman > 1)
        return false;
    settings = { subsampling, quality, huffman == -1 ? JpegDefaultOptimise : huffman == 1, DefaultDpi,
        DefaultDpi };
    return true;
}

struct JpegWriter::State {
    jpeg_compress_struct Info {};
    ErrorManager Errors {};
    FileDestination Destination {};
    bool Created = false;
    JpegResult Failure = JpegResult::Ok;
};

JpegWriter::JpegWriter()
    : state_(std::make_unique<State>()) { }

JpegWriter::~JpegWriter() {
    if (state_->Created)
        jpeg_destroy_compress(&state_->Info);
}

int JpegWriter::WriteError() const {
    return state_->Destination.WriteErrno;
}

namespace {

// Runs work, which calls into libjpeg, with the jump point for libjpeg's errors set in this
// frame; a failure is kept, and every later call returns it. work must hold nothing with a
// destructor, since an error leaves it by longjmp.
template <class Work> JpegResult Guarded(JpegWriter::State& s, const Work& work) {
    if (s.Failure != JpegResult::Ok)
        return s.Failure;
    if (setjmp(s.Errors.Jump) != 0)
        return s.Failure = s.Destination.WriteErrno != 0 ? JpegResult::Write : JpegResult::Encode;
    work();
    return JpegResult::Ok;
}

} // namespace

JpegResult JpegWriter::Start(
    int fd, int width, int height, JpegPixelOrder order, const JpegSettings& settings) {
    State& s = *state_;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return s.Failure = JpegResult::TooLarge;
    s.Info.err = jpeg_std_error(&s.Errors.Base);
    s.Errors.Base.error_exit = OnJpegError;
    s.Errors.Base.output_message = IgnoreJpegMessage;
    return Guarded(s, [&] {
        jpeg_create_compress(&s.Info);
        s.Created = true;

        s.Destination.Fd = fd;
        s.Destination.Base.init_destination = InitDestination;
        s.Destination.Base.empty_output_buffer = EmptyOutputBuffer;
        s.Destination.Base.term_destination = TermDestination;
        s.Info.dest = &s.Destination.Base;

        s.Info.image_width = static_cast<JDIMENSION>(width);
        s.Info.image_height = static_cast<JDIMENSION>(height);
        s.Info.input_components = order == JpegPixelOrder::Bgr ? 3 : 4;
        s.Info.in_color_space = order == JpegPixelOrder::Bgr ? JCS_EXT_BGR
            : order == JpegPixelOrder::Bgrx                  ? JCS_EXT_BGRX
                                                             : JCS_EXT_RGBX;
        jpeg_set_defaults(&s.Info);
        jpeg_set_quality(&s.Info, settings.Quality, TRUE);
        if (settings.DpiX > 0 && settings.DpiY > 0) {
            s.Info.density_unit = 1; // dots per inch
            s.Info.X_density = static_cast<UINT16>(settings.DpiX);
            s.Info.Y_density = static_cast<UINT16>(settings.DpiY);
        }
        s.Info.optimize_coding = settings.Optimise ? TRUE : FALSE;
        if (settings.Subsampling == GreySubsampling) {
            jpeg_set_colorspace(&s.Info, JCS_GRAYSCALE);
        } else {
            s.Info.comp_info[0].h_samp_factor = LumaSampling[settings.Subsampling].H;
            s.Info.comp_info[0].v_samp_factor = LumaSampling[settings.Subsampling].V;
            for (int c = 1; c < 3; ++c) {
                s.Info.comp_info[c].h_samp_factor = 1;
                s.Info.comp_info[c].v_samp_factor = 1;
            }
        }
        jpeg_start_compress(&s.Info, TRUE);
    });
}

JpegResult JpegWriter::WriteRow(const unsigned char* row) {
    State& s = *state_;
    if (!s.Created)
        return JpegResult::Encode;
    return Guarded(s, [&] {
        JSAMPROW rows[1] = { const_cast<JSAMPROW>(row) };
        jpeg_write_scanlines(&s.Info, rows, 1);
    });
}

JpegResult JpegWriter::Finish() {
    State& s = *state_;
    if (!s.Created)
        return JpegResult::Encode;
    return Guarded(s, [&] { jpeg_finish_compress(&s.Info); });
}

} // namespace pictures
