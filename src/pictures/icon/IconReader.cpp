// Icon files: the directory's largest image, by the sizes the directory gives (0 meaning 256),
// the first of equal ones. A bitmap image is decoded by the bitmap code at the size its own
// header gives, that height counting the AND mask stored after the pixels: a set mask bit makes
// its pixel background. A 32-bit image keeps alpha in each pixel's fourth byte, which then
// decides alone, unless it is 0 everywhere (an image made before icons had alpha). A bitmap
// image is small and read whole into memory (the alpha test needs every pixel before the first
// row); a PNG image goes through the PNG decoder over its part of the file, its orientation data
// not followed.
#include "ByteOrder.h"
#include "Decoder.h"
#include "DibHeader.h"
#include "DibPixels.h"
#include "Kinds.h"
#include "Messages.h"
#include "pictures/Limits.h"
#include "pictures/Source.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace pictures {

namespace {

constexpr std::size_t DirectoryBytes = 6;
constexpr std::size_t EntryBytes = 16;
constexpr unsigned char PngSignature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
// Enough of a bitmap image for its header, its masks and its palette.
constexpr std::size_t BitmapHeadBytes = 4096;

std::string IconMessage(const DibVerdict& verdict) {
    switch (verdict.Problem) {
    case DibProblem::Damaged:
        return DamagedMessage(PictureKind::Icon, verdict.Reason);
    case DibProblem::EndsEarly:
        return EndsEarlyMessage(PictureKind::Icon);
    case DibProblem::Unsupported:
        return "It is a kind of icon file that cannot be opened (" + verdict.Reason + ").";
    case DibProblem::None:
        break;
    }
    return {};
}

// a + b * c, or nothing when that passes what any file holds.
std::optional<std::uint64_t> SumOfProduct(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    constexpr std::uint64_t most = std::uint64_t { 1 } << 62;
    if (a > most || (c != 0 && b > (most - a) / c))
        return std::nullopt;
    return a + b * c;
}

int ClampedSide(std::int64_t side) {
    return static_cast<int>(std::clamp<std::int64_t>(side, 0, std::numeric_limits<int>::max()));
}

// A PNG image's failure as the icon's: data that ends early, or damage.
std::string PngImageMessage(const std::string& png) {
    return png == EndsEarlyMessage(PictureKind::Png)
        ? EndsEarlyMessage(PictureKind::Icon)
        : IconMessage({ DibProblem::Damaged, "its PNG image is damaged" });
}

// Where a bitmap image's parts lie, from its first byte: its pixels' rows, then the mask's rows
// (one bit a pixel, padded to 4 bytes), the last of which ends the image.
struct BitmapLayout {
    std::uint64_t PixelsAt = 0;
    std::uint64_t MaskAt = 0;
    std::uint64_t MaskStride = 0;
    std::uint64_t Bytes = 0; // 0 when that passes what any file holds
};

class IconDecoder final : public Decoder {
public:
    IconDecoder(Source& source, Color background)
        : source_(source)
        , background_(background) { }

    bool ReadHeader(PictureHeader& header) override {
        if (!ChooseImage())
            return false;
        if (png_)
            return ReadPngHeader(header);
        if (!ReadBitmapHeader())
            return false;
        header.Width = ClampedSide(dib_.Width);
        header.Height = ClampedSide(dib_.Height);
        // A file too short for the image is refused before the picture is made, unless the
        // loader refuses it by its size first, as it always has.
        if (imageSize_ < layout_.Bytes || layout_.Bytes == 0) {
            if (dib_.Width <= MaxPictureSide && dib_.Height <= MaxPictureSide) {
                message_ = EndsEarlyMessage(PictureKind::Icon);
                return false;
            }
            imageMissing_ = true;
        }
        header.DecoderBytes = source_.Bytes() != nullptr ? 0 : layout_.Bytes;
        return true;
    }

