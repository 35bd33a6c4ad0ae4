// BMP files: a 14-byte file header, then a bitmap (DibHeader.h). The headers and the palette
// come from the source's head; uncompressed rows are read where they lie and converted straight
// into the caller's rows (DibBandRows.h); run-length codes are followed in order from the source
// into the whole picture. A bitmap that wraps a JPEG or PNG picture gives that picture, decoded
// by its kind's decoder (WrappedPicture.h); its own orientation data is not followed, since the
// bitmap's header gives the picture as it stands.
#include "ByteOrder.h"
#include "Decoder.h"
#include "DibBandRows.h"
#include "DibHeader.h"
#include "DibPixels.h"
#include "Kinds.h"
#include "Messages.h"
#include "OrderedBytes.h"
#include "WrappedPicture.h"
#include "pictures/Limits.h"
#include "pictures/Source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace pictures {

namespace {

constexpr std::size_t FileHeaderBytes = 14;

std::string BmpMessage(const DibVerdict& verdict) {
    switch (verdict.Problem) {
    case DibProblem::Damaged:
        return DamagedMessage(PictureKind::Bmp, verdict.Reason);
    case DibProblem::EndsEarly:
        return "The BMP file is incomplete: " + verdict.Reason + ".";
    case DibProblem::Unsupported:
        return "It is a kind of BMP file that cannot be opened (" + verdict.Reason + ").";
    case DibProblem::None:
        break;
    }
    return {};
}

const DibVerdict PictureDataEndsEarly { DibProblem::EndsEarly, "its picture data ends early" };

int ClampedSide(std::int64_t side) {
    return static_cast<int>(std::min<std::int64_t>(side, std::numeric_limits<int>::max()));
}

class BmpDecoder final : public Decoder {
public:
    BmpDecoder(Source& source, Color background)
        : source_(source)
        , background_(background) { }

    bool ReadHeader(PictureHeader& header) override {
        if (const DibVerdict verdict = ReadLayout(); !verdict.Ok())
            return Refuse(verdict);
        header.Orientation = 1;
        header.Streams = false;
        if (dib_.Coding == DibCoding::Jpeg || dib_.Coding == DibCoding::Png) {
            if (pixelsAt_ >= dibSize_)
                return Refuse(PictureDataEndsEarly);
            const std::uint64_t available = dibSize_ - pixelsAt_;
            wrapped_.emplace(
                source_, dib_.Coding == DibCoding::Jpeg ? PictureKind::Jpeg : PictureKind::Png, background_);
            if (const DibVerdict verdict = wrapped_->Open(FileHeaderBytes + pixelsAt_,
                    dib_.ImageBytes != 0 ? std::min<std::uint64_t>(dib_.ImageBytes, available) : available,
                    dib_);
                !verdict.Ok())
                return Refuse(verdict);
            header.Width = wrapped_->Header().Width;
            header.Height = wrapped_->Header().Height;
            header.DecoderBytes = wrapped_->DecoderBytes();
            return true;
        }
        header.Width = ClampedSide(dib_.Width);
        header.Height = ClampedSide(dib_.Height);
        palette_ = ReadDibPalette(dib_, source_.Head() + FileHeaderBytes, headDibSize_, pixelsAt_);
        if (dib_.Coding != DibCoding::Rows) {
            // The codes are judged as they are followed: a few bytes may set a big picture.
            header.DecoderBytes = source_.Bytes() != nullptr ? 0 : OrderedBytes::WindowBytes;
            return true;
        }
        // A file too short for its rows is refused before the picture is made, unless the loader
        // refuses it by its size first, as it always has.
        if (!DibRowsFit(dib_, pixelsAt_, dibSize_)) {
            if (dib_.Width <= MaxPictureSide && dib_.Height <= MaxPictureSide)
                return Refuse(PictureDataEndsEarly);
            rowsMissing_ = true;
        }
        header.DecoderBytes = DibBandRows::HeldBytes(source_, dib_);
        return true;
    }

    void GatherInto(Surface& surface) override {
        target_ = &surface;
        if (wrapped_)
            wrapped_->GatherInto(surface);
    }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        int got = 0;
        if (wrapped_) {
            DibVerdict verdict;
            got = wrapped_->ReadRows(rows, count, verdict);
            if (got < 0)
                return Fail(verdict);
        } else if (dib_.Coding == DibCoding::Rows) {
            if (rowsMissing_)
                return Fail(PictureDataEndsEarly);
            if (!rows_)
                rows_.emplace(
                    source_, dib_, FileHeaderBytes + pixelsAt_, DibRowConverter(dib_, palette_, background_));
            got = rows_->ReadRows(rows, count);
            if (got < 0)
                return Fail(PictureDataEndsEarly); // the file shrank since it was opened
        } else {
            if (gathered_ == nullptr && !GatherRunLength())
                return -1;
            got = CopyGathered(rows, count);
        }
        next_ += got;
        return got;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override {
        if (failed_)
            return false;
        if (wrapped_) {
            if (const DibVerdict verdict = wrapped_->Finish(); !verdict.Ok()) {
                Fail(verdict);
                return false;
            }
        }
        return true;
    }

