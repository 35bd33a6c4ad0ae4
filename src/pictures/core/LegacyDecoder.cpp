/*
 * Presents a LegacyReader's table of functions as a Decoder. ReadHeader must come first, as its
 * result steers what follows; GatherInto, if used, must come before the first ReadRows, which
 * calls Start to choose the route once. Rows then come either from a band reader or from a picture
 * decoded whole, into the caller's surface or own_. A failure is kept in failed_, and later calls
 * of ReadRows and Finish report it again.
 */
#include "LegacyDecoder.h"

#include "pictures/Source.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace pictures {

namespace {

class LegacyDecoder final : public Decoder {
public:
    LegacyDecoder(const LegacyReader& legacy, Source& source, Color background)
        : legacy_(legacy)
        , source_(source)
        , background_(background) { }

    bool ReadHeader(PictureHeader& header) override {
        bool read = false;
        if (legacy_.ReadHeaderAt != nullptr) {
            read = legacy_.ReadHeaderAt(source_, header, message_);
        } else {
            // ReadHeader and Decode take bytes in memory: a source without them is read into
            // data_, which Decode then uses again.
            if (source_.Bytes() == nullptr && !source_.ReadWhole(data_)) {
                message_ = source_.Message();
                return false;
            }
            read = legacy_.ReadHeader(Data(), Size(), header, message_);
        }
        // A reader that decodes through Qt finds the size only as it decodes: such a header is
        // judged by the decode.
        header_ = header;
        return read;
    }

    // Only keeps the pointer: the surface must outlive the decoding.
    void GatherInto(Surface& surface) override { target_ = &surface; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        // Start leaves its reason in message_, so Failed is given none here.
        if (!started_ && !Start())
            return Failed();
        if (bands_) {
            const int got = bands_->ReadRows(rows, count);
            if (got < 0)
                return Failed(bands_->Message());
            for (int i = 0; i < got; ++i)
                for (int x = 0; x < header_.Width; ++x)
                    rows[i][x] &= 0x00FFFFFFu;
            next_ += got;
            return got;
        }
        // At most the rows left: with 100 rows and 64 handed out, a call for 64 gives 36 and the
        // next gives 0.
        const int n = std::min(count, whole_->Height() - next_);
        for (int i = 0; i < n; ++i) {
            const std::uint32_t* row = whole_->Bits() + static_cast<std::size_t>(next_ + i) * whole_->Width();
            // A caller that gathers into the target surface can pass pointers to these very rows,
            // and memcpy must not be given overlapping memory.
            if (rows[i] != row)
                std::memcpy(rows[i], row, static_cast<std::size_t>(whole_->Width()) * sizeof(std::uint32_t));
        }
        next_ += n;
        return n;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override {
        if (failed_)
            return false;
        if (bands_ && !bands_->Finish()) {
            Failed(bands_->Message());
            return false;
        }
        return true;
    }

    const std::string& Message() const override { return message_; }

private:
    const unsigned char* Data() const { return source_.Bytes() != nullptr ? source_.Bytes() : data_.data(); }
    std::size_t Size() const { return source_.Bytes() != nullptr ? source_.Size() : data_.size(); }

    bool Start() {
        started_ = true;
        // Bands serve only a caller reading in order, and only an upright picture, as a turn can
        // need rows that have not come yet.
        if (target_ == nullptr && header_.Streams && header_.Orientation == 1
            && legacy_.StartBands != nullptr) {
            source_.Rewind();
            bands_ = legacy_.StartBands(source_, header_, background_);
            // Bands of another size than the header's are dropped, and the whole-picture decode
            // below takes over.
            if (bands_ && (bands_->Width() != header_.Width || bands_->Height() != header_.Height))
                bands_.reset();
            if (bands_)
                return true;
            // data_ is still empty if the header came through ReadHeaderAt, and Decode needs the
            // bytes.
            if (legacy_.DecodeAt == nullptr && data_.empty() && source_.Bytes() == nullptr
                && !source_.ReadWhole(data_)) {
                message_ = source_.Message();
                return false;
            }
        }
        Surface* into = target_ != nullptr ? target_ : &own_;
        const bool decoded = legacy_.DecodeAt != nullptr
            ? legacy_.DecodeAt(source_, header_, background_, *into, message_)
            : legacy_.Decode(Data(), Size(), header_, background_, *into, message_);
        if (!decoded)
            return false;
        // Readers through Qt decode at the size Qt finds.
        if (into->Width() != header_.Width || into->Height() != header_.Height) {
            message_
                = DamagedMessage(header_.Kind, "its picture does not decode at the size its header gives");
            return false;
        }
        whole_ = into;
        return true;
    }

    // Keeps the first reason given, and returns -1 so that ReadRows can pass it straight on.
    int Failed(const std::string& message = {}) {
        if (!failed_ && !message.empty())
            message_ = message;
        failed_ = true;
        return -1;
    }

    const LegacyReader& legacy_;
    Source& source_;
    const Color background_;
    PictureHeader header_;
    std::vector<unsigned char> data_; // a file's bytes, for routes that read them in memory
    Surface* target_ = nullptr;
    Surface own_;
    // Points to *target_ or own_ once a whole decode has succeeded, and stays null while bands_
    // supplies the rows.
    Surface* whole_ = nullptr;
    std::unique_ptr<BandReader> bands_;
    bool started_ = false;
    bool failed_ = false;
    int next_ = 0;
    std::string message_;
};

} // namespace

std::unique_ptr<Decoder> LegacyKind::Open(Source& source, Color background) const {
    return std::make_unique<LegacyDecoder>(legacy_, source, background);
}

} // namespace pictures
