// GIF files: the first frame, decoded by giflib as it reads the source in order, on a canvas of
// the logical screen's size (the frame's own extent on a side the screen gives as 0). Pixels
// outside the frame, transparent ones and indexes with no colour take the background. A first
// frame whose data ends early is refused; the frames after it are never read, so damage there
// does not matter. The frame is gathered whole (its rows may be interlaced) in the surface the
// caller gathers in, or in memory of the decoder's own.
#include "Decoder.h"
#include "Kinds.h"
#include "Messages.h"
#include "pictures/Source.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace pictures {

namespace {

// The source's bytes as giflib asks for them, a few at a time: through a window read in order
// from a file, straight from memory when the source holds them.
class GifInput {
public:
    static constexpr std::size_t WindowBytes = std::size_t { 64 } << 10;

    explicit GifInput(Source& source)
        : source_(source) {
        if (source.Bytes() != nullptr) {
            at_ = source.Bytes();
            end_ = source.Bytes() + source.Size();
        }
    }

    int Read(GifByteType* out, int wanted) {
        std::size_t done = 0;
        const std::size_t size = static_cast<std::size_t>(std::max(wanted, 0));
        while (done < size) {
            if (at_ == end_ && !Refill())
                break;
            const std::size_t n = std::min(size - done, static_cast<std::size_t>(end_ - at_));
            std::memcpy(out + done, at_, n);
            at_ += n;
            done += n;
        }
        return static_cast<int>(done);
    }

    // What is held of the file meanwhile: the window, when it is read from a file.
    std::uint64_t HeldBytes() const { return source_.Bytes() != nullptr ? 0 : WindowBytes; }

    // Whether giflib has had every byte of the file.
    bool AllRead() const { return at_ == end_ && (source_.Bytes() != nullptr || ended_); }

private:
    bool Refill() {
        if (source_.Bytes() != nullptr || ended_)
            return false;
        window_.resize(WindowBytes);
        const std::ptrdiff_t got = source_.Read(window_.data(), window_.size());
        ended_ = got <= 0 || source_.Position() >= source_.Size();
        at_ = window_.data();
        end_ = window_.data() + std::max<std::ptrdiff_t>(got, 0);
        return got > 0;
    }

    Source& source_;
    std::vector<unsigned char> window_;
    const unsigned char* at_ = nullptr;
    const unsigned char* end_ = nullptr;
    bool ended_ = false;
};

int ReadFromSource(GifFileType* gif, GifByteType* out, int wanted) {
    return static_cast<GifInput*>(gif->UserData)->Read(out, wanted);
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

class GifDecoder final : public Decoder {
public:
    GifDecoder(Source& source, Color background)
        : input_(source)
        , background_(background) { }

    bool ReadHeader(PictureHeader& header) override {
        if (!OpenFirstFrame())
            return false;
        header.Width = CanvasWidth();
        header.Height = CanvasHeight();
        if (header.Width <= 0 || header.Height <= 0) {
            message_ = DamagedMessage(PictureKind::Gif, "its picture has no size");
            return false;
        }
        // giflib's code tables and one row of the frame, and the window the file is read
        // through.
        header.DecoderBytes = (64 << 10) + static_cast<std::uint64_t>(gif_->Image.Width) + input_.HeldBytes();
        return true;
    }

    void GatherInto(Surface& surface) override { target_ = &surface; }

    int ReadRows(std::uint32_t* const* rows, int count) override {
        if (failed_)
            return -1;
        if (canvas_ == nullptr && !Gather()) {
            failed_ = true;
            return -1;
        }
        const int n = std::min(count, canvas_->Height() - next_);
        const std::size_t width = static_cast<std::size_t>(canvas_->Width());
        for (int i = 0; i < n; ++i) {
            const std::uint32_t* row = canvas_->Bits() + static_cast<std::size_t>(next_ + i) * width;
            if (rows[i] != row)
                std::memcpy(rows[i], row, width * sizeof(std::uint32_t));
        }
        next_ += n;
        return n;
    }

    int RowsRead() const override { return next_; }

    bool Finish() override { return !failed_; }

    const std::string& Message() const override { return message_; }

private:
    // Reads up to the first frame's descriptor; false with message when the file ends or
    // breaks before it.
    bool OpenFirstFrame() {
        int error = 0;
        gif_.reset(DGifOpen(&input_, ReadFromSource, &error));
        if (!gif_) {
            message_ = GifMessage(error, input_.AllRead());
            return false;
        }
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR)
                return Failed();
            if (type == IMAGE_DESC_RECORD_TYPE)
                return DGifGetImageDesc(gif_.get()) != GIF_ERROR || Failed();
            if (type == TERMINATE_RECORD_TYPE) {
                message_ = "The GIF file holds no complete picture.";
                return false;
            }
            if (type == EXTENSION_RECORD_TYPE && !ReadExtension())
                return Failed();
        }
    }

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

