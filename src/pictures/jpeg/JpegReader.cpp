// JPEG files: colour, grey and CMYK pictures decoded by libjpeg as they are read in order,
// rows handed on as they come; headers libjpeg cannot read, and colour spaces it is not asked
// to convert, through Qt's reader (JpegQtFallback.h), from the file held whole. Turned upright
// by their EXIF orientation after decoding.
//
// The verdict on a damaged file is the marker structure's first: a file that does not reach
// its end-of-image marker ends early, whatever else libjpeg met on the way; a failure is
// therefore followed by reading the file on to its end.
#include "Decoder.h"
#include "ExifOrientation.h"
#include "JpegCompleteness.h"
#include "JpegDecoder.h"
#include "JpegQtFallback.h"
#include "Kinds.h"
#include "Messages.h"
#include "pictures/Source.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pictures {

namespace {

class JpegPictureDecoder final : public Decoder {
public:
    JpegPictureDecoder(Source& source, Color background)
        : source_(source)
        , background_(background)
        , jpeg_(source) { }

    bool ReadHeader(PictureHeader& header) override {
        // The orientation comes from the head, or where the head does not reach the first frame,
        // from the EXIF blocks libjpeg passes on its way there.
        bool decided = false;
        const int headOrientation = JpegExifOrientation(source_.Head(), source_.HeadSize(), &decided);
        decided = decided || source_.HeadSize() == source_.Size();
        if (!decided)
            jpeg_.KeepExifBlocks();
        if (!jpeg_.ReadHeader()) {
            // Headers libjpeg cannot read go to Qt's reader, which gives its own verdict.
            if (!StartFallback())
                return false;
            const QSize size = fallback_->Size();
            header.Width = size.isValid() ? size.width() : 0;
            header.Height = size.isValid() ? size.height() : 0;
            header.Orientation = fallback_->ExifOrientation();
            if (header.Width <= 0 || header.Height <= 0) {
                if (!fallback_->Decode(message_))
                    return false;
                header.Width = fallback_->DecodedSize().width();
                header.Height = fallback_->DecodedSize().height();
                decodedByQt_ = true;
            }
            header.DecoderBytes
                = 4 * static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.Height);
            header_ = header;
            return true;
        }
        header.Width = jpeg_.Width();
        header.Height = jpeg_.Height();
        header.Orientation = decided ? headOrientation : jpeg_.ExifOrientation();
        header.DecoderBytes = jpeg_.WholePictureBytes();
        if (jpeg_.Handles())
            header.Colour = jpeg_.Colour();
        else // Qt's image beside the surface
            header.DecoderBytes
                += 4 * static_cast<std::uint64_t>(header.Width) * static_cast<std::uint64_t>(header.Height);
        header.Streams = jpeg_.Handles();
        header_ = header;
        return true;
    }

    void GatherInto(Surface&) override { jpeg_.StoreRowsPastTheCache(true); }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        if (!started_ && !Start())
            return Fail();
        if (fallback_) {
            const int n = std::min(count, header_.Height - next_);
            for (int i = 0; i < n; ++i)
                fallback_->CopyRow(next_ + i, rows[i], background_);
            next_ += n;
            return n;
        }
        const int got = jpeg_.ReadRows(rows, count);
        if (got < 0)
            return Fail();
        next_ += got;
        return got;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override {
        if (failed_)
            return false;
        if (fallback_ || jpeg_.FinishRows())
            return true;
        Fail();
        return false;
    }

    const std::string& Message() const override { return message_; }

private:
    // The file held whole, its completeness judged, for Qt's reader; false with message when it
    // ends early.
    bool StartFallback() {
        const unsigned char* data = source_.Bytes();
        std::size_t size = static_cast<std::size_t>(source_.Size());
        if (data == nullptr) {
            if (!source_.ReadWhole(whole_)) {
                message_ = source_.Message();
                return false;
            }
            data = whole_.data();
            size = whole_.size();
        }
        if (!JpegIsComplete(data, size)) {
            message_ = EndsEarlyMessage(PictureKind::Jpeg);
            return false;
        }
        fallback_.emplace(data, size);
        return true;
    }

    bool Start() {
        started_ = true;
        if (!fallback_ && jpeg_.Handles())
            // A picture in several scans is decoded whole here, before the first row.
            return jpeg_.StartRows();
        if (!fallback_ && !StartFallback())
            return false;
        if (!decodedByQt_ && !fallback_->Decode(message_))
            return false;
        const QSize decoded = fallback_->DecodedSize();
        if (decoded.width() != header_.Width || decoded.height() != header_.Height) {
            message_ = DamagedMessage(
                PictureKind::Jpeg, "its picture does not decode at the size its header gives");
            return false;
        }
        return true;
    }

    // A failure's message: the structure's verdict first, then libjpeg's.
    int Fail() {
        if (!failed_) {
            failed_ = true;
            if (!fallback_ && message_.empty())
                message_ = jpeg_.StreamIsComplete() ? JpegDamageMessage(jpeg_.Message())
                                                    : EndsEarlyMessage(PictureKind::Jpeg);
        }
        return -1;
    }

    Source& source_;
    const Color background_;
    JpegDecoder jpeg_;
    PictureHeader header_;
    std::vector<unsigned char> whole_; // a file's bytes, for Qt's reader
    std::optional<JpegQtFallback> fallback_;
    bool decodedByQt_ = false;
    bool started_ = false;
    bool failed_ = false;
    int next_ = 0;
    std::string message_;
};

class JpegKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { true, false, false }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<JpegPictureDecoder>(source, background);
    }
};

} // namespace

const KindReader& JpegKind() {
    static const JpegKindReader kind;
    return kind;
}

} // namespace pictures
