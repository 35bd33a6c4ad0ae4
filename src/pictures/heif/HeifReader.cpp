// HEIF (HEIC) and AVIF files through libheif: the primary image, a grid of tiles as phones
// write it included, its tiles decoded on as many threads as there are cores by the decoders
// of HeifDecoderPlugins.h (a single HEVC picture with as many worker threads). libheif applies
// the file's rotation, mirror and crop itself, so the header gives the size as shown and
// orientation 1. libheif converts YCbCr to RGB by the nclx matrix; the colour description (an
// ICC profile, else the nclx primaries and transfer) goes with the header for the loader to
// apply. HEIF files never stream: libheif decodes the whole picture at once.
//
// libheif reads the file through its source (HeifSourceReader.h), or straight from memory
// when the source holds it. It decodes into planes of R, G, B (and alpha) of its own, the
// form it composes a grid in: asking for exactly that form spares it a conversion to
// interleaved pixels, and the rows handed on are made from those planes (HeifRows.h).
#include "Decoder.h"
#include "HeifDecoderPlugins.h"
#include "HeifGridCoverage.h"
#include "HeifRows.h"
#include "HeifSourceReader.h"
#include "Kinds.h"
#include "Messages.h"
#include "UsableCpus.h"
#include "pictures/Limits.h"
#include "pictures/Source.h"

#include <libheif/heif.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace pictures {

namespace {

using ContextPtr = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using HandlePtr = std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)>;
using ImagePtr = std::unique_ptr<heif_image, decltype(&heif_image_release)>;
using OptionsPtr = std::unique_ptr<heif_decoding_options, decltype(&heif_decoding_options_free)>;

int DecodingThreads() {
    return platform::UsableCpus();
}

// libheif's message as a reason: without the names of generic error kinds and its
// "Unspecified" parts, on one line, without a full stop.
std::string Reason(const heif_error& error) {
    std::string text = error.message != nullptr ? error.message : "";
    for (const char* generic : { "Invalid input: ", "Decoder plugin generated an error: ", "Unspecified: " })
        for (std::size_t at = text.find(generic); at != std::string::npos; at = text.find(generic))
            text.erase(at, std::char_traits<char>::length(generic));
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && (text.back() == ' ' || text.back() == '.' || text.back() == ':'))
        text.pop_back();
    return text.empty() ? "libheif cannot read it" : text;
}

// A failure of libheif's as the loader reports it; memory that cannot be had leaves as
// std::bad_alloc, as from every reader.
std::string FailureMessage(PictureKind kind, const heif_error& error) {
    if (error.code == heif_error_Memory_allocation_error
        && error.subcode != heif_suberror_Security_limit_exceeded)
        throw std::bad_alloc();
    if (error.subcode == heif_suberror_End_of_data)
        return EndsEarlyMessage(kind);
    return DamagedMessage(kind, Reason(error));
}

bool OverLimit(const heif_error& error) {
    return error.code == heif_error_Memory_allocation_error
        && error.subcode == heif_suberror_Security_limit_exceeded;
}

int LumaBits(const heif_image_handle* handle) {
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    return bits > 8 ? bits : 8;
}

// What libheif holds while it decodes a width x height picture: its planes of R, G, B (and
// alpha), and besides them either a single picture's decoding (the codec's frames and
// libheif's copy of the picture) or a grid's tiles on their way, one on each thread, never
// more pixels than the picture. Measured with 4032 x 3024 pictures and 512 x 512 tiles as
// phones write them: HEVC through libde265 takes about 3.4 bytes a pixel for a single
// picture and under 2 MiB a tile; AV1 through libaom about 8.6 bytes a pixel and 5.3 MiB a
// tile. The codec is told by the kind (AVIF files carry AV1). On top of that the coded data:
// libheif's copy of an item's bytes and, for HEVC, libde265's of its units, no more than the
// file twice.
std::uint64_t LibheifBytes(
    PictureKind kind, int width, int height, int bits, bool alpha, int threads, std::uint64_t fileBytes) {
    const bool av1 = kind == PictureKind::Avif;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const std::uint64_t sample = bits > 8 ? 2 : 1;
    const std::uint64_t planes = pixels * sample * (alpha ? 4 : 3);
    const std::uint64_t single = pixels * sample * (av1 ? 10 : 4) * (alpha ? 2 : 1);
    const std::uint64_t tile = (std::uint64_t { av1 ? 6u : 2u } << 20) * sample;
    const std::uint64_t tiles
        = std::min(static_cast<std::uint64_t>(threads) * tile, pixels * sample * (av1 ? 24 : 8));
    return planes + std::max(single, tiles) + 2 * fileBytes;
}

