/*
 * Opens a stretch of the source as a JPEG or PNG picture, checks it against the bitmap's header,
 * and passes row requests on to that kind's decoder. Open must succeed before the other calls,
 * which use the part and the decoder it creates.
 */
#include "WrappedPicture.h"

#include "Kinds.h"
#include "Messages.h"

#include <string>

namespace pictures {

WrappedPicture::WrappedPicture(Source& source, PictureKind kind, Color background)
    : source_(source)
    , kind_(kind)
    , background_(background) { }

DibVerdict WrappedPicture::Open(std::uint64_t at, std::uint64_t size, const DibHeader& bitmap) {
    const std::string name = PictureKindName(kind_);
    part_.emplace(Source::Part(source_, at, size));
    // The first bytes must show the expected kind before its decoder is opened, so a PNG under a
    // JPEG header is refused here.
    if (RecognisePictureKind(part_->Head(), part_->HeadSize()) != kind_)
        return { DibProblem::Damaged, "the " + name + " picture it wraps is not one" };
    decoder_ = (kind_ == PictureKind::Jpeg ? JpegKind() : PngKind()).Open(*part_, background_);
    header_.Kind = kind_;
    if (!decoder_->ReadHeader(header_))
        return { DibProblem::Damaged, "the " + name + " picture it wraps is damaged" };
    if (header_.Width != bitmap.Width || header_.Height != bitmap.Height)
        return { DibProblem::Damaged,
            "the " + name + " picture it wraps is " + std::to_string(header_.Width) + " x "
                + std::to_string(header_.Height) + " pixels, not the " + std::to_string(bitmap.Width) + " x "
                + std::to_string(bitmap.Height) + " its header gives" };
    return {};
}

std::uint64_t WrappedPicture::DecoderBytes() const {
    // A part whose bytes are already in memory adds nothing to the count.
    return header_.DecoderBytes + (part_->Bytes() == nullptr ? part_->HeldBytes() : 0);
}

int WrappedPicture::ReadRows(std::uint32_t* const* rows, int count, DibVerdict& verdict) {
    const int got = decoder_->ReadRows(rows, count);
    // Only a negative count is a failure; otherwise verdict keeps what the caller put in it.
    if (got < 0)
        verdict = Failure();
    return got;
}

DibVerdict WrappedPicture::Finish() {
    return decoder_->Finish() ? DibVerdict {} : Failure();
}

DibVerdict WrappedPicture::Failure() const {
    // The decoder reports failure only as text, so the whole message must equal its kind's
    // ends-early message; any other text counts as damage.
    if (decoder_->Message() == EndsEarlyMessage(kind_))
        return { DibProblem::EndsEarly, "its picture data ends early" };
    return { DibProblem::Damaged,
        "the " + std::string(PictureKindName(kind_)) + " picture it wraps is damaged" };
}

} // namespace pictures
