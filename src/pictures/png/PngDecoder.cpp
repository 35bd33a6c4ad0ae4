#include "PngDecoder.h"

#include "Messages.h"
#include "PixelConversion.h"
#include "pictures/Limits.h"
#include "pictures/Source.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <png.h>

namespace pictures {

// libpng gives R, G, B, A (or a zero filler) bytes, which are the surface's 0x00BBGGRR words
// as they lie in memory on this machine.
static_assert(std::endian::native == std::endian::little);

struct PngDecoder::State {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    // The source, read in order through a buffer.
    Source* Stream = nullptr;
    std::vector<unsigned char> Buffer;
    std::size_t BufferAt = 0;
    std::size_t BufferEnd = 0;

    std::size_t HeaderAllocationLimit = 0; // while the header is read; 0: none
    bool EndedEarly = false;
    bool ReadFailed = false;
    bool OutOfMemory = false;
    bool Failed = false;
    bool HeaderRead = false;
    bool RowsStarted = false;
    bool Alpha = false;
    int Passes = 1;
    std::uint64_t StoredPixelBits = 0; // bits a pixel as stored in the file
    int RowsDone = 0; // of the last pass: rows final in the output
    bool AllRowsDone = false;
    Color Background = White;
    char Reason[200] = {};
    std::string Message;
};

namespace {

using State = PngDecoder::State;

constexpr std::size_t StreamBufferBytes = std::size_t { 1 } << 16;
// The largest colour profile read; real ones, CMYK tables included, take a few MB at most.
constexpr std::size_t MaxProfileBytes = std::size_t { 64 } << 20;
// libpng's pieces of image data: large enough that its calls per piece cost nothing.
constexpr std::size_t InputPieceBytes = std::size_t { 1 } << 16;

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto& s = *static_cast<State*>(png_get_error_ptr(png));
    std::snprintf(s.Reason, sizeof s.Reason, "%s", message);
    png_longjmp(png, 1);
}

// A warning leaves a whole picture: it is dropped.
void OnWarning(png_structp, png_const_charp) { }

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
    const std::size_t limit = static_cast<State*>(png_get_mem_ptr(png))->HeaderAllocationLimit;
    if (limit != 0 && size > limit)
        return nullptr; // a chunk of the header that libpng then drops
    void* memory = std::malloc(size);
    if (memory == nullptr)
        static_cast<State*>(png_get_mem_ptr(png))->OutOfMemory = true;
    return memory;
}

void Release(png_structp, png_voidp memory) {
    std::free(memory);
}

// Fills out with the next bytes of the source; false at its end or on a failed read.
bool NextBytes(State& s, unsigned char* out, std::size_t length) {
    while (length > 0) {
        if (s.BufferAt == s.BufferEnd) {
            const std::ptrdiff_t got = s.Stream->Read(s.Buffer.data(), s.Buffer.size());
            if (got <= 0) {
                (got < 0 ? s.ReadFailed : s.EndedEarly) = true;
                return false;
            }
            s.BufferAt = 0;
            s.BufferEnd = static_cast<std::size_t>(got);
        }
        const std::size_t count = std::min(length, s.BufferEnd - s.BufferAt);
        std::memcpy(out, s.Buffer.data() + s.BufferAt, count);
        s.BufferAt += count;
        out += count;
        length -= count;
    }
    return true;
}

void ReadData(png_structp png, png_bytep out, png_size_t length) {
    if (!NextBytes(*static_cast<State*>(png_get_io_ptr(png)), out, length))
        png_error(png, "its data ends early");
}

// Blends a row of R, G, B, A pixels over the background, in place.
void BlendRow(std::uint32_t* row, std::size_t count, Color background) {
    for (std::size_t x = 0; x < count; ++x) {
        const std::uint32_t c = row[x];
        const int alpha = static_cast<int>(c >> 24);
        row[x] = alpha == 255 ? c & 0x00FFFFFFu
                              : BlendOver(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                  static_cast<int>((c >> 16) & 0xFF), alpha, background);
    }
}

} // namespace

PngDecoder::PngDecoder(Source& source)
    : state_(std::make_unique<State>()) {
    state_->Stream = &source;
    state_->Buffer.resize(StreamBufferBytes);
}

PngDecoder::~PngDecoder() {
    if (state_->Png != nullptr)
        png_destroy_read_struct(&state_->Png, state_->Info != nullptr ? &state_->Info : nullptr, nullptr);
}

// Every method that calls into libpng sets its jump point first and holds nothing with a
// destructor after it: an error leaves libpng by longjmp to that point. The state lives on
// the heap, so nothing changed after the jump point is lost on the way back.
#define PNG_GUARD(s, onError)                                                                                \
    if (setjmp(png_jmpbuf((s).Png)) != 0) {                                                                  \
        Fail(s);                                                                                             \
        onError;                                                                                             \
    }