// The primary image's colour description: its ICC profile (colr 'prof' or 'rICC'), else its
// nclx primaries and transfer.
ColourDescription HeifColour(const heif_image_handle* primary) {
    ColourDescription colour;
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(primary);
    if (size > 0) {
        std::vector<unsigned char> profile(size);
        if (heif_image_handle_get_raw_color_profile(primary, profile.data()).code == heif_error_Ok) {
            // A grey picture's grey profile: libheif gives grey as R = G = B.
            colour.Samples
                = IccColourSpace(profile) == IccGreySpace ? StoredSamples::Grey : StoredSamples::Rgb;
            colour.Icc = std::make_shared<const std::vector<unsigned char>>(std::move(profile));
            return colour;
        }
    }
    heif_color_profile_nclx* nclx = nullptr;
    if (heif_image_handle_get_nclx_color_profile(primary, &nclx).code == heif_error_Ok && nclx != nullptr)
        colour.Coded = CodedColours { static_cast<int>(nclx->color_primaries),
            static_cast<int>(nclx->transfer_characteristics) };
    // libheif 1.15 hands a profile back with its error too (a value it does not know): it is
    // ours to free either way.
    heif_nclx_color_profile_free(nclx);
    return colour;
}

class HeifDecoder final : public Decoder {
public:
    HeifDecoder(Source& source, Color background)
        : source_(source)
        , background_(background)
        , reader_(source) { }

    bool ReadHeader(PictureHeader& header) override {
        kind_ = header.Kind;
        // libheif checks every image's sides against its limit as it reads the boxes, before
        // it allocates anything for one. A primary image over the largest side is read again
        // without the limit, for the loader to refuse by its size; any other image over it
        // makes the file damaged.
        heif_error error = Open(MaxPictureSide + 1);
        if (OverLimit(error)) {
            unreadable_ = FailureMessage(kind_, error); // its message goes with its context
            error = Open(std::numeric_limits<int>::max());
        }
        if (reader_.ReadFellShort())
            return Fail(EndsEarlyMessage(kind_));
        if (error.code != heif_error_Ok)
            return Fail(FailureMessage(kind_, error));
        const heif_image_handle* primary = primary_.get();
        header.Width = heif_image_handle_get_width(primary);
        header.Height = heif_image_handle_get_height(primary);
        if (header.Width <= 0 || header.Height <= 0)
            return Fail(DamagedMessage(kind_, "its picture has no size"));
        header.Orientation = 1;
        header.Streams = false;
        header.Colour = HeifColour(primary);
        header.DecoderBytes = LibheifBytes(kind_, header.Width, header.Height, LumaBits(primary),
            heif_image_handle_has_alpha_channel(primary) != 0, DecodingThreads(), source_.Size());
        width_ = header.Width;
        height_ = header.Height;
        if (header.Width > MaxPictureSide || header.Height > MaxPictureSide)
            return true; // refused by its size, whatever else is wrong with the file
        if (!unreadable_.empty())
            return Fail(unreadable_);
        std::string uncovered;
        if (!HeifGridsAreCovered(source_, uncovered))
            return Fail(DamagedMessage(kind_, uncovered));
        return true;
    }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        if (!rows_ && !Decode()) {
            failed_ = true;
            return -1;
        }
        const int n = std::min(count, height_ - next_);
        for (int i = 0; i < n; ++i)
            rows_->Store(next_ + i, rows[i]);
        next_ += n;
        return n;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override { return !failed_; }

