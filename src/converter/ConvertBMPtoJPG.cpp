// The converter: validated bitmap rows in, the picture library's JPEG writer out, through a temporary file
// beside the destination that is renamed over it once complete. The JPEG records the bitmap's
// resolution. The temporary file is removed
// if the process is ended by SIGINT, SIGTERM or SIGHUP meanwhile, whichever program the
// converter runs in.
#include "ConvertBMPtoJPG.h"

#include "BmpSource.h"
#include "SignalCleanup.h"
#include "UniqueFile.h"
#include "pictures/JpegWriter.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quilmarrow {

namespace {

class SourceFile {
public:
    explicit SourceFile(const char* path)
        : fd_(open(path, O_RDONLY | O_CLOEXEC)) { }
    ~SourceFile() {
        if (fd_ >= 0)
            close(fd_);
    }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The converter's code for the writer's result.
int CodeOf(pictures::JpegResult result) {
    switch (result) {
    case pictures::JpegResult::Ok:
        return QM_OK;
    case pictures::JpegResult::TooLarge:
        return QM_ERR_TOO_LARGE;
    case pictures::JpegResult::Write:
        return QM_ERR_WRITE;
    case pictures::JpegResult::Encode:
        break;
    }
    return QM_ERR_ENCODE;
}

// writeError: on QM_ERR_WRITE, errno of the call that failed.
int Convert(const char* bmpPath, const char* jpgPath, pictures::JpegSettings settings, int& writeError) {
    SourceFile source(bmpPath);
    if (source.Fd() < 0)
        return QM_ERR_OPEN_SOURCE;
    struct stat info { };
    if (fstat(source.Fd(), &info) != 0 || !S_ISREG(info.st_mode))
        return QM_ERR_OPEN_SOURCE;
    BmpLayout layout;
    if (int result = ReadBmpLayout(source.Fd(), static_cast<std::uint64_t>(info.st_size), layout);
        result != QM_OK)
        return result;
    // The JPEG says the bitmap's resolution, to the nearest dot per inch (3780 per metre: 96),
    // or none where the bitmap records none.
    const std::optional<int> dpiX = pictures::DotsPerInch(layout.PixelsPerMetreX);
    const std::optional<int> dpiY = pictures::DotsPerInch(layout.PixelsPerMetreY);
    settings.DpiX = dpiX && dpiY ? *dpiX : 0;
    settings.DpiY = dpiX && dpiY ? *dpiY : 0;

    std::vector<unsigned char> row(static_cast<std::size_t>(layout.Width) * layout.BytesPerPixel);
    // The calling program's own signal clean-up knows nothing of this copy's registry, so this
    // copy's handlers run first for as long as the file exists.
    platform::SignalCleanupScope cleanup;
    platform::UniqueFile output = platform::UniqueFile::Beside(jpgPath);
    if (!output.Valid()) {
        writeError = output.Error();
        return QM_ERR_WRITE;
    }

    pictures::JpegWriter writer;
    auto written = [&](pictures::JpegResult result) {
        if (result == pictures::JpegResult::Write)
            writeError = writer.WriteError();
        return CodeOf(result);
    };
    const pictures::JpegPixelOrder order
        = layout.Order == BmpPixelOrder::Bgr ? pictures::JpegPixelOrder::Bgr : pictures::JpegPixelOrder::Bgrx;
    if (int result = written(writer.Start(output.Fd(), layout.Width, layout.Height, order, settings));
        result != QM_OK)
        return result;
    for (int y = 0; y < layout.Height; ++y) {
        if (int result = ReadBmpRow(source.Fd(), layout, y, row.data()); result != QM_OK)
            return result;
        if (int result = written(writer.WriteRow(row.data())); result != QM_OK)
            return result;
    }
    if (int result = written(writer.Finish()); result != QM_OK)
        return result;
    if (!output.MoveTo(jpgPath)) {
        writeError = output.Error();
        return QM_ERR_WRITE;
    }
    return QM_OK;
}

} // namespace

} // namespace quilmarrow

extern "C" int16_t ConvertBMPtoJPG(
    const char* bmpPath, const char* jpgPath, int32_t subsampling, int32_t quality, int32_t huffman) {
    if (bmpPath == nullptr || jpgPath == nullptr || *bmpPath == '\0' || *jpgPath == '\0')
        return QM_ERR_ARGUMENT;
    pictures::JpegSettings settings;
    if (!pictures::JpegSettingsFor(subsampling, quality, huffman, settings))
        return QM_ERR_ARGUMENT;
    int writeError = 0;
    int result = QM_ERR_TOO_LARGE;
    try {
        result = quilmarrow::Convert(bmpPath, jpgPath, settings, writeError);
    } catch (const std::bad_alloc&) {
        writeError = 0;
    }
    // Set last, once the clean-up of the unfinished file (close, unlink) can no longer change it.
    if (result == QM_ERR_WRITE)
        errno = writeError != 0 ? writeError : EIO;
    return static_cast<int16_t>(result);
}
