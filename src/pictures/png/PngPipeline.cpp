#include "PngPipeline.h"

#include "ByteOrder.h"
#include "PixelConversion.h"
#include "PngDecoder.h"
#include "PngFilters.h"
#include "pictures/Source.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

namespace pictures {

namespace {

constexpr unsigned char Signature[8] = { 137, 80, 78, 71, 13, 10, 26, 10 };
constexpr std::uint32_t LongestChunk = 0x7FFFFFFF;
constexpr std::size_t InputBytes = std::size_t { 256 } << 10;
// The inflated rows waiting for the reader, and how many the inflating thread hands on at once.
constexpr std::size_t RingBytes = std::size_t { 4 } << 20;
constexpr std::size_t HandedBytes = std::size_t { 256 } << 10;
constexpr int FewestRingRows = 16;
// ISA-L's inflate state, with its window and tables.
constexpr std::uint64_t InflateBytes = sizeof(inflate_state);

bool Letters(const unsigned char* type) {
    return std::all_of(
        type, type + 4, [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool Named(const unsigned char* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

struct PlainPng {
    int Width = 0;
    int Height = 0;
    int Channels = 0; // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    int SampleBytes = 1; // 1, or 2 for 16-bit samples (most significant byte first)
    std::size_t PixelBytes() const {
        return static_cast<std::size_t>(Channels) * static_cast<std::size_t>(SampleBytes);
    }
    std::size_t Stride() const { return 1 + static_cast<std::size_t>(Width) * PixelBytes(); }
    std::uint64_t StoredBytes() const { return static_cast<std::uint64_t>(Height) * Stride(); }
    bool operator==(const PlainPng&) const = default;
};

// A file's bytes in order from its start, through a buffer, read at offsets of its own.
class Input {
public:
    Input(Source& source, std::size_t bufferBytes)
        : source_(source)
        , buffer_(bufferBytes) { }

    // Up to most bytes in place, valid until the next call: at least one, or null at the end
    // of the file or a failed read.
    const unsigned char* Next(std::size_t most, std::size_t& got) {
        if (at_ == end_) {
            const std::ptrdiff_t read = source_.ReadAt(buffer_.data(), buffer_.size(), offset_);
            if (read <= 0)
                return nullptr;
            offset_ += static_cast<std::uint64_t>(read);
            at_ = 0;
            end_ = static_cast<std::size_t>(read);
        }
        got = std::min(most, end_ - at_);
        const unsigned char* bytes = buffer_.data() + at_;
        at_ += got;
        return bytes;
    }

    bool Read(unsigned char* out, std::size_t count) {
        while (count > 0) {
            std::size_t got = 0;
            const unsigned char* bytes = Next(count, got);
            if (bytes == nullptr)
                return false;
            std::memcpy(out, bytes, got);
            out += got;
            count -= got;
        }
        return true;
    }

private:
    Source& source_;
    std::vector<unsigned char> buffer_;
    std::uint64_t offset_ = 0;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

// Reads a chunk's stored checksum: true when it is crc.
bool ChecksumIs(Input& in, uLong crc) {
    unsigned char stored[4];
    return in.Read(stored, 4) && BigEndian32(stored) == crc;
}

bool ReadChunkHeader(Input& in, std::uint32_t& length, unsigned char* type) {
    unsigned char header[8];
    if (!in.Read(header, 8))
        return false;
    length = BigEndian32(header);
    std::memcpy(type, header + 4, 4);
    return length <= LongestChunk && Letters(type);
}

// Reads a chunk's data (length bytes) and checksum; true when the checksum is right.
// stopping, when set, ends a long read early.
bool SkipChunk(
    Input& in, std::uint32_t length, const unsigned char* type, const std::atomic<bool>* stopping = nullptr) {
    uLong crc = crc32(0, type, 4);
    while (length > 0) {
        if (stopping != nullptr && stopping->load(std::memory_order_relaxed))
            return false;
        std::size_t got = 0;
        const unsigned char* bytes = in.Next(length, got);
        if (bytes == nullptr)
            return false;
        crc = crc32_gzip_refl(static_cast<std::uint32_t>(crc), bytes, got);
        length -= static_cast<std::uint32_t>(got);
    }
    return ChecksumIs(in, crc);
}

// Reads the signature, IHDR and the chunks up to the first IDAT, whose length it gives: true
// when the file is one the pipeline takes so far.
bool ReadToImageData(Input& in, PlainPng& png, std::uint32_t& imageDataLength) {
    unsigned char signature[8];
    if (!in.Read(signature, 8) || std::memcmp(signature, Signature, 8) != 0)
        return false;
    std::uint32_t length = 0;
    unsigned char type[4];
    unsigned char ihdr[17];
    if (!ReadChunkHeader(in, length, type) || !Named(type, "IHDR") || length != 13 || !in.Read(ihdr + 4, 13))
        return false;
    std::memcpy(ihdr, type, 4);
    if (!ChecksumIs(in, crc32(0, ihdr, 17)))
        return false;
    const std::uint32_t width = BigEndian32(ihdr, 4);
    const std::uint32_t height = BigEndian32(ihdr, 8);
    const int depth = ihdr[12];
    const int colourType = ihdr[13];
    if (width == 0 || height == 0 || width > LongestChunk || height > LongestChunk
        || (depth != 8 && depth != 16) || ihdr[14] != 0 || ihdr[15] != 0 || ihdr[16] != 0)
        return false;
    png.SampleBytes = depth / 8;
    switch (colourType) {
    case 0:
        png.Channels = 1;
        break;
    case 4:
        png.Channels = 2;
        break;
    case 2:
        png.Channels = 3;
        break;
    case 6:
        png.Channels = 4;
        break;
    default:
        return false;
    }
    png.Width = static_cast<int>(width);
    png.Height = static_cast<int>(height);
    for (;;) {
        if (!ReadChunkHeader(in, length, type))
            return false;
        if (Named(type, "IDAT")) {
            imageDataLength = length;
            return true;
        }
        // Critical chunks (PLTE, IEND, unknown ones) and transparency are libpng's to judge.
        const bool critical = type[0] >= 'A' && type[0] <= 'Z';
        if (critical || Named(type, "tRNS") || !SkipChunk(in, length, type))
            return false;
    }
}

// The header of a file the pipeline takes, as far as its head shows; empty for another.
std::optional<PlainPng> PlainHeader(const unsigned char* head, std::size_t size) {
    Source bytes = Source::FromMemory(head, size);
    Input in(bytes, 4096);
    PlainPng png;
    std::uint32_t length = 0;
    if (!ReadToImageData(in, png, length))
        return std::nullopt;
    return png;
}

class PlainPipeline final : public PngPipeline {
public:
    PlainPipeline(Source& source, Color background, const PlainPng& png)
        : source_(source)
        , background_(background)
        , png_(png)
        , rowBytes_(png.Stride() - 1)
        , ringRows_(static_cast<int>(
              std::min<std::size_t>(std::max<std::size_t>(RingBytes / png.Stride(), FewestRingRows),
                  static_cast<std::size_t>(png.Height))))
        , handedRows_(static_cast<int>(std::max<std::size_t>(1, HandedBytes / png.Stride())))
        , ring_(static_cast<std::size_t>(ringRows_) * png.Stride())
        , previous_(rowBytes_)
        , current_(rowBytes_) { }

    ~PlainPipeline() override { StopInflating(); }
    PlainPipeline(const PlainPipeline&) = delete;
    PlainPipeline& operator=(const PlainPipeline&) = delete;

    bool Start() {
        try {
            inflating_ = std::thread([this] { Inflate(); });
        } catch (const std::system_error&) {
            return false;
        }
        return true;
    }

    int RowsRead() const override { return rowsRead_; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        int done = 0;
        bool unfiltered = !doubted_;
        while (done < count && rowsRead_ < png_.Height && unfiltered) {
            int ready = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return inflated_ > rowsRead_ || ended_; });
                ready = inflated_ - rowsRead_;
            }
            if (ready == 0)
                break; // the inflating stopped short
            const int rowsNow = std::min(ready, count - done);
            for (int i = 0; i < rowsNow && unfiltered; ++i) {
                const unsigned char* filtered
                    = ring_.data() + static_cast<std::size_t>(rowsRead_ % ringRows_) * png_.Stride();
                unfiltered = UnfilterPngRow(filtered[0], filtered + 1, previous_.data(), current_.data(),
                    rowBytes_, png_.PixelBytes());
                if (!unfiltered)
                    break; // a filter libpng is to judge
                Convert(current_.data(), rows[done]);
                std::swap(previous_, current_);
                ++rowsRead_;
                ++done;
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                released_ = rowsRead_;
            }
            changed_.notify_all();
        }
        doubted_ = done < count && rowsRead_ < png_.Height;
        if (doubted_)
            StopInflating();
        return done;
    }

    bool Sound() override {
        if (doubted_ || rowsRead_ < png_.Height)
            return false;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return ended_; });
        return sound_;
    }

private:
    void Convert(const unsigned char* in, std::uint32_t* out) const {
        if (png_.SampleBytes == 2)
            ConvertSamples<2>(in, out);
        else
            ConvertSamples<1>(in, out);
    }

    // A row of samples of Bytes bytes each into colours; 16-bit samples become 8 bits to the
    // nearest before alpha is blended, as libpng's scaling gives them.
    template <int Bytes> void ConvertSamples(const unsigned char* in, std::uint32_t* out) const {
        const auto eight = [](const unsigned char* sample) {
            if constexpr (Bytes == 2)
                return EightBitsOf(static_cast<std::uint16_t>(sample[0] << 8 | sample[1]));
            else
                return static_cast<int>(sample[0]);
        };
        const int width = png_.Width;
        switch (png_.Channels) {
        case 1:
            for (int x = 0; x < width; ++x, in += Bytes) {
                const int grey = eight(in);
                out[x] = Rgb(grey, grey, grey);
            }
            break;
        case 2:
            for (int x = 0; x < width; ++x, in += 2 * Bytes) {
                const int grey = eight(in);
                const int alpha = eight(in + Bytes);
                out[x]
                    = alpha == 255 ? Rgb(grey, grey, grey) : BlendOver(grey, grey, grey, alpha, background_);
            }
            break;
        case 3:
            for (int x = 0; x < width; ++x, in += 3 * Bytes)
                out[x] = Rgb(eight(in), eight(in + Bytes), eight(in + 2 * Bytes));
            break;
        default:
            for (int x = 0; x < width; ++x, in += 4 * Bytes) {
                const int red = eight(in);
                const int green = eight(in + Bytes);
                const int blue = eight(in + 2 * Bytes);
                const int alpha = eight(in + 3 * Bytes);
                out[x]
                    = alpha == 255 ? Rgb(red, green, blue) : BlendOver(red, green, blue, alpha, background_);
            }
            break;
        }
    }

    // Ends the inflating thread, at once even in a long read of ancillary data.
    void StopInflating() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (inflating_.joinable())
            inflating_.join();
    }