    const std::string& Message() const override { return message_; }

private:
    // The file header and the bitmap's header, from the head, and where the pixels start.
    DibVerdict ReadLayout() {
        const std::size_t headSize = source_.HeadSize();
        if (headSize < FileHeaderBytes)
            return { DibProblem::EndsEarly, "its header ends early" };
        headDibSize_ = headSize - FileHeaderBytes;
        dibSize_ = source_.Size() - FileHeaderBytes;
        const unsigned char* head = source_.Head();
        if (DibVerdict verdict = ReadDibHeader(head + FileHeaderBytes, headDibSize_, dib_); !verdict.Ok())
            return verdict;
        // An offset that points into the file header is no offset: the pixels follow the palette.
        const std::uint32_t offset = LittleEndian32(head, 10);
        pixelsAt_ = DibPixelsAt(dib_,
            offset >= FileHeaderBytes ? std::optional<std::uint64_t>(offset - FileHeaderBytes)
                                      : std::nullopt);
        // Compression 4 in a 40-byte header is a wrapped JPEG for Windows, but 24-bit run-length
        // coding for OS/2, whose 2.x header may stop at the same size: the data tells them apart.
        if (dib_.Coding == DibCoding::Jpeg && dib_.InfoSize == 40 && dib_.BitCount == 24 && !StartsAsJpeg())
            dib_.Coding = DibCoding::Rle24;
        return {};
    }

    bool StartsAsJpeg() {
        unsigned char start[2] = {};
        return pixelsAt_ + 2 <= dibSize_
            && source_.ReadAt(start, sizeof start, FileHeaderBytes + pixelsAt_) == sizeof start
            && start[0] == 0xFF && start[1] == 0xD8;
    }

    // The codes followed into the surface the caller gathers in, or into one of the decoder's.
    bool GatherRunLength() {
        Surface* into = target_;
        if (into == nullptr) {
            own_.ResizeUnfilled(ClampedSide(dib_.Width), ClampedSide(dib_.Height));
            into = &own_;
        }
        OrderedBytes codes(source_, FileHeaderBytes + pixelsAt_);
        if (const DibVerdict verdict = DecodeDibRunLength(dib_, palette_, codes, background_, *into);
            !verdict.Ok()) {
            Fail(verdict);
            return false;
        }
        gathered_ = into;
        return true;
    }

    int CopyGathered(std::uint32_t* const* rows, int count) {
        const int n = std::min(count, gathered_->Height() - next_);
        const std::size_t width = static_cast<std::size_t>(gathered_->Width());
        for (int i = 0; i < n; ++i) {
            const std::uint32_t* row = gathered_->Bits() + static_cast<std::size_t>(next_ + i) * width;
            if (rows[i] != row)
                std::memcpy(rows[i], row, width * sizeof(std::uint32_t));
        }
        return n;
    }

    bool Refuse(const DibVerdict& verdict) {
        message_ = BmpMessage(verdict);
        return false;
    }

    int Fail(const DibVerdict& verdict) {
        if (!failed_)
            message_ = BmpMessage(verdict);
        failed_ = true;
        return -1;
    }

    Source& source_;
    const Color background_;
    DibHeader dib_;
    std::uint64_t pixelsAt_ = 0; // from the bitmap's first byte
    std::uint64_t dibSize_ = 0; // the file's bytes from the bitmap's first on
    std::size_t headDibSize_ = 0; // those of them in the head
    bool rowsMissing_ = false; // known to end before its rows, for a picture too big to open
    std::vector<Color> palette_;
    std::optional<DibBandRows> rows_;
    std::optional<WrappedPicture> wrapped_;
    Surface* target_ = nullptr;
    Surface own_;
    Surface* gathered_ = nullptr;
    bool failed_ = false;
    int next_ = 0;
    std::string message_;
};

class BmpKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { false, true, false }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<BmpDecoder>(source, background);
    }
};

} // namespace

const KindReader& BmpKind() {
    static const BmpKindReader kind;
    return kind;
}

} // namespace pictures
