// libjpeg-turbo's own encoder API rather than tjCompress2: it sets the Huffman-table choice
// per call (TurboJPEG 2.1 offers that only through a process-wide environment variable) and
// takes the picture row by row, so a large picture never needs a full-size buffer.
#include "JpegEncoder.h"

#include "WriteAll.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <unistd.h>

#include <jpeglib.h>

namespace quilmarrow {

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

int JpegSettingsFor(
    std::int32_t subsampling, std::int32_t quality, std::int32_t huffman, JpegSettings& settings) {
    if (subsampling == -1)
        subsampling = DefaultSubsampling;
    if (quality == -1)
        quality = DefaultQuality;
    if (subsampling < 0 || subsampling > 5 || quality < 1 || quality > 100 || huffman < -1 || huffman > 1)
        return QM_ERR_ARGUMENT;
    settings = { subsampling, quality, huffman == -1 ? DefaultOptimise : huffman == 1 };
    return QM_OK;
}

struct JpegEncoder::State {
    jpeg_compress_struct Info {};
    ErrorManager Errors {};
    FileDestination Destination {};
    bool Created = false;
    int Failure = QM_OK;
};

JpegEncoder::JpegEncoder()
    : state_(std::make_unique<State>()) { }

JpegEncoder::~JpegEncoder() {
    if (state_->Created)
        jpeg_destroy_compress(&state_->Info);
}

int JpegEncoder::WriteError() const {
    return state_->Destination.WriteErrno;
}

namespace {

// Runs work, which calls into libjpeg, with the jump point for libjpeg's errors set in this
// frame; a failure is kept, and every later call returns it. work must hold nothing with a
// destructor, since an error leaves it by longjmp.
template <class Work> int Guarded(JpegEncoder::State& s, const Work& work) {
    if (s.Failure != QM_OK)
        return s.Failure;
    if (setjmp(s.Errors.Jump) != 0)
        return s.Failure = s.Destination.WriteErrno != 0 ? QM_ERR_WRITE : QM_ERR_ENCODE;
    work();
    return QM_OK;
}

} // namespace

int JpegEncoder::Start(int fd, int width, int height, PixelOrder order, const JpegSettings& settings) {
    State& s = *state_;
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide)
        return s.Failure = QM_ERR_TOO_LARGE;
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
        s.Info.input_components = order == PixelOrder::Bgr ? 3 : 4;
        s.Info.in_color_space = order == PixelOrder::Bgr ? JCS_EXT_BGR : JCS_EXT_BGRX;
        jpeg_set_defaults(&s.Info);
        jpeg_set_quality(&s.Info, settings.Quality, TRUE);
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

int JpegEncoder::WriteRow(const unsigned char* row) {
    State& s = *state_;
    if (!s.Created)
        return QM_ERR_ENCODE;
    return Guarded(s, [&] {
        JSAMPROW rows[1] = { const_cast<JSAMPROW>(row) };
        jpeg_write_scanlines(&s.Info, rows, 1);
    });
}

int JpegEncoder::Finish() {
    State& s = *state_;
    if (!s.Created)
        return QM_ERR_ENCODE;
    return Guarded(s, [&] { jpeg_finish_compress(&s.Info); });
}

} // namespace quilmarrow