namespace {

// Records the failure's message: a read that failed, an early end, or libpng's reason.
void Fail(State& s) {
    s.Failed = true;
    if (s.ReadFailed)
        s.Message = s.Stream->Message();
    else if (s.EndedEarly)
        s.Message = EndsEarlyMessage(PictureKind::Png);
    else if (s.OutOfMemory)
        s.Message = OutOfMemoryMessage(0);
    else
        s.Message = DamagedMessage(PictureKind::Png, s.Reason);
}

// What the loader does with a failure libpng met for want of memory.
void ThrowIfOutOfMemory(const State& s) {
    if (s.OutOfMemory && !s.ReadFailed && !s.EndedEarly)
        throw std::bad_alloc();
}

} // namespace

bool PngDecoder::ReadHeader() {
    State& s = *state_;
    if (s.Png != nullptr)
        return s.HeaderRead; // read once only
    s.Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning, &s, Allocate, Release);
    if (s.Png == nullptr)
        throw std::bad_alloc();
    PNG_GUARD(s, {
        ThrowIfOutOfMemory(s);
        return false;
    });
    s.Info = png_create_info_struct(s.Png);
    if (s.Info == nullptr)
        png_error(s.Png, "Out of memory");
    png_set_read_fn(s.Png, &s, ReadData);
    // Any size reaches the caller's limits, which name the size in their refusal.
    png_set_user_limits(s.Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Only IHDR, PLTE, tRNS, IDAT and IEND are used, and the colour description; every other
    // chunk, known or not, is skipped without being held, so no length of one makes libpng
    // allocate anything, and none is refused for its length alone.
    png_set_keep_unknown_chunks(s.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // The colour description: iCCP, which libpng inflates and checks itself, and cICP, which
    // this libpng does not know, kept once (the cache's count stops after one chunk kept).
    png_set_keep_unknown_chunks(
        s.Png, PNG_HANDLE_CHUNK_AS_DEFAULT, reinterpret_cast<png_const_bytep>("iCCP"), 1);
    png_set_keep_unknown_chunks(s.Png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<png_const_bytep>("cICP"), 1);
    png_set_chunk_cache_max(s.Png, 3);
    png_set_chunk_malloc_max(s.Png, 0);
    png_set_benign_errors(s.Png, 1);
    // Files whose zlib header claims too small a window still decode, as other viewers show
    // them; the window is zlib's largest, 32 KiB, either way.
    png_set_option(s.Png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_set_compression_buffer_size(s.Png, InputPieceBytes);
    // A profile claiming more than that is dropped, not allocated: libpng takes the size from
    // the profile's own header before it inflates it.
    s.HeaderAllocationLimit = MaxProfileBytes;
    png_read_info(s.Png, s.Info);
    s.HeaderAllocationLimit = 0;
    // Taken now: once the rows' conversions are set up, libpng tells of its output instead.
    s.StoredPixelBits = png_get_channels(s.Png, s.Info) * png_get_bit_depth(s.Png, s.Info);
    s.HeaderRead = true;
    return true;
}

int PngDecoder::Width() const {
    return state_->HeaderRead ? static_cast<int>(png_get_image_width(state_->Png, state_->Info)) : 0;
}

int PngDecoder::Height() const {
    return state_->HeaderRead ? static_cast<int>(png_get_image_height(state_->Png, state_->Info)) : 0;
}

bool PngDecoder::Interlaced() const {
    return state_->HeaderRead && png_get_interlace_type(state_->Png, state_->Info) != PNG_INTERLACE_NONE;
}

std::uint64_t PngDecoder::BufferBytes() const {
    // Two rows at the widest a row gets (8 bytes a pixel), the input pieces, zlib's window
    // and state, and the stream's buffer.
    return 2 * (8 * static_cast<std::uint64_t>(Width()) + 64) + InputPieceBytes + (64 << 10)
        + StreamBufferBytes;
}

ColourDescription PngDecoder::Colour() const {
    const State& s = *state_;
    ColourDescription colour;
    if (!s.HeaderRead)
        return colour;
    if ((png_get_color_type(s.Png, s.Info) & PNG_COLOR_MASK_COLOR) == 0)
        colour.Samples = StoredSamples::Grey;
    png_unknown_chunkp chunks = nullptr;
    const int count = png_get_unknown_chunks(s.Png, s.Info, &chunks);
    for (int i = 0; i < count; ++i) {
        const png_unknown_chunk& chunk = chunks[i];
        // Primaries, transfer, matrix (0: R, G, B as they are) and the full-range flag.
        if (std::memcmp(chunk.name, "cICP", 4) == 0 && chunk.size == 4 && chunk.data[2] == 0
            && chunk.data[3] == 1) {
            colour.Coded = CodedColours { chunk.data[0], chunk.data[1] };
            return colour;
        }
    }
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(s.Png, s.Info, &name, &compression, &profile, &length) != 0 && profile != nullptr)
        colour.Icc = std::make_shared<const std::vector<unsigned char>>(profile, profile + length);
    return colour;
}

bool PngDecoder::TooShortFor(std::uint64_t fileBytes) const {
    const State& s = *state_;
    if (!s.HeaderRead)
        return false;
    // Each row as stored: its filter byte and its samples, packed (interlaced pictures store
    // a few bytes more).
    const std::uint64_t storedBytes = static_cast<std::uint64_t>(Height())
        * (1 + (s.StoredPixelBits * static_cast<std::uint64_t>(Width()) + 7) / 8);
    return PngRowsCannotFit(storedBytes, fileBytes);
}

bool PngRowsCannotFit(std::uint64_t storedBytes, std::uint64_t fileBytes) {
    // Deflate packs at most 1032 bytes into one (a 258-byte match in two bits).
    constexpr std::uint64_t MaxDeflateRatio = 1032;
    return fileBytes < storedBytes / MaxDeflateRatio;
}

bool PngDecoder::StartRows(Color background) {
    State& s = *state_;
    if (!s.HeaderRead || s.Failed)
        return false;
    s.Background = background;
    PNG_GUARD(s, {
        ThrowIfOutOfMemory(s);
        return false;
    });
    const int colorType = png_get_color_type(s.Png, s.Info);
    s.Alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(s.Png, s.Info, PNG_INFO_tRNS) != 0;
    // Palette to R, G, B; grey of 1, 2 or 4 bits to 8; tRNS to an alpha channel.
    png_set_expand(s.Png);
    // 16-bit samples to 8 bits to the nearest, v * 255 / 65535 rounded: libpng's scaling
    // (not its stripping, which truncates) gives EightBitsOf for every value.
    png_set_scale_16(s.Png);
    png_set_gray_to_rgb(s.Png);
    if (!s.Alpha)
        png_set_filler(s.Png, 0, PNG_FILLER_AFTER);
    s.Passes = png_set_interlace_handling(s.Png);
    png_read_update_info(s.Png, s.Info);
    if (png_get_bit_depth(s.Png, s.Info) != 8 || png_get_channels(s.Png, s.Info) != 4
        || png_get_rowbytes(s.Png, s.Info) != 4 * static_cast<std::size_t>(Width()))
        png_error(s.Png, "its rows cannot be converted"); // not met with libpng 1.6
    s.RowsStarted = true;
    return true;
}

bool PngDecoder::ReadPicture(std::uint32_t* pixels) {
    State& s = *state_;
    if (!s.RowsStarted || s.Failed)
        return false;
    const std::size_t width = static_cast<std::size_t>(Width());
    const int height = Height();
    PNG_GUARD(s, {
        ThrowIfOutOfMemory(s);
        return false;
    });
    const bool blendRows = s.Alpha && s.Passes == 1; // each row while it is in the cache
    for (int pass = 0; pass < s.Passes; ++pass)
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
            png_read_row(s.Png, reinterpret_cast<png_bytep>(row), nullptr);
            if (blendRows)
                BlendRow(row, width, s.Background);
        }
    s.RowsDone = height;
    s.AllRowsDone = true;
    // An interlaced picture's pixels are all in only after the last pass.
    if (s.Alpha && !blendRows)
        BlendRow(pixels, width * static_cast<std::size_t>(height), s.Background);
    return true;
}