    void GatherInto(Surface& surface) override {
        if (png_)
            png_->GatherInto(surface);
    }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        if (png_) {
            const int got = png_->ReadRows(rows, count);
            if (got < 0)
                return Fail(PngImageMessage(png_->Message()));
            next_ += got;
            return got;
        }
        if (image_ == nullptr && !ReadBitmap())
            return Fail(EndsEarlyMessage(PictureKind::Icon));
        const int n = static_cast<int>(std::min<std::int64_t>(count, dib_.Height - next_));
        for (int i = 0; i < n; ++i)
            BitmapRow(next_ + i, rows[i]);
        next_ += n;
        return n;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override {
        if (failed_)
            return false;
        if (png_ && !png_->Finish()) {
            Fail(PngImageMessage(png_->Message()));
            return false;
        }
        return true;
    }

    const std::string& Message() const override { return message_; }

private:
    // The directory's largest image: where it lies, and whether it is a PNG image.
    bool ChooseImage() {
        const unsigned char* data = source_.Head();
        // The directory of the most entries there may be fits in the head.
        const std::size_t size = source_.HeadSize();
        if (size < DirectoryBytes)
            return Refuse(EndsEarlyMessage(PictureKind::Icon));
        const std::size_t count = LittleEndian16(data, 4);
        if (count == 0)
            return Refuse("The icon file holds no image.");
        if (size < DirectoryBytes + count * EntryBytes)
            return Refuse(EndsEarlyMessage(PictureKind::Icon));
        const unsigned char* best = nullptr;
        int bestArea = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* entry = data + DirectoryBytes + i * EntryBytes;
            const int area = (entry[0] != 0 ? entry[0] : 256) * (entry[1] != 0 ? entry[1] : 256);
            if (area > bestArea) {
                best = entry;
                bestArea = area;
            }
        }
        const std::uint32_t bytes = LittleEndian32(best, 8);
        imageAt_ = LittleEndian32(best, 12);
        if (imageAt_ >= source_.Size())
            return Refuse(EndsEarlyMessage(PictureKind::Icon));
        // A bitmap's image goes to the file's end (its own header says how far it needs);
        // a PNG image's for as long as the directory says.
        imageSize_ = source_.Size() - imageAt_;
        head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(imageSize_, BitmapHeadBytes)));
        const std::ptrdiff_t got = source_.ReadAt(head_.data(), head_.size(), imageAt_);
        if (got < 0)
            return Refuse(source_.Message());
        head_.resize(static_cast<std::size_t>(got));
        if (head_.size() >= sizeof PngSignature
            && std::memcmp(head_.data(), PngSignature, sizeof PngSignature) == 0) {
            part_.emplace(Source::Part(
                source_, imageAt_, bytes != 0 ? std::min<std::uint64_t>(bytes, imageSize_) : imageSize_));
            png_ = PngKind().Open(*part_, background_);
        }
        return true;
    }

    bool ReadPngHeader(PictureHeader& header) {
        PictureHeader png;
        png.Kind = PictureKind::Png;
        if (!png_->ReadHeader(png))
            return Refuse(PngImageMessage(png_->Message()));
        header.Width = png.Width;
        header.Height = png.Height;
        header.DecoderBytes = png.DecoderBytes + (part_->Bytes() == nullptr ? part_->HeldBytes() : 0);
        return true;
    }

    // The bitmap's header, its height without the mask's rows, and where its parts lie.
    bool ReadBitmapHeader() {
        DibVerdict verdict = ReadDibHeader(head_.data(), head_.size(), dib_);
        if (verdict.Ok() && dib_.Coding != DibCoding::Rows)
            verdict = { DibProblem::Unsupported, "a compressed bitmap image" };
        if (verdict.Ok() && dib_.Height < 2)
            verdict = { DibProblem::Damaged, "its image has no rows beside its mask" };
        if (!verdict.Ok())
            return Refuse(IconMessage(verdict));
        dib_.Height /= 2;
        const std::uint32_t colourBits
            = dib_.Channels[0].Mask | dib_.Channels[1].Mask | dib_.Channels[2].Mask;
        if (dib_.BitCount == 32 && !dib_.HasAlpha && (colourBits & 0xFF000000u) == 0) {
            dib_.Channels[3] = *ChannelOfMask(0xFF000000u);
            dib_.HasAlpha = true;
        }
        layout_.PixelsAt = DibPixelsAt(dib_, std::nullopt);
        layout_.MaskStride = (static_cast<std::uint64_t>(dib_.Width) + 31) / 32 * 4;
        const std::uint64_t maskRowBytes = (static_cast<std::uint64_t>(dib_.Width) + 7) / 8;
        const auto height = static_cast<std::uint64_t>(dib_.Height);
        const std::optional<std::uint64_t> maskAt = SumOfProduct(layout_.PixelsAt, DibStride(dib_), height);
        const std::optional<std::uint64_t> end
            = maskAt ? SumOfProduct(*maskAt + maskRowBytes, layout_.MaskStride, height - 1) : std::nullopt;
        layout_.MaskAt = maskAt.value_or(0);
        layout_.Bytes = end.value_or(0);
        return true;
    }

    // The image's bytes, from memory or read whole, its alpha judged and its palette read.
    bool ReadBitmap() {
        if (imageMissing_)
            return false;
        if (source_.Bytes() != nullptr) {
            image_ = source_.Bytes() + imageAt_;
        } else {
            held_.resize(static_cast<std::size_t>(layout_.Bytes));
            const std::size_t known = std::min(head_.size(), held_.size());
            std::memcpy(held_.data(), head_.data(), known);
            const std::size_t rest = held_.size() - known;
            if (rest > 0
                && source_.ReadAt(held_.data() + known, rest, imageAt_ + known)
                    != static_cast<std::ptrdiff_t>(rest))
                return false; // the file shrank since it was opened
            image_ = held_.data();
        }
        if (dib_.HasAlpha && AlphaIsZeroEverywhere())
            dib_.HasAlpha = false;
        converter_.emplace(dib_,
            ReadDibPalette(dib_, image_, static_cast<std::size_t>(layout_.Bytes), layout_.PixelsAt),
            background_);
        return true;
    }

    bool AlphaIsZeroEverywhere() const {
        const std::uint64_t stride = DibStride(dib_);
        for (std::int64_t stored = 0; stored < dib_.Height; ++stored) {
            const unsigned char* row = image_ + layout_.PixelsAt + static_cast<std::size_t>(stored) * stride;
            for (std::int64_t x = 0; x < dib_.Width; ++x)
                if ((LittleEndian32(row, 4 * static_cast<std::size_t>(x)) & dib_.Channels[3].Mask) != 0)
                    return false;
        }
        return true;
    }

    // Picture row y: the stored row's pixels, and without alpha, background where the mask is set.
    void BitmapRow(std::int64_t y, std::uint32_t* out) const {
        const std::uint64_t stored = static_cast<std::uint64_t>(dib_.TopDown ? y : dib_.Height - 1 - y);
        (*converter_)(image_ + layout_.PixelsAt + stored * DibStride(dib_), out);
        if (dib_.HasAlpha)
            return;
        const unsigned char* mask = image_ + layout_.MaskAt + stored * layout_.MaskStride;
        for (std::int64_t x = 0; x < dib_.Width; ++x)
            if (((mask[x / 8] >> (7 - x % 8)) & 1) != 0)
                out[x] = background_;
    }

    bool Refuse(const std::string& message) {
        message_ = message;
        return false;
    }

    int Fail(const std::string& message) {
        if (!failed_)
            message_ = message;
        failed_ = true;
        return -1;
    }

    Source& source_;
    const Color background_;
    std::uint64_t imageAt_ = 0;
    std::uint64_t imageSize_ = 0; // from the image's first byte to the file's end
    std::vector<unsigned char> head_; // the image's first bytes
    // A PNG image: its part of the file and its decoder.
    std::optional<Source> part_;
    std::unique_ptr<Decoder> png_;
    // A bitmap image.
    DibHeader dib_;
    BitmapLayout layout_;
    bool imageMissing_ = false; // known to end early, for a picture too big to open
    std::vector<unsigned char> held_; // its bytes, when the file is not in memory
    const unsigned char* image_ = nullptr;
    std::optional<DibRowConverter> converter_;
    bool failed_ = false;
    int next_ = 0;
    std::string message_;
};

class IconKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { false, true, false }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<IconDecoder>(source, background);
    }
};

} // namespace

const KindReader& IconKind() {
    static const IconKindReader kind;
    return kind;
}

} // namespace pictures
