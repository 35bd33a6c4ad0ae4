// TIFF files, read with libtiff where its parts lie: the first directory (often after the
// picture's data) for the header, then the first picture strip by strip or tile by tile, a few
// bands decoded ahead on threads, converted straight into the caller's rows. Turned upright by
// the Orientation tag after decoding; only an upright picture streams.
#include "Kinds.h"
#include "TiffBandSource.h"
#include "TiffDecoder.h"
#include "TiffFile.h"
#include "TiffLayout.h"
#include "pictures/Source.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

namespace {

class TiffPictureDecoder final : public Decoder {
public:
    TiffPictureDecoder(Source& source, Color background)
        : source_(source)
        , background_(background) { }

    bool ReadHeader(PictureHeader& header) override {
        file_ = TiffFile::Open(source_, message_);
        if (!file_ || !ReadTiffLayout(file_->Handle(), layout_, message_))
            return false;
        plan_ = TiffBandPlan::For(file_->Handle(), layout_);
        if (!plan_) {
            message_ = file_->FailureMessage("its strips or tiles have no size");
            return false;
        }
        header.Colour = ReadColour();
        header.Width = layout_.Width;
        header.Height = layout_.Height;
        header.Orientation = layout_.Orientation;
        header.DecoderBytes = TiffDecoder::BytesHeld(layout_, *plan_);
        header.Streams = layout_.Orientation == 1;
        // The first band's data must be able to fill it before its buffers are taken: a header
        // that claims more than its data holds is refused here, its size judged first.
        return TiffBandSource(*file_, layout_, *plan_).BandBacked(0, message_);
    }

    // The first band is decoded here, before the loader touches the surface's pages: a file
    // that fails at once costs no memory of the picture's size.
    void GatherInto(Surface&) override { Start(); }
    bool FailedToGather() const override { return failed_; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_ || (!decoder_ && !Start()))
            return -1;
        const int got = decoder_->ReadRows(rows, count);
        failed_ = got < 0;
        return got;
    }

    int RowsRead() const override { return decoder_ ? decoder_->RowsRead() : 0; }

    // Nothing after the rows is read: the verdict is on the first picture's data alone.
    bool Finish() override { return !failed_ && RowsRead() == layout_.Height; }

    const std::string& Message() const override { return decoder_ ? decoder_->Message() : message_; }

private:
    // The ICC profile tag, which libtiff read with the directory. A CMYK picture without alpha
    // keeps its inks for a CMYK profile.
    ColourDescription ReadColour() {
        ColourDescription colour;
        std::uint32_t length = 0;
        const unsigned char* profile = nullptr;
        if (TIFFGetField(file_->Handle(), TIFFTAG_ICCPROFILE, &length, &profile) != 0 && profile != nullptr)
            colour.Icc = std::make_shared<const std::vector<unsigned char>>(profile, profile + length);
        if (layout_.Colours == TiffColours::Grey)
            colour.Samples = StoredSamples::Grey;
        layout_.KeepsInks = layout_.Colours == TiffColours::Cmyk && layout_.Alpha == TiffAlpha::None
            && colour.Icc != nullptr && IccColourSpace(*colour.Icc) == IccCmykSpace;
        if (layout_.KeepsInks)
            colour.Samples = StoredSamples::InkCmyk;
        return colour;
    }

    // The decoder, its bands' memory and threads, once the loader has judged the header; then
    // the first band.
    bool Start() {
        if (!decoder_)
            decoder_ = std::make_unique<TiffDecoder>(*file_, layout_, *plan_, background_);
        failed_ = !decoder_->DecodeFirstBand();
        return !failed_;
    }

    Source& source_;
    const Color background_;
    std::unique_ptr<TiffFile> file_;
    TiffLayout layout_;
    std::optional<TiffBandPlan> plan_;
    std::unique_ptr<TiffDecoder> decoder_;
    bool failed_ = false;
    std::string message_;
};

class TiffKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { false, true, true }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<TiffPictureDecoder>(source, background);
    }
};

} // namespace

const KindReader& TiffKind() {
    static const TiffKindReader kind;
    return kind;
}

} // namespace pictures
