// LoadPicture: the file is read whole, its kind recognised from its first bytes, its header
// read and checked against the limits, and only then decoded, by the kind's reader, straight
// into the surface; last it is turned upright.
#include "ExifOrientation.h"
#include "PictureFile.h"
#include "PictureFileOpen.h"
#include "PictureReader.h"

#include <QByteArray>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

PictureResult Fail(PictureError error, std::string message) {
    PictureResult result;
    result.Error = error;
    result.Message = std::move(message);
    return result;
}

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

} // namespace

// Leaves the file's bytes in data, or data empty on failure. Once the file is open, failures are
// put in result instead of being returned at once, so that every path reaches the close() at the
// end.
PictureResult ReadPictureFile(const std::string& path, QByteArray& data, const PictureLimits& limits) {
    data.clear();
    OpenedPictureFile opened = OpenPictureFile(path);
    if (opened.Fd < 0)
        return Fail(opened.Error, opened.Message);
    PictureResult result;
    PictureFootprint file;
    file.FileBytes = opened.Size;
    // Only the file's size is known at this point; checking it before the allocation keeps an
    // oversized file from being read at all.
    if (const auto refusal = PictureRefusal(file, limits)) {
        result = Fail(PictureError::OutOfMemory, *refusal);
    } else {
        try {
            // The buffer needs no clearing: ReadFully overwrites it, and truncate() below cuts off
            // whatever part was not filled.
            data = QByteArray(static_cast<qsizetype>(opened.Size), Qt::Uninitialized);
            const std::ptrdiff_t got
                = ReadFully(opened.Fd, reinterpret_cast<unsigned char*>(data.data()), data.size(), 0);
            if (got < 0) {
                // errno is turned into text before clear() and close(), either of which could
                // change it.
                result = Fail(PictureError::Unreadable, "The file cannot be read: " + ErrnoText(errno) + ".");
                data.clear();
            } else {
                data.truncate(got); // it shrank while being read; the readers judge the rest
            }
        } catch (const std::bad_alloc&) {
            data.clear();
            result = Fail(PictureError::OutOfMemory, OutOfMemoryMessage(opened.Size));
        }
    }
    close(opened.Fd);
    return result;
}

PictureResult LoadPicture(const std::string& path, Color background, const PictureLimits& limits) {
    QByteArray data;
    if (PictureResult read = ReadPictureFile(path, data, limits); !read.Ok())
        return read;
    return LoadPictureData(data, background, limits);
}

PictureResult LoadPictureData(const QByteArray& data, Color background, const PictureLimits& limits) {
    return LoadPictureData(reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<std::size_t>(data.size()), background, limits);
}

// The route shared by files and by data already in memory. The header is read and checked first,
// so a picture over the limits is refused before memory for its pixels is taken.
PictureResult LoadPictureData(
    const unsigned char* data, std::size_t size, Color background, const PictureLimits& limits) {
    const PictureKind kind = RecognisePictureKind(data, size);
    const PictureReader* reader = ReaderFor(kind);
    // No reader covers two cases with different messages: bytes of no known kind, and a kind that
    // is recognised but cannot be opened.
    if (reader == nullptr)
        return Fail(PictureError::UnsupportedKind,
            kind == PictureKind::Unknown
                ? UnopenableKindMessage(data, size)
                : std::string("It is a ") + PictureKindName(kind) + " file, which cannot be opened.");

    PictureHeader header;
    header.Kind = kind;
    // Declared outside the try so that the handlers can use it. It is filled in step by step: if
    // memory runs out while the header is read, only FileBytes counts in the message.
    PictureFootprint footprint;
    footprint.FileBytes = size;
    try {
        std::string message;
        if (!reader->ReadHeader(data, size, header, message))
            return Fail(PictureError::Damaged, message);
        footprint.Width = header.Width;
        footprint.Height = header.Height;
        footprint.DecoderBytes = header.DecoderBytes;
        // EXIF orientations 5 to 8 swap width and height, while 1 to 4 keep them.
        footprint.Transposed = header.Orientation >= 5;
        // One refusal text serves two error codes: a side above MaxSide gives TooLarge, and any
        // other refusal is a matter of memory.
        if (const auto refusal = PictureRefusal(footprint, limits))
            return Fail(header.Width > limits.MaxSide || header.Height > limits.MaxSide
                    ? PictureError::TooLarge
                    : PictureError::OutOfMemory,
                *refusal);

        PictureResult result;
        if (!reader->Decode(data, size, header, background, result.Image, message))
            return Fail(PictureError::Damaged, message);
        // Readers through Qt decode at the size Qt finds, which is checked again.
        PictureFootprint decoded = footprint;
        decoded.Width = result.Image.Width();
        decoded.Height = result.Image.Height();
        // The dereference relies on PictureRefusal giving a message whenever a side is above
        // MaxSide, which this condition has just established.
        if (decoded.Width > limits.MaxSide || decoded.Height > limits.MaxSide)
            return Fail(PictureError::TooLarge, *PictureRefusal(decoded, limits));
        // Turning comes last because the sizes checked above are those of the picture as stored;
        // afterwards a 300 by 200 picture of orientation 6 is 200 by 300.
        ApplyExifOrientation(result.Image, header.Orientation);
        return result;
    } catch (const std::bad_alloc&) {
        return Fail(PictureError::OutOfMemory, OutOfMemoryMessage(PeakBytes(footprint)));
    } catch (const std::length_error&) {
        // Standard containers throw length_error when asked for more elements than they can ever
        // hold, so it is reported as a shortage of memory too.
        return Fail(PictureError::OutOfMemory, OutOfMemoryMessage(PeakBytes(footprint)));
    }
}

} // namespace platform
