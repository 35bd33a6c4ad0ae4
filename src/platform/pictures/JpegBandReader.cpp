/*
 * Puts a JPEG through JpegDecoder in bands of rows, after Start has turned away the files it does
 * not take. Calls run in order: Start, ReadRows until it gives 0, then Finish. They share one
 * State, whose Message keeps the first damage met.
 */
#include "JpegBandReader.h"

#include "ExifOrientation.h"
#include "JpegCompleteness.h"
#include "JpegDecoder.h"
#include "PictureFile.h"

namespace platform {

struct JpegBandReader::State {
    State(const unsigned char* data, std::size_t size)
        : Data(data)
        , Size(size)
        , Decoder(data, size) { }

    const unsigned char* Data;
    std::size_t Size;
    JpegDecoder Decoder;
    std::string Message;
};

JpegBandReader::JpegBandReader(const unsigned char* data, std::size_t size)
    : state_(std::make_unique<State>(data, size)) { }

// Defined here because the unique_ptr needs the complete State to delete it.
JpegBandReader::~JpegBandReader() = default;

bool JpegBandReader::Start() {
    State& s = *state_;
    if (!StartsAsJpeg(s.Data, s.Size) || JpegExifOrientation(s.Data, s.Size) != 1)
        return false;
    // Handles and the size below rest on the header, so it is read first.
    if (!s.Decoder.ReadHeader() || !s.Decoder.Handles())
        return false;
    if (!PictureWithinLimits(s.Decoder.Width(), s.Decoder.Height()) || !JpegIsComplete(s.Data, s.Size))
        return false;
    // A picture in several scans is decoded whole here, before the first row; damage found
    // there is the loader's to judge.
    return s.Decoder.StartRows();
}

int JpegBandReader::Width() const {
    return state_->Decoder.Width();
}

int JpegBandReader::Height() const {
    return state_->Decoder.Height();
}

int JpegBandReader::RowsRead() const {
    return state_->Decoder.RowsRead();
}

int JpegBandReader::ReadRows(std::uint32_t* const* rows, int count) {
    State& s = *state_;
    const int read = s.Decoder.ReadRows(rows, count);
    // After a failure the decoder gives -1 on each further call; the first message stays.
    if (read < 0 && s.Message.empty())
        s.Message = JpegDamageMessage(s.Decoder.Message());
    return read;
}

bool JpegBandReader::Finish() {
    State& s = *state_;
    // This also fails when an earlier ReadRows did.
    if (s.Decoder.FinishRows())
        return true;
    if (s.Message.empty())
        s.Message = JpegDamageMessage(s.Decoder.Message());
    return false;
}

const std::string& JpegBandReader::Message() const {
    return state_->Message;
}

} // namespace platform
