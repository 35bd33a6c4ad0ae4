#include "TiffFile.h"

#include "Messages.h"
#include "pictures/Source.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace pictures {

namespace {

// libtiff prints to the standard error stream unless told otherwise. Every handle of ours has
// its own handlers; the process-wide ones are silenced too, for messages from elsewhere.
void SilenceLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        TIFFSetErrorHandlerExt(nullptr);
        TIFFSetWarningHandlerExt(nullptr);
    });
}

std::string Formatted(const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string phrase(text);
    // A phrase, to go inside our sentence.
    while (!phrase.empty() && (phrase.back() == '.' || phrase.back() == '\n' || phrase.back() == ' '))
        phrase.pop_back();
    return phrase;
}

// Warnings by which libjpeg (inside libtiff's JPEG codec) and the fax codecs say that the data
// stopped before the picture did; they go on with made-up rows. A JPEG stream smaller than its
// strip or tile ("Improper JPEG strip/tile size") and a JBIG one of fewer bytes ("Only decoded")
// fill only their own part, and libtiff says the strip was read.
bool MeansEndedEarly(const std::string& warning) {
    for (const char* words : { "Premature end of JPEG", "premature end of data segment", "Premature EOF",
             "Improper JPEG strip/tile size", "Only decoded" })
        if (warning.find(words) != std::string::npos)
            return true;
    return false;
}

std::uint32_t Read16(const unsigned char* p, bool bigEndian) {
    return bigEndian ? (std::uint32_t { p[0] } << 8) | p[1] : p[0] | (std::uint32_t { p[1] } << 8);
}

std::uint32_t Read32(const unsigned char* p, bool bigEndian) {
    return bigEndian ? (Read16(p, true) << 16) | Read16(p + 2, true)
                     : Read16(p, false) | (Read16(p + 2, false) << 16);
}

std::uint64_t Read64(const unsigned char* p, bool bigEndian) {
    return bigEndian ? (std::uint64_t { Read32(p, true) } << 32) | Read32(p + 4, true)
                     : Read32(p, false) | (std::uint64_t { Read32(p + 4, false) } << 32);
}

// Bytes of one value of a directory entry's type; 0 for types libtiff does not know.
std::uint64_t TypeBytes(std::uint32_t type) {
    switch (type) {
    case 1: // BYTE, ASCII, SBYTE, UNDEFINED
    case 2:
    case 6:
    case 7:
        return 1;
    case 3: // SHORT, SSHORT
    case 8:
        return 2;
    case 4: // LONG, SLONG, FLOAT, IFD
    case 9:
    case 11:
    case 13:
        return 4;
    case 5: // RATIONAL, SRATIONAL, DOUBLE, and BigTIFF's LONG8, SLONG8, IFD8
    case 10:
    case 12:
    case 16:
    case 17:
    case 18:
        return 8;
    default:
        return 0;
    }
}

// Whether a tag's values are needed to decode the picture: a file cut short before them is
// incomplete, where libtiff would only say that it cannot read them.
bool NeededForPixels(std::uint32_t tag) {
    switch (tag) {
    case TIFFTAG_BITSPERSAMPLE:
    case TIFFTAG_STRIPOFFSETS:
    case TIFFTAG_STRIPBYTECOUNTS:
    case TIFFTAG_COLORMAP:
    case TIFFTAG_TILEOFFSETS:
    case TIFFTAG_TILEBYTECOUNTS:
    case TIFFTAG_EXTRASAMPLES:
    case TIFFTAG_SAMPLEFORMAT:
    case TIFFTAG_JPEGTABLES:
        return true;
    default:
        return false;
    }
}

