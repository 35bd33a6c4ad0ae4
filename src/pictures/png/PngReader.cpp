// PNG files: one decoder for the whole picture and for rows read in order. libpng reads the
// header of every file and decodes every file but the plain ones (8-bit or 16-bit grey, grey with
// alpha, RGB, RGBA, not interlaced, no palette or tRNS), which the inflating pipeline (PngPipeline.h)
// decodes on two threads. Where the pipeline doubts a file, libpng takes over over the same
// source: it goes on from the first IDAT chunk, where its reading of the header left off, skips
// the rows the pipeline gave and decides, so that the verdict is always libpng's. An interlaced
// picture is gathered whole, pass by pass, before its first row is given: in the surface the
// loader offers, or else in memory of its own. Turned upright by the EXIF orientation of an
// eXIf chunk.
#include "Decoder.h"
#include "Kinds.h"
#include "Messages.h"
#include "PngDecoder.h"
#include "PngExifOrientation.h"
#include "PngPipeline.h"
#include "pictures/Source.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace pictures {

namespace {

class PngPictureDecoder final : public Decoder {
public:
    PngPictureDecoder(Source& source, Color background)
        : source_(source)
        , background_(background)
        , libpng_(source) { }

    bool ReadHeader(PictureHeader& header) override {
        if (!ReadStoredHeader(header))
            return false;
        if (libpng_.TooShortFor(source_.Size())) {
            // Too few bytes for the rows to be in them: the data would end early. Said before the
            // surface is allocated, which a hostile header would otherwise make large; the
            // header stays filled in, for the loader's limits to be judged first.
            Fail(EndsEarlyMessage(PictureKind::Png));
            return false;
        }
        return true;
    }

    // The header as libpng reads it, the orientation and what the decoder will hold, without
    // judging whether the file can hold its rows.
    bool ReadStoredHeader(PictureHeader& header) {
        if (!libpng_.ReadHeader()) {
            Fail(libpng_.Message());
            return false;
        }
        width_ = libpng_.Width();
        height_ = libpng_.Height();
        header.Width = width_;
        header.Height = height_;
        header.Colour = libpng_.Colour();
        bool decided = false;
        header.Orientation = PngExifOrientation(source_, &decided);
        // libpng reached the first IDAT chunk, and so did the orientation's walk.
        header.Streams = decided && !libpng_.Interlaced() && header.Orientation == 1;
        const std::optional<std::uint64_t> pipelineBytes
            = libpng_.Interlaced() ? std::nullopt : PngPipelineBytes(source_);
        piped_ = pipelineBytes.has_value();
        header.DecoderBytes = libpng_.BufferBytes() + pipelineBytes.value_or(0);
        return true;
    }

    void GatherInto(Surface& surface) override { target_ = &surface; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        if (!started_ && !Start()) {
            Fail(libpng_.Message());
            return -1;
        }
        int done = 0;
        if (pipeline_) {
            done = pipeline_->ReadRows(rows, count);
            next_ += done;
            if (done == count || next_ == height_)
                return done;
            HandOver();
        }
        const int more = gathered_ != nullptr ? CopyGathered(rows + done, count - done)
                                              : libpng_.ReadRows(rows + done, count - done);
        if (more < 0) {
            // The rows given stand; the next call fails.
            if (done > 0)
                return done;
            Fail(libpng_.Message());
            return -1;
        }
        next_ += more;
        return done + more;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override {
        if (failed_)
            return false;
        if (pipeline_) {
            if (pipeline_->Sound())
                return true;
            HandOver();
        }
        if (libpng_.FinishRows())
            return true;
        Fail(libpng_.Message());
        return false;
    }

    const std::string& Message() const override { return message_; }

private:
    bool Start() {
        started_ = true;
        if (piped_ && (pipeline_ = StartPngPipeline(source_, background_)))
            return true;
        if (!libpng_.StartRows(background_))
            return false;
        if (!libpng_.Interlaced())
            return true;
        // Every pass is in before the first row is final.
        Surface* into = target_;
        if (into == nullptr) {
            own_.ResizeUnfilled(width_, height_);
            into = &own_;
        }
        if (!libpng_.ReadPicture(into->Bits()))
            return false;
        gathered_ = into;
        return true;
    }

    // libpng takes over where the pipeline stopped: it decodes the rows the pipeline gave again
    // (a failure among them is its verdict, which its next call repeats) and goes on.
    void HandOver() {
        const int given = pipeline_->RowsRead();
        pipeline_.reset();
        if (!libpng_.StartRows(background_))
            return;
        std::vector<std::uint32_t> row(static_cast<std::size_t>(width_));
        std::uint32_t* rows[] = { row.data() };
        for (int y = 0; y < given; ++y)
            if (libpng_.ReadRows(rows, 1) != 1)
                return;
    }

    // The next rows of the picture gathered whole.
    int CopyGathered(std::uint32_t* const* rows, int count) {
        const int n = std::min(count, height_ - next_);
        const std::size_t width = static_cast<std::size_t>(width_);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t* row = gathered_->Bits() + static_cast<std::size_t>(next_ + i) * width;
            if (rows[i] != row)
                std::memcpy(rows[i], row, width * sizeof(std::uint32_t));
        }
        return n;
    }

    void Fail(const std::string& message) {
        if (!failed_)
            message_ = message;
        failed_ = true;
    }

    Source& source_;
    const Color background_;
    PngDecoder libpng_;
    int width_ = 0;
    int height_ = 0;
    bool piped_ = false; // the pipeline takes the file
    std::unique_ptr<PngPipeline> pipeline_; // while it gives the rows
    Surface* target_ = nullptr; // offered by the loader
    Surface own_; // an interlaced picture's gathered passes, when no surface is offered
    const Surface* gathered_ = nullptr;
    bool started_ = false;
    bool failed_ = false;
    int next_ = 0;
    std::string message_;
};

class PngKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { true, false, false }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<PngPictureDecoder>(source, background);
    }
};

} // namespace

const KindReader& PngKind() {
    static const PngKindReader kind;
    return kind;
}

} // namespace pictures
