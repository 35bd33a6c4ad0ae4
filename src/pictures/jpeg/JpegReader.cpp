// JPEG files: colour, grey and CMYK pictures decoded by libjpeg straight into the surface (or a
// band of rows at a time from a stream); headers libjpeg cannot read, and colour spaces it is
// not asked to convert, through Qt's reader. Turned upright by their EXIF orientation after
// decoding.
#include "ExifOrientation.h"
#include "JpegCompleteness.h"
#include "JpegDecoder.h"
#include "JpegQtFallback.h"
#include "KindReader.h"
#include "pictures/Source.h"

namespace pictures {

namespace {

bool ReadJpeg(const unsigned char* data, std::size_t size, PictureHeader& header, std::string&) {
    header.Kind = PictureKind::Jpeg;
    JpegDecoder decoder(data, size);
    if (!decoder.ReadHeader()) {
        // Headers libjpeg cannot read go to Qt's reader, which gives its own verdict.
        const QSize claimed = QtPictureSize(data, size, PictureKind::Jpeg);
        header.Width = claimed.isValid() ? claimed.width() : 0;
        header.Height = claimed.isValid() ? claimed.height() : 0;
        header.DecoderBytes
            = 4 * static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.Height);
        header.Orientation = JpegExifOrientation(data, size);
        return true;
    }
    header.Width = decoder.Width();
    header.Height = decoder.Height();
    header.Orientation = JpegExifOrientation(data, size);
    header.DecoderBytes = decoder.WholePictureBytes();
    if (!decoder.Handles()) // Qt's image beside the surface
        header.DecoderBytes
            += 4 * static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.Height);
    header.Streams = decoder.Handles() && header.Orientation == 1;
    return true;
}

bool DecodeJpeg(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    if (!JpegIsComplete(data, size)) {
        message = "The JPEG file is incomplete or damaged: its data ends early.";
        return false;
    }
    JpegDecoder decoder(data, size);
    if (!decoder.ReadHeader() || !decoder.Handles())
        return DecodeWithQt(data, size, PictureKind::Jpeg, background, surface, message);
    if (!decoder.Decode(surface)) {
        message = JpegDamageMessage(decoder.Message());
        return false;
    }
    return true;
}

class JpegBands final : public BandReader {
public:
    explicit JpegBands(PictureStream& stream)
        : decoder_(stream) { }

    bool Start() { return decoder_.ReadHeader() && decoder_.Handles() && decoder_.StartRows(); }

    int Width() const override { return decoder_.Width(); }
    int Height() const override { return decoder_.Height(); }
    int RowsRead() const override { return decoder_.RowsRead(); }
    int ReadRows(std::uint32_t* const* rows, int count) override {
        const int read = decoder_.ReadRows(rows, count);
        if (read < 0)
            Failed();
        return read;
    }
    bool Finish() override {
        if (decoder_.FinishRows())
            return true;
        Failed();
        return false;
    }
    const std::string& Message() const override { return message_; }

private:
    void Failed() {
        if (message_.empty())
            message_ = decoder_.EndedEarly() ? "The JPEG file is incomplete or damaged: its data ends early."
                                             : JpegDamageMessage(decoder_.Message());
    }

    JpegDecoder decoder_;
    std::string message_;
};

std::unique_ptr<BandReader> StartJpegBands(PictureStream& stream, const PictureHeader& header, Color) {
    // The orientation is read from the head; it must be known to be upright, as it is when the
    // head reaches the first frame (or is the whole file).
    bool decided = false;
    const int orientation = JpegExifOrientation(stream.Head(), stream.HeadSize(), &decided);
    if (!header.Streams || orientation != 1 || (!decided && stream.HeadSize() < stream.Size()))
        return nullptr;
    auto bands = std::make_unique<JpegBands>(stream);
    // A picture in several scans is decoded whole here, before the first row.
    if (!bands->Start())
        return nullptr;
    return bands;
}

} // namespace

const PictureReader JpegReader { ReadJpeg, DecodeJpeg, StartJpegBands, nullptr, nullptr };

} // namespace pictures