    const std::string& Message() const override { return message_; }

private:
    // The file's boxes read, with libheif's limit on every image's sides, and its primary
    // image found.
    heif_error Open(int maxSide) {
        primary_.reset();
        context_.reset(heif_context_alloc());
        if (!context_)
            throw std::bad_alloc();
        heif_context_set_maximum_image_size_limit(context_.get(), maxSide);
        heif_error error = source_.Bytes() != nullptr
            ? heif_context_read_from_memory_without_copy(
                context_.get(), source_.Bytes(), static_cast<std::size_t>(source_.Size()), nullptr)
            : reader_.ReadInto(context_.get());
        heif_image_handle* primary = nullptr;
        if (error.code == heif_error_Ok)
            error = heif_context_get_primary_image_handle(context_.get(), &primary);
        primary_.reset(primary);
        return error;
    }

    heif_error DecodePlanes(heif_image** image) {
        OptionsPtr options(heif_decoding_options_alloc(), heif_decoding_options_free);
        if (!options)
            throw std::bad_alloc();
        options->ignore_transformations = 0; // shown as a viewer shows it: turned, mirrored, cropped
        options->convert_hdr_to_8bit = 0; // deeper samples are reduced here, to the nearest
        try {
            return heif_decode_image(
                primary_.get(), image, heif_colorspace_RGB, heif_chroma_444, options.get());
        } catch (const std::system_error&) {
            // libheif could not start a thread for a tile (no room for its stack, or a limit on
            // threads): the tiles are decoded one after another in this thread instead.
            heif_context_set_max_decoding_threads(context_.get(), 0);
            return heif_decode_image(
                primary_.get(), image, heif_colorspace_RGB, heif_chroma_444, options.get());
        }
    }

    // The whole picture decoded into libheif's planes, each checked to be there at the
    // header's size: nothing is made up for a missing part.
    bool Decode() {
        if (!unreadable_.empty())
            return Fail(unreadable_);
        UseOwnHeifDecoders();
        heif_context_set_max_decoding_threads(context_.get(), DecodingThreads());
        const HevcWorkerThreads workers(DecodingThreads());
        heif_image* raw = nullptr;
        const heif_error error = DecodePlanes(&raw);
        image_.reset(raw);
        if (reader_.ReadFellShort())
            return Fail(EndsEarlyMessage(kind_));
        if (error.code != heif_error_Ok || !image_)
            return Fail(FailureMessage(kind_, error));
        HeifPlanes planes;
        const heif_channel channels[4]
            = { heif_channel_R, heif_channel_G, heif_channel_B, heif_channel_Alpha };
        const bool alpha = heif_image_has_channel(raw, heif_channel_Alpha) != 0;
        bool whole = heif_image_get_colorspace(raw) == heif_colorspace_RGB
            && heif_image_get_chroma_format(raw) == heif_chroma_444;
        for (int c = 0; whole && c < (alpha ? 4 : 3); ++c) {
            planes.Data[c] = heif_image_get_plane_readonly(raw, channels[c], &planes.Stride[c]);
            planes.Bits[c] = heif_image_get_bits_per_pixel_range(raw, channels[c]);
            whole = planes.Data[c] != nullptr && heif_image_get_width(raw, channels[c]) == width_
                && heif_image_get_height(raw, channels[c]) == height_ && planes.Bits[c] >= 1
                && planes.Bits[c] <= 16;
        }
        if (!whole)
            return Fail(DamagedMessage(kind_, "its picture does not decode at the size its header gives"));
        planes.Premultiplied = alpha && heif_image_is_premultiplied_alpha(raw) != 0;
        rows_.emplace(planes, width_, background_);
        return true;
    }

    bool Fail(std::string message) {
        message_ = std::move(message);
        return false;
    }

    Source& source_;
    const Color background_;
    HeifSourceReader reader_; // before the context, which reads through it
    PictureKind kind_ = PictureKind::Heif;
    ContextPtr context_ { nullptr, heif_context_free };
    HandlePtr primary_ { nullptr, heif_image_handle_release };
    ImagePtr image_ { nullptr, heif_image_release };
    std::string unreadable_; // why a picture read without libheif's limit cannot be decoded
    std::optional<HeifRowWriter> rows_;
    int width_ = 0;
    int height_ = 0;
    int next_ = 0;
    bool failed_ = false;
    std::string message_;
};

class HeifKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { false, true, true }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<HeifDecoder>(source, background);
    }
};

} // namespace

const KindReader& HeifKind() {
    static const HeifKindReader kind;
    return kind;
}

} // namespace pictures