// Whether the file's first directory, whose place the header gives, and the values of its
// entries that the pixels need lie within the file's size. A classic file has 4-byte offsets
// and counts, 12-byte entries with 4 bytes of values in place; BigTIFF 8-byte ones, 20-byte
// entries with 8 bytes in place.
// readAt(out, count, offset) reads count bytes at offset, true when it got them all.
template <class ReadAt>
bool DirectoryWithinFile(
    const unsigned char* head, std::size_t headSize, std::uint64_t fileSize, ReadAt readAt) {
    if (headSize < 8)
        return false;
    const bool bigEndian = head[0] == 'M';
    const bool big = Read16(head + 2, bigEndian) == 43;
    if (big && (headSize < 16 || Read16(head + 4, bigEndian) != 8))
        return false;
    const std::uint64_t directory = big ? Read64(head + 8, bigEndian) : Read32(head + 4, bigEndian);
    const std::uint64_t countBytes = big ? 8 : 2;
    const std::uint64_t entryBytes = big ? 20 : 12;
    const std::uint64_t inPlace = big ? 8 : 4;
    unsigned char count[8];
    if (directory > fileSize || countBytes > fileSize - directory || !readAt(count, countBytes, directory))
        return false;
    const std::uint64_t entries = big ? Read64(count, bigEndian) : Read16(count, bigEndian);
    const std::uint64_t tableAt = directory + countBytes;
    if (entries > (fileSize - tableAt) / entryBytes)
        return false;
    std::vector<unsigned char> table(static_cast<std::size_t>(entryBytes * entries));
    if (entries > 0 && !readAt(table.data(), table.size(), tableAt))
        return false;
    for (std::size_t i = 0; i < entries; ++i) {
        const unsigned char* entry = table.data() + entryBytes * i;
        if (!NeededForPixels(Read16(entry, bigEndian)))
            continue;
        const std::uint64_t values = big ? Read64(entry + 4, bigEndian) : Read32(entry + 4, bigEndian);
        const std::uint64_t type = TypeBytes(Read16(entry + 2, bigEndian));
        if (type != 0 && values > fileSize / type)
            return false;
        const std::uint64_t bytes = type * values;
        if (bytes > inPlace) {
            const std::uint64_t at = big ? Read64(entry + 12, bigEndian) : Read32(entry + 8, bigEndian);
            if (at > fileSize || bytes > fileSize - at)
                return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<TiffFile> TiffFile::Open(Source& source, std::string& message) {
    std::unique_ptr<TiffFile> file(new TiffFile);
    file->source_ = &source;
    file->data_ = source.Bytes();
    file->size_ = source.Size();
    const auto readAt = [&](unsigned char* out, std::size_t count, std::uint64_t at) {
        return source.ReadAt(out, count, at) == static_cast<std::ptrdiff_t>(count);
    };
    if (!DirectoryWithinFile(source.Head(), source.HeadSize(), source.Size(), readAt)) {
        message = EndsEarlyMessage(PictureKind::Tiff);
        return nullptr;
    }
    if (!file->OpenLibrary(message))
        return nullptr;
    return file;
}

std::unique_ptr<TiffFile> TiffFile::Reopen(std::string& message) const {
    return Open(*source_, message);
}

bool TiffFile::OpenLibrary(std::string& message) {
    SilenceLibraryOnce();
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(MaxLibraryAllocation));
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, this);
    // "D": the strips' offsets and sizes are read when first asked for, not with the directory.
    tiff_ = TIFFClientOpenExt(
        "TIFF", "rD", this, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (tiff_ == nullptr) {
        message = FailureMessage("its header cannot be read");
        return false;
    }
    return true;
}

TiffFile::~TiffFile() {
    if (tiff_ != nullptr)
        TIFFClose(tiff_);
}

std::string TiffFile::FailureMessage(const std::string& fallback) const {
    if (endedEarly_)
        return EndsEarlyMessage(PictureKind::Tiff);
    return DamagedMessage(PictureKind::Tiff, error_.empty() ? fallback : error_);
}

int TiffFile::OnError(TIFF*, void* self, const char*, const char* format, va_list args) {
    auto* file = static_cast<TiffFile*>(self);
    if (file->error_.empty())
        file->error_ = Formatted(format, args);
    return 1; // handled: nothing more is printed
}

int TiffFile::OnWarning(TIFF*, void* self, const char*, const char* format, va_list args) {
    auto* file = static_cast<TiffFile*>(self);
    if (MeansEndedEarly(Formatted(format, args)))
        file->endedEarly_ = true;
    return 1;
}

tmsize_t TiffFile::ReadProc(thandle_t self, void* out, tmsize_t size) {
    auto* file = static_cast<TiffFile*>(self);
    if (size <= 0 || file->offset_ >= file->size_)
        return 0;
    const std::size_t count = static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(size), file->size_ - file->offset_));
    std::ptrdiff_t got = 0;
    if (file->data_ != nullptr) {
        std::memcpy(out, file->data_ + file->offset_, count);
        got = static_cast<std::ptrdiff_t>(count);
    } else {
        got = file->source_->ReadAt(static_cast<unsigned char*>(out), count, file->offset_);
        if (got < 0)
            return -1;
    }
    file->offset_ += static_cast<std::uint64_t>(got);
    return got;
}

tmsize_t TiffFile::WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t TiffFile::SeekProc(thandle_t self, toff_t offset, int whence) {
    auto* file = static_cast<TiffFile*>(self);
    std::uint64_t to = offset;
    if (whence == SEEK_CUR)
        to = file->offset_ + offset;
    else if (whence == SEEK_END)
        to = file->size_ + offset;
    file->offset_ = to;
    return to;
}

int TiffFile::CloseProc(thandle_t) {
    return 0;
}

toff_t TiffFile::SizeProc(thandle_t self) {
    return static_cast<TiffFile*>(self)->size_;
}

// Bytes in memory are handed to libtiff as a mapped file: it then decodes from them in place,
// without copying each strip.
int TiffFile::MapProc(thandle_t self, void** base, toff_t* size) {
    auto* file = static_cast<TiffFile*>(self);
    if (file->data_ == nullptr)
        return 0;
    *base = const_cast<unsigned char*>(file->data_);
    *size = file->size_;
    return 1;
}

void TiffFile::UnmapProc(thandle_t, void*, toff_t) { }

} // namespace pictures