    // The canvas: the logical screen, or where the screen gives no size, the frame's extent.
    int CanvasWidth() const { return gif_->SWidth > 0 ? gif_->SWidth : gif_->Image.Left + gif_->Image.Width; }
    int CanvasHeight() const {
        return gif_->SHeight > 0 ? gif_->SHeight : gif_->Image.Top + gif_->Image.Height;
    }

    bool Failed() {
        message_ = GifMessage(gif_->Error, input_.AllRead());
        return false;
    }

    // The frame decoded onto the canvas. Its rows first, the canvas around them last: a frame
    // that ends early leaves a big canvas untouched.
    bool Gather() {
        const int canvasWidth = CanvasWidth();
        const int canvasHeight = CanvasHeight();
        Surface* canvas = target_;
        if (canvas == nullptr) {
            own_.ResizeUnfilled(canvasWidth, canvasHeight);
            canvas = &own_;
        }
        const GifImageDesc& image = gif_->Image;
        // Every index has a colour: its own, or the background.
        std::array<Color, 256> colours {};
        colours.fill(background_);
        if (const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif_->SColorMap) {
            for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
                colours[i] = Rgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        }
        if (transparent_ >= 0)
            colours[transparent_] = background_;

        const int left = std::min(image.Left, canvasWidth);
        const int right = std::min(image.Left + std::max(image.Width, 0), canvasWidth);
        const int top = std::min(image.Top, canvasHeight);
        const int bottom = std::min(image.Top + std::max(image.Height, 0), canvasHeight);
        const bool onCanvas = right > left && bottom > top;
        if (image.Width > 0 && image.Height > 0 && !DecodeFrameRows(colours, *canvas))
            return false;
        for (int y = 0; y < canvasHeight; ++y) {
            std::uint32_t* row = canvas->Bits() + static_cast<std::size_t>(y) * canvasWidth;
            if (!onCanvas || y < top || y >= bottom) {
                std::fill(row, row + canvasWidth, background_);
            } else {
                std::fill(row, row + left, background_);
                std::fill(row + right, row + canvasWidth, background_);
            }
        }
        canvas_ = canvas;
        return true;
    }

    // The frame's rows, each written where it lies on the canvas (the parts past the canvas
    // left out). Interlaced frames store every eighth row from 0, then from 4, every fourth
    // from 2, and every second from 1.
    bool DecodeFrameRows(const std::array<Color, 256>& colours, Surface& canvas) {
        const GifImageDesc& image = gif_->Image;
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
        const int visible = std::clamp(canvas.Width() - image.Left, 0, image.Width);
        for (const int row : rows) {
            if (DGifGetLine(gif_.get(), line.data(), image.Width) == GIF_ERROR)
                return Failed();
            const int y = image.Top + row;
            if (y >= canvas.Height() || visible == 0)
                continue;
            std::uint32_t* out = canvas.Bits() + static_cast<std::size_t>(y) * canvas.Width() + image.Left;
            for (int x = 0; x < visible; ++x)
                out[x] = colours[line[x]];
        }
        return true;
    }

    GifInput input_;
    const Color background_;
    std::unique_ptr<GifFileType, GifCloser> gif_;
    int transparent_ = -1;
    Surface* target_ = nullptr;
    Surface own_;
    Surface* canvas_ = nullptr; // the canvas gathered
    bool failed_ = false;
    int next_ = 0;
    std::string message_;
};

class GifKindReader final : public KindReader {
public:
    KindAbilities Abilities() const override { return { true, false, false }; }
    std::unique_ptr<Decoder> Open(Source& source, Color background) const override {
        return std::make_unique<GifDecoder>(source, background);
    }
};

} // namespace

const KindReader& GifKind() {
    static const GifKindReader kind;
    return kind;
}

} // namespace pictures
