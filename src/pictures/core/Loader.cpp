// LoadPicture: the kind is recognised from the file's first bytes; the file is read whole (but
// for kinds whose library reads it at offsets), its header read and checked against the limits,
// and only then decoded, by the kind's reader, straight into the surface; last it is turned
// upright.
#include "ExifOrientation.h"
#include "KindReader.h"
#include "PictureFileOpen.h"
#include "pictures/Load.h"
#include "pictures/Source.h"

#include <QByteArray>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pictures {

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

// Reads an opened file whole into data, after checking that it fits in the memory there is.
PictureResult ReadOpenedFile(const OpenedPictureFile& opened, QByteArray& data, const PictureLimits& limits) {
    PictureFootprint file;
    file.FileBytes = opened.Size;
    if (const auto refusal = PictureRefusal(file, limits))
        return Fail(PictureError::OutOfMemory, *refusal);
    try {
        data = QByteArray(static_cast<qsizetype>(opened.Size), Qt::Uninitialized);
        const std::ptrdiff_t got
            = ReadFully(opened.Fd, reinterpret_cast<unsigned char*>(data.data()), data.size(), 0);
        if (got < 0) {
            data.clear();
            return Fail(PictureError::Unreadable, "The file cannot be read: " + ErrnoText(errno) + ".");
        }
        data.truncate(got); // it shrank while being read; the readers judge the rest
    } catch (const std::bad_alloc&) {
        data.clear();
        return Fail(PictureError::OutOfMemory, OutOfMemoryMessage(opened.Size));
    }
    return {};
}

// The kind of an opened file, from its first bytes; Unknown when they cannot be read (reading
// the file whole then tells why).
PictureKind KindOf(const OpenedPictureFile& opened) {
    unsigned char first[16];
    const std::ptrdiff_t got = ReadFully(opened.Fd, first, sizeof first, 0);
    return got < 0 ? PictureKind::Unknown : RecognisePictureKind(first, static_cast<std::size_t>(got));
}

// The loader's steps once the kind's reader is known: the header, checked against limits
// with fileBytes of the file held meanwhile; the decode, its size checked again; the turn
// upright. readHeader(header, message) and decode(header, surface, message) are the reader's.
template <class ReadHeader, class Decode>
PictureResult LoadWith(PictureKind kind, std::uint64_t fileBytes, const PictureLimits& limits,
    ReadHeader readHeader, Decode decode) {
    PictureHeader header;
    header.Kind = kind;
    PictureFootprint footprint;
    footprint.FileBytes = fileBytes;
    try {
        std::string message;
        if (!readHeader(header, message))
            return Fail(PictureError::Damaged, message);
        footprint.Width = header.Width;
        footprint.Height = header.Height;
        footprint.DecoderBytes = header.DecoderBytes;
        footprint.Transposed = header.Orientation >= 5;
        if (const auto refusal = PictureRefusal(footprint, limits))
            return Fail(header.Width > limits.MaxSide || header.Height > limits.MaxSide
                    ? PictureError::TooLarge
                    : PictureError::OutOfMemory,
                *refusal);

        PictureResult result;
        if (!decode(header, result.Image, message))
            return Fail(PictureError::Damaged, message);
        // Readers through Qt decode at the size Qt finds, which is checked again.
        PictureFootprint decoded = footprint;
        decoded.Width = result.Image.Width();
        decoded.Height = result.Image.Height();
        if (decoded.Width > limits.MaxSide || decoded.Height > limits.MaxSide)
            return Fail(PictureError::TooLarge, *PictureRefusal(decoded, limits));
        ApplyExifOrientation(result.Image, header.Orientation);
        return result;
    } catch (const std::bad_alloc&) {
        return Fail(PictureError::OutOfMemory, OutOfMemoryMessage(PeakBytes(footprint)));
    } catch (const std::length_error&) {
        return Fail(PictureError::OutOfMemory, OutOfMemoryMessage(PeakBytes(footprint)));
    }
}

} // namespace

PictureResult ReadPictureFile(const std::string& path, QByteArray& data, const PictureLimits& limits) {
    data.clear();
    const OpenedPictureFile opened = OpenPictureFile(path);
    if (opened.Fd < 0)
        return Fail(opened.Error, opened.Message);
    PictureResult result = ReadOpenedFile(opened, data, limits);
    close(opened.Fd);
    return result;
}

PictureResult LoadPicture(const std::string& path, Color background, const PictureLimits& limits) {
    OpenedPictureFile opened = OpenPictureFile(path);
    if (opened.Fd < 0)
        return Fail(opened.Error, opened.Message);
    const PictureKind kind = KindOf(opened);
    const PictureReader* reader = ReaderFor(kind);
    if (reader != nullptr && reader->DecodeAt != nullptr) {
        // Only the stream's head is held beside what the reader reads as it goes.
        PictureStream stream = PictureStream::Adopt(std::move(opened));
        if (!stream.Ok())
            return Fail(PictureError::Unreadable, stream.Message());
        return LoadWith(
            kind, stream.HeadSize(), limits,
            [&](PictureHeader& header, std::string& message) {
                return reader->ReadHeaderAt(stream, header, message);
            },
            [&](const PictureHeader& header, Surface& surface, std::string& message) {
                return reader->DecodeAt(stream, header, background, surface, message);
            });
    }
    QByteArray data;
    PictureResult read = ReadOpenedFile(opened, data, limits);
    close(opened.Fd);
    if (!read.Ok())
        return read;
    return LoadPictureData(data, background, limits);
}

PictureResult LoadPictureData(const QByteArray& data, Color background, const PictureLimits& limits) {
    return LoadPictureData(reinterpret_cast<const unsigned char*>(data.constData()),
        static_cast<std::size_t>(data.size()), background, limits);
}

PictureResult LoadPictureData(
    const unsigned char* data, std::size_t size, Color background, const PictureLimits& limits) {
    const PictureKind kind = RecognisePictureKind(data, size);
    const PictureReader* reader = ReaderFor(kind);
    if (reader == nullptr)
        return Fail(PictureError::UnsupportedKind,
            kind == PictureKind::Unknown
                ? UnopenableKindMessage(data, size)
                : std::string("It is a ") + PictureKindName(kind) + " file, which cannot be opened.");
    return LoadWith(
        kind, size, limits,
        [&](PictureHeader& header, std::string& message) {
            return reader->ReadHeader(data, size, header, message);
        },
        [&](const PictureHeader& header, Surface& surface, std::string& message) {
            return reader->Decode(data, size, header, background, surface, message);
        });
}

} // namespace pictures
