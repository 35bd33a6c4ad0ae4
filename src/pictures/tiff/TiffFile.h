// A TIFF file opened with libtiff over a source, read where libtiff asks (or, for bytes already
// in memory, decoded from them in place), with libtiff's messages kept for the reader instead of
// printed. Internal to the TIFF reader.
//
// Only the first directory is read on opening; the arrays of strip and tile offsets are read
// when first needed. No single allocation of libtiff's may pass MaxLibraryAllocation.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tiffio.h>

namespace pictures {

class Source;

class TiffFile {
public:
    static constexpr std::size_t MaxLibraryAllocation = std::size_t { 256 } << 20;

    // Through ReadAt, so that the source's own position stays where it is; source must outlive
    // the file. Empty when libtiff cannot read the header or the first directory; message then
    // says why, in the reader's words.
    static std::unique_ptr<TiffFile> Open(Source& source, std::string& message);

    // Another handle over the same bytes, for a thread of its own (libtiff's handles are not
    // shared between threads). Empty, with message, when libtiff cannot open it.
    std::unique_ptr<TiffFile> Reopen(std::string& message) const;

    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    TIFF* Handle() const { return tiff_; }
    // The file's size in bytes.
    std::uint64_t Size() const { return size_; }

    // libtiff's first error since opening (or ForgetMessages), one phrase without its full stop; empty when
    // none.
    const std::string& Error() const { return error_; }
    // Whether a codec warned that its data ended before the picture did (libjpeg and the fax
    // codecs then make the rest up, or libtiff leaves it unset).
    bool EndedEarly() const { return endedEarly_; }
    // Forgets the errors and warnings so far, so that the next failure is told by its own.
    void ForgetMessages() {
        error_.clear();
        endedEarly_ = false;
    }

    // The reason of a failure as the loader words it: that the data ends early, libtiff's
    // error, or fallback when libtiff said nothing.
    std::string FailureMessage(const std::string& fallback) const;

private:
    TiffFile() = default;

    static int OnError(TIFF*, void* self, const char* module, const char* format, va_list args);
    static int OnWarning(TIFF*, void* self, const char* module, const char* format, va_list args);
    static tmsize_t ReadProc(thandle_t self, void* out, tmsize_t size);
    static tmsize_t WriteProc(thandle_t, void*, tmsize_t);
    static toff_t SeekProc(thandle_t self, toff_t offset, int whence);
    static int CloseProc(thandle_t);
    static toff_t SizeProc(thandle_t self);
    static int MapProc(thandle_t self, void** base, toff_t* size);
    static void UnmapProc(thandle_t, void*, toff_t);

    // Opens tiff_ over the source set up by the caller; false with message when libtiff fails.
    bool OpenLibrary(std::string& message);

    TIFF* tiff_ = nullptr;
    const unsigned char* data_ = nullptr; // the source's bytes when it holds them, or null
    Source* source_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t offset_ = 0; // libtiff's reading position
    std::string error_;
    bool endedEarly_ = false;
};

} // namespace pictures