    void End(bool sound) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
            sound_ = sound;
        }
        changed_.notify_all();
    }

    // The inflating thread: the file read through, its rows inflated into the ring.
    void Inflate() {
        try {
            End(InflateFile());
        } catch (...) {
            End(false); // memory: libpng takes over, and says so if it has none either
        }
    }

    // What feeding gives: image data in the inflater's input, no more of it (the next chunk's
    // header read), or damage.
    enum class Fed { Data, NoMore, Damaged };

    bool InflateFile() {
        Input in(source_, InputBytes);
        PlainPng again;
        std::uint32_t chunkLeft = 0;
        if (!ReadToImageData(in, again, chunkLeft) || again != png_ || chunkLeft > png_.StoredBytes())
            return false;
        // ISA-L inflates at twice zlib's speed; it checks the zlib header and the Adler-32.
        auto z = std::make_unique<inflate_state>();
        isal_inflate_init(z.get());
        z->crc_flag = ISAL_ZLIB;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>("IDAT"), 4);
        std::uint32_t nextLength = 0;
        unsigned char nextType[4] = {};
        bool noMore = false;
        const auto feed = [&]() -> Fed {
            while (z->avail_in == 0) {
                if (chunkLeft == 0) {
                    if (!ChecksumIs(in, crc) || !ReadChunkHeader(in, nextLength, nextType))
                        return Fed::Damaged;
                    if (!Named(nextType, "IDAT"))
                        return Fed::NoMore;
                    if (nextLength > png_.StoredBytes())
                        return Fed::Damaged;
                    chunkLeft = nextLength;
                    crc = crc32(0, nextType, 4);
                    continue;
                }
                std::size_t got = 0;
                const unsigned char* bytes = in.Next(chunkLeft, got);
                if (bytes == nullptr)
                    return Fed::Damaged;
                // ISA-L's checksum is zlib's, at several times its speed: the image data's
                // checksum is much of the inflating thread's work beside the inflating.
                crc = crc32_gzip_refl(static_cast<std::uint32_t>(crc), bytes, got);
                chunkLeft -= static_cast<std::uint32_t>(got);
                z->next_in = const_cast<std::uint8_t*>(bytes);
                z->avail_in = static_cast<std::uint32_t>(got);
            }
            return Fed::Data;
        };
        // Inflates until the output is full (Filled) or the stream ends (Ended), feeding the
        // image data as it is needed.
        enum class Pumped { Filled, Ended, Damaged };
        const auto pump = [&]() -> Pumped {
            for (;;) {
                if (z->avail_in == 0 && !noMore) {
                    const Fed fed = feed();
                    if (fed == Fed::Damaged)
                        return Pumped::Damaged;
                    noMore = fed == Fed::NoMore;
                }
                const std::uint32_t before = z->avail_in;
                const std::uint32_t room = z->avail_out;
                if (isal_inflate(z.get()) != ISAL_DECOMP_OK)
                    return Pumped::Damaged;
                if (z->block_state == ISAL_BLOCK_FINISH)
                    return Pumped::Ended;
                if (z->avail_out == 0)
                    return Pumped::Filled;
                // Neither input taken nor output given: the data ends before the stream does.
                if (noMore && z->avail_in == before && z->avail_out == room)
                    return Pumped::Damaged;
            }
        };

        const std::size_t stride = png_.Stride();
        int inflated = 0;
        bool streamEnded = false;
        while (inflated < png_.Height) {
            int room = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stopping_ || inflated - released_ < ringRows_; });
                if (stopping_)
                    return false;
                room = ringRows_ - (inflated - released_);
            }
            const int slot = inflated % ringRows_;
            const int rows = std::min({ room, ringRows_ - slot, png_.Height - inflated, handedRows_ });
            z->next_out = ring_.data() + static_cast<std::size_t>(slot) * stride;
            z->avail_out = static_cast<std::uint32_t>(static_cast<std::size_t>(rows) * stride);
            const Pumped result = pump();
            if (result == Pumped::Damaged)
                return false;
            if (result == Pumped::Ended && (z->avail_out != 0 || inflated + rows != png_.Height))
                return false; // not enough image data
            streamEnded = result == Pumped::Ended;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                inflated_ = inflated += rows;
            }
            changed_.notify_all();
        }
        if (!streamEnded) {
            // Nothing may follow the rows but the stream's end and its checksum.
            unsigned char spare = 0;
            z->next_out = &spare;
            z->avail_out = 1;
            if (pump() != Pumped::Ended || z->avail_out != 1)
                return false;
        }
        if (z->avail_in != 0 || chunkLeft != 0)
            return false; // more data after the stream's end
        if (!noMore && (!ChecksumIs(in, crc) || !ReadChunkHeader(in, nextLength, nextType)))
            return false;
        // Ancillary chunks up to IEND.
        for (;;) {
            if (Named(nextType, "IEND"))
                return nextLength == 0 && ChecksumIs(in, crc32(0, nextType, 4));
            if (nextType[0] < 'a' || !SkipChunk(in, nextLength, nextType, &stopping_)
                || !ReadChunkHeader(in, nextLength, nextType))
                return false;
        }
    }

    Source& source_;
    const Color background_;
    const PlainPng png_;
    const std::size_t rowBytes_;
    const int ringRows_;
    const int handedRows_;
    std::vector<unsigned char> ring_; // filtered rows, each with its filter byte
    std::vector<unsigned char> previous_;
    std::vector<unsigned char> current_;
    int rowsRead_ = 0; // unfiltered and given
    bool doubted_ = false; // it stopped short of the rows: no more are given

    std::mutex mutex_;
    std::condition_variable changed_;
    int inflated_ = 0;
    int released_ = 0; // rows the reader is done with: their room is free
    bool ended_ = false;
    bool sound_ = false; // the whole file, to IEND, as the pipeline takes it
    std::atomic<bool> stopping_ { false }; // set under the lock; read outside it by long reads
    std::thread inflating_;
};

} // namespace

