// GIF files: the first frame, decoded by giflib, on a canvas of the logical screen's size (the
// frame's own extent on a side the screen gives as 0). Pixels outside the frame, transparent
// ones and indexes with no colour take the background. A first frame whose data ends early is
// refused; the frames after it are never read, so damage there does not matter.
#include "Kinds.h"
#include "LegacyDecoder.h"
#include "LegacyReader.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pictures {

namespace {

struct MemorySource {
    const unsigned char* Data;
    std::size_t Size;
    std::size_t At;
};

int ReadFromMemory(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<MemorySource*>(gif->UserData);
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(wanted, 0)), source->Size - source->At);
    std::memcpy(out, source->Data + source->At, n);
    source->At += n;
    return static_cast<int>(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// giflib's error as a message. Whatever stops it once every byte is read is data that ends
// early, as is a frame whose codes stop before its last pixel.
std::string GifMessage(int error, bool allRead) {
    if (error == D_GIF_ERR_NOT_ENOUGH_MEM)
        throw std::bad_alloc();
    if (allRead || error == D_GIF_ERR_EOF_TOO_SOON)
        return EndsEarlyMessage(PictureKind::Gif);
    if (error == D_GIF_ERR_WRONG_RECORD)
        return DamagedMessage(PictureKind::Gif, "it holds a block of no kind a GIF file has");
    return DamagedMessage(PictureKind::Gif, "its picture data is broken");
}

// A GIF file opened and read up to its first frame's descriptor.
class FirstFrame {
public:
    FirstFrame(const unsigned char* data, std::size_t size)
        : source_ { data, size, 0 } { }

    // Reads up to the first frame; false with message when the file ends or breaks before it.
    bool Open(std::string& message) {
        int error = 0;
        gif_.reset(DGifOpen(&source_, ReadFromMemory, &error));
        if (!gif_) {
            message = GifMessage(error, source_.At == source_.Size);
            return false;
        }
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR)
                return Failed(message);
            if (type == IMAGE_DESC_RECORD_TYPE)
                return DGifGetImageDesc(gif_.get()) != GIF_ERROR || Failed(message);
            if (type == TERMINATE_RECORD_TYPE) {
                message = "The GIF file holds no complete picture.";
                return false;
            }
            if (type == EXTENSION_RECORD_TYPE && !ReadExtension())
                return Failed(message);
        }
    }

    GifFileType& Gif() { return *gif_; }
    int Transparent() const { return transparent_; }
    // The canvas: the logical screen, or where the screen gives no size, the frame's extent.
    int CanvasWidth() const { return gif_->SWidth > 0 ? gif_->SWidth : gif_->Image.Left + gif_->Image.Width; }
    int CanvasHeight() const {
        return gif_->SHeight > 0 ? gif_->SHeight : gif_->Image.Top + gif_->Image.Height;
    }
    bool Failed(std::string& message) const {
        message = GifMessage(gif_->Error, source_.At == source_.Size);
        return false;
    }

private:
    // An extension's blocks; a graphic control block gives the transparent index of the frame
    // that follows it.
    bool ReadExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR)
            return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
            transparent_ = (block[1] & 1) != 0 ? block[4] : -1;
        while (block != nullptr)
            if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR)
                return false;
        return true;
    }

    MemorySource source_;
    std::unique_ptr<GifFileType, GifCloser> gif_;
    int transparent_ = -1;
};

bool ReadGif(const unsigned char* data, std::size_t size, PictureHeader& header, std::string& message) {
    FirstFrame frame(data, size);
    if (!frame.Open(message))
        return false;
    header.Kind = PictureKind::Gif;
    header.Width = frame.CanvasWidth();
    header.Height = frame.CanvasHeight();
    if (header.Width <= 0 || header.Height <= 0) {
        message = DamagedMessage(PictureKind::Gif, "its picture has no size");
        return false;
    }
    // giflib's code tables and one row of the frame.
    header.DecoderBytes = (64 << 10) + static_cast<std::uint64_t>(frame.Gif().Image.Width);
    return true;
}

// The frame's rows, each written where it lies on the canvas (the parts past the canvas left
// out). Interlaced frames store every eighth row from 0, then from 4, every fourth from 2, and
// every second from 1.
bool DecodeFrameRows(
    FirstFrame& frame, const std::array<Color, 256>& colours, Surface& surface, std::string& message) {
    const GifImageDesc& image = frame.Gif().Image;
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(image.Height));
    if (image.Interlace) {
        constexpr int start[] = { 0, 4, 2, 1 };
        constexpr int step[] = { 8, 8, 4, 2 };
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < image.Height; y += step[pass])
                rows.push_back(y);
    } else {
        for (int y = 0; y < image.Height; ++y)
            rows.push_back(y);
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(image.Width));
    const int visible = std::clamp(surface.Width() - image.Left, 0, image.Width);
    for (const int row : rows) {
        if (DGifGetLine(&frame.Gif(), line.data(), image.Width) == GIF_ERROR)
            return frame.Failed(message);
        const int y = image.Top + row;
        if (y >= surface.Height() || visible == 0)
            continue;
        std::uint32_t* out = surface.Bits() + static_cast<std::size_t>(y) * surface.Width() + image.Left;
        for (int x = 0; x < visible; ++x)
            out[x] = colours[line[x]];
    }
    return true;
}

bool DecodeGif(const unsigned char* data, std::size_t size, const PictureHeader&, Color background,
    Surface& surface, std::string& message) {
    FirstFrame frame(data, size);
    if (!frame.Open(message))
        return false;
    const int canvasWidth = frame.CanvasWidth();
    const int canvasHeight = frame.CanvasHeight();
    if (canvasWidth <= 0 || canvasHeight <= 0) {
        message = DamagedMessage(PictureKind::Gif, "its picture has no size");
        return false;
    }
    const GifImageDesc& image = frame.Gif().Image;
    // Every index has a colour: its own, or the background.
    std::array<Color, 256> colours {};
    colours.fill(background);
    if (const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : frame.Gif().SColorMap) {
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            colours[i] = Rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    }
    if (frame.Transparent() >= 0)
        colours[frame.Transparent()] = background;

    // The frame's rows first, the canvas around them last: a frame that ends early leaves a big
    // canvas untouched.
    surface.ResizeUnfilled(canvasWidth, canvasHeight);
    const int left = std::min(image.Left, canvasWidth);
    const int right = std::min(image.Left + std::max(image.Width, 0), canvasWidth);
    const int top = std::min(image.Top, canvasHeight);
    const int bottom = std::min(image.Top + std::max(image.Height, 0), canvasHeight);
    const bool onCanvas = right > left && bottom > top;
    if (image.Width > 0 && image.Height > 0 && !DecodeFrameRows(frame, colours, surface, message))
        return false;
    for (int y = 0; y < canvasHeight; ++y) {
        std::uint32_t* row = surface.Bits() + static_cast<std::size_t>(y) * canvasWidth;
        if (!onCanvas || y < top || y >= bottom) {
            std::fill(row, row + canvasWidth, background);
        } else {
            std::fill(row, row + left, background);
            std::fill(row + right, row + canvasWidth, background);
        }
    }
    return true;
}

} // namespace

const LegacyReader GifReader { ReadGif, DecodeGif, nullptr, nullptr, nullptr };

// Read through its table of routes until it has a decoder of its own.
const KindReader& GifKind() {
    static const LegacyKind kind(GifReader);
    return kind;
}

} // namespace pictures
