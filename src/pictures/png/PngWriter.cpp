#include "pictures/PngWriter.h"

#include "BitRow.h"
#include "WriteAll.h"

#include <bit>
#include <cerrno>
#include <csetjmp>
#include <new>
#include <vector>

#include <png.h>
#include <zlib.h>

namespace pictures {

// A colour 0x00BBGGRR lies in memory as the bytes R, G, B, 0 on this machine.
static_assert(std::endian::native == std::endian::little);

struct PngRowWriter::State {
    int Fd = -1;
    int Width = 0;
    int Height = 0;
    PngPixels Pixels = PngPixels::BlackAndWhite;
    DrawingStyle Style;
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    std::vector<unsigned char> Row; // one bit per pixel, the first pixel in the top bit
    std::vector<unsigned char> Out; // bytes on their way to the file
    int WriteErrno = 0;
    bool Failed = false;
    std::string Reason;
};

namespace {

constexpr std::size_t OutBufferBytes = 1 << 16;

bool Flush(PngRowWriter::State& s) {
    if (!s.Out.empty() && !platform::WriteAll(s.Fd, s.Out.data(), s.Out.size())) {
        s.WriteErrno = errno != 0 ? errno : EIO;
        return false;
    }
    s.Out.clear();
    return true;
}

// Allocates nothing: an exception must not cross libpng's frames.
void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto& s = *static_cast<PngRowWriter::State*>(png_get_io_ptr(png));
    if (s.Out.size() + length > s.Out.capacity() && !Flush(s))
        png_error(png, "write failed");
    if (length > s.Out.capacity()) {
        if (!platform::WriteAll(s.Fd, data, length)) {
            s.WriteErrno = errno != 0 ? errno : EIO;
            png_error(png, "write failed");
        }
        return;
    }
    s.Out.insert(s.Out.end(), data, data + length);
    if (s.Out.size() >= OutBufferBytes && !Flush(s))
        png_error(png, "write failed");
}

void FlushData(png_structp) { }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto& s = *static_cast<PngRowWriter::State*>(png_get_error_ptr(png));
    s.Reason = message;
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) { }

// Runs work, which calls into libpng, with the jump point for libpng's errors set in this
// frame. work must hold nothing with a destructor, since an error leaves it by longjmp.
template <class Work> bool Guarded(PngRowWriter::State& s, const Work& work) {
    if (s.Failed)
        return false;
    if (setjmp(png_jmpbuf(s.Png)) != 0) {
        s.Failed = true;
        return false;
    }
    work();
    return true;
}

} // namespace

PngRowWriter::PngRowWriter(int fd, int width, int height, PngPixels pixels, const DrawingStyle& style)
    : state_(std::make_unique<State>()) {
    state_->Fd = fd;
    state_->Width = width;
    state_->Height = height;
    state_->Pixels = pixels;
    state_->Style = style;
    if (pixels == PngPixels::BlackAndWhite)
        state_->Row.resize((static_cast<std::size_t>(width) + 7) / 8);
    state_->Out.reserve(OutBufferBytes);
}

PngRowWriter::~PngRowWriter() {
    if (state_->Png != nullptr)
        png_destroy_write_struct(&state_->Png, state_->Info != nullptr ? &state_->Info : nullptr);
}

bool PngRowWriter::Start() {
    State& s = *state_;
    s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    if (s.Png != nullptr)
        s.Info = png_create_info_struct(s.Png);
    if (s.Png == nullptr || s.Info == nullptr)
        throw std::bad_alloc();
    const bool started = Guarded(s, [&] {
        png_set_write_fn(s.Png, &s, WriteData, FlushData);
        const bool blackAndWhite = s.Pixels == PngPixels::BlackAndWhite;
        // A sketch's rows are runs of white broken by black marks: deflate's run-length
        // matching finds what its full search finds there, a little better even, at a small
        // part of the cost. Unfiltered, as libpng leaves rows of one bit.
        if (blackAndWhite)
            png_set_compression_strategy(s.Png, Z_RLE);
        png_set_IHDR(s.Png, s.Info, static_cast<png_uint_32>(s.Width), static_cast<png_uint_32>(s.Height),
            blackAndWhite ? 1 : 8, blackAndWhite ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (blackAndWhite) {
            // A row's bit is 1 for white (PackWhiteBits): index 1 is the paper.
            const DrawingStyle& style = s.Style;
            png_color palette[2] = { { static_cast<png_byte>(platform::RedOf(style.Ink)),
                                         static_cast<png_byte>(platform::GreenOf(style.Ink)),
                                         static_cast<png_byte>(platform::BlueOf(style.Ink)) },
                { 255, 255, 255 } };
            png_set_PLTE(s.Png, s.Info, palette, 2);
            if (style.TransparentPaper) {
                png_byte alpha[2] = { 255, 0 };
                png_set_tRNS(s.Png, s.Info, alpha, 2, nullptr);
            }
        }
        const png_uint_32 perMetre = PixelsPerMetre(s.Style.Dpi);
        png_set_pHYs(s.Png, s.Info, perMetre, perMetre, PNG_RESOLUTION_METER);
        png_write_info(s.Png, s.Info);
        // Colours come as the bytes R, G, B and a fourth, which libpng leaves out.
        if (!blackAndWhite)
            png_set_filler(s.Png, 0, PNG_FILLER_AFTER);
    });
    return started || EncoderFailure();
}

bool PngRowWriter::EncoderFailure() {
    const State& s = *state_;
    // libpng's "Out of memory", and zlib's "insufficient memory" through it.
    if (s.WriteErrno == 0 && s.Reason.find("memory") != std::string::npos)
        throw std::bad_alloc();
    return s.WriteErrno != 0 ? FailWriting(s.WriteErrno) : Fail("The PNG encoder failed: " + s.Reason + ".");
}

bool PngRowWriter::WriteRow(const std::uint32_t* colours) {
    State& s = *state_;
    const unsigned char* row = reinterpret_cast<const unsigned char*>(colours);
    if (s.Pixels == PngPixels::BlackAndWhite) {
        PackWhiteBits(colours, s.Width, s.Row.data());
        row = s.Row.data();
    }
    return Guarded(s, [&] { png_write_row(s.Png, row); }) || EncoderFailure();
}

bool PngRowWriter::Finish() {
    State& s = *state_;
    if (!Guarded(s, [&] { png_write_end(s.Png, s.Info); }))
        return EncoderFailure();
    return Flush(s) || FailWriting(s.WriteErrno);
}

} // namespace pictures