int PngDecoder::ReadRows(std::uint32_t* const* rows, int count) {
    State& s = *state_;
    if (!s.RowsStarted || s.Failed)
        return -1;
    if (s.Passes != 1) {
        s.Failed = true;
        s.Message = DamagedMessage(PictureKind::Png, "an interlaced picture cannot be read in bands");
        return -1;
    }
    const int width = Width();
    const int height = Height();
    PNG_GUARD(s, {
        ThrowIfOutOfMemory(s);
        return -1;
    });
    int done = 0;
    while (done < count && s.RowsDone < height) {
        png_read_row(s.Png, reinterpret_cast<png_bytep>(rows[done]), nullptr);
        if (s.Alpha)
            BlendRow(rows[done], static_cast<std::size_t>(width), s.Background);
        ++done;
        ++s.RowsDone;
    }
    s.AllRowsDone = s.RowsDone == height;
    return done;
}

int PngDecoder::RowsRead() const {
    return state_->RowsDone;
}

bool PngDecoder::FinishRows() {
    State& s = *state_;
    if (s.Failed || !s.AllRowsDone)
        return false;
    if (setjmp(png_jmpbuf(s.Png)) != 0) {
        // The file ending after the last row has cost no pixel.
        if (s.EndedEarly)
            return true;
        Fail(s);
        ThrowIfOutOfMemory(s);
        return false;
    }
    png_read_end(s.Png, nullptr);
    return true;
}

const std::string& PngDecoder::Message() const {
    return state_->Message;
}

} // namespace pictures