namespace {

// The bytes the pipeline holds for a picture of that header, beyond libpng's own.
std::uint64_t HeldBytes(const PlainPng& png) {
    const std::uint64_t stride = png.Stride();
    const std::uint64_t ring = std::max<std::uint64_t>(RingBytes, FewestRingRows * stride);
    const std::uint64_t width = static_cast<std::uint64_t>(png.Width);
    // The ring, two unfiltered rows, the input, ISA-L's state, and a row for libpng to skip
    // the given rows into on taking over.
    return ring + 2 * stride + InputBytes + InflateBytes + 4 * width;
}

// The header of the file in source the pipeline takes, as far as its head shows, with enough
// bytes for its rows; empty for another.
std::optional<PlainPng> TakenHeader(const Source& source) {
    const std::optional<PlainPng> png = PlainHeader(source.Head(), source.HeadSize());
    // A file too short for its rows is refused from its header.
    if (!png || PngRowsCannotFit(png->StoredBytes(), source.Size()))
        return std::nullopt;
    return png;
}

} // namespace

std::optional<std::uint64_t> PngPipelineBytes(const Source& source) {
    const std::optional<PlainPng> png = TakenHeader(source);
    if (!png)
        return std::nullopt;
    return HeldBytes(*png);
}

std::unique_ptr<PngPipeline> StartPngPipeline(Source& source, Color background) {
    const std::optional<PlainPng> png = TakenHeader(source);
    if (!png)
        return nullptr;
    auto pipeline = std::make_unique<PlainPipeline>(source, background, *png);
    if (!pipeline->Start())
        return nullptr;
    return pipeline;
}

} // namespace pictures
