/*
 * Decodes a JPEG held in memory batch by batch with libjpeg, writing straight into rows the caller
 * supplies. Start() accepts or refuses the picture and must return true before its size is asked
 * or rows are read; ReadRows() then moves down the picture and Finish() checks its end. Once
 * either of those two has failed, the reader stays failed and keeps its message.
 */
#include "JpegBandReader.h"

#include "ExifOrientation.h"
#include "JpegCompleteness.h"
#include "JpegErrors.h"
#include "PictureFile.h"

#include <algorithm>

namespace platform {

namespace {

bool StartsAsJpeg(const unsigned char* data, std::size_t size) {
    return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

} // namespace

struct JpegBandReader::State {
    jpeg_decompress_struct Info {};
    JpegErrorManager Errors {};
    const unsigned char* Data = nullptr;
    std::size_t Size = 0;
    bool Created = false;
    bool Failed = false;
    std::string Message;
};

JpegBandReader::JpegBandReader(const unsigned char* data, std::size_t size)
    : state_(std::make_unique<State>()) {
    state_->Data = data;
    state_->Size = size;
}

JpegBandReader::~JpegBandReader() {
    // Created is set only after jpeg_create_decompress returns, so a reader refused earlier or
    // never started has nothing to release.
    if (state_->Created)
        jpeg_destroy_decompress(&state_->Info);
}

bool JpegBandReader::Start() {
    State& s = *state_;
    // Rows come out in stored order and are not turned here, so a picture whose orientation is not
    // 1 is refused.
    if (!StartsAsJpeg(s.Data, s.Size) || JpegExifOrientation(s.Data, s.Size) != 1)
        return false;
    UseJpegErrorManager(s.Info, s.Errors);
    // libjpeg errors land here by longjmp. A jump point dies with the function that set it, so
    // ReadRows() and Finish() each set their own.
    if (setjmp(s.Errors.Jump) != 0)
        return false;
    jpeg_create_decompress(&s.Info);
    s.Created = true;
    // libjpeg reads from this memory without copying it, so the data must stay valid until
    // decoding ends.
    jpeg_mem_src(&s.Info, s.Data, static_cast<unsigned long>(s.Size));
    jpeg_read_header(&s.Info, TRUE);
    const J_COLOR_SPACE space = s.Info.jpeg_color_space;
    if (space != JCS_YCbCr && space != JCS_RGB && space != JCS_GRAYSCALE)
        return false;
    if (!PictureWithinLimits(s.Info.image_width, s.Info.image_height) || !JpegIsComplete(s.Data, s.Size))
        return false;
    // Four bytes per pixel match the caller's uint32_t rows, each of which must hold Width()
    // entries.
    s.Info.out_color_space = JCS_EXT_RGBX;
    // A progressive picture is decoded whole here, before the first row; damage found there
    // is the loader's to judge.
    jpeg_start_decompress(&s.Info);
    return !s.Errors.EndedEarly;
}

int JpegBandReader::Width() const {
    return static_cast<int>(state_->Info.output_width);
}

int JpegBandReader::Height() const {
    return static_cast<int>(state_->Info.output_height);
}

int JpegBandReader::RowsRead() const {
    return static_cast<int>(state_->Info.output_scanline);
}

int JpegBandReader::ReadRows(std::uint32_t* const* rows, int count) {
    State& s = *state_;
    if (s.Failed)
        return -1;
    if (setjmp(s.Errors.Jump) != 0) {
        s.Failed = true;
        s.Message = std::string("The JPEG file is damaged: ") + s.Errors.Text + ".";
        return -1;
    }
    int done = 0;
    while (done < count && s.Info.output_scanline < s.Info.output_height) {
        JSAMPROW out[16];
        // libjpeg may return fewer rows than asked, so done advances by what it reports. With 3
        // rows left, a count of 10 gives 3, and the next call gives 0.
        const int batch = std::min(count - done, 16);
        for (int i = 0; i < batch; ++i)
            out[i] = reinterpret_cast<JSAMPROW>(rows[done + i]);
        done += static_cast<int>(jpeg_read_scanlines(&s.Info, out, static_cast<JDIMENSION>(batch)));
        if (s.Errors.EndedEarly) {
            s.Failed = true;
            s.Message = std::string("The JPEG file is damaged: ") + s.Errors.Text + ".";
            return -1;
        }
    }
    return done;
}

bool JpegBandReader::Finish() {
    State& s = *state_;
    if (s.Failed)
        return false;
    // Finishing before every row has been read is an error to libjpeg, so it is reported as damage
    // too.
    if (setjmp(s.Errors.Jump) == 0)
        jpeg_finish_decompress(&s.Info);
    else
        s.Errors.EndedEarly = true;
    if (s.Errors.EndedEarly) {
        s.Failed = true;
        s.Message = std::string("The JPEG file is damaged: ") + s.Errors.Text + ".";
        return false;
    }
    return true;
}

const std::string& JpegBandReader::Message() const {
    return state_->Message;
}

} // namespace platform
