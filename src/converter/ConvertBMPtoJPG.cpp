// The converter: validated bitmap rows in, libjpeg's baseline encoder out, through a
// sibling temporary file. libjpeg-turbo's own encoder API is used rather than tjCompress2
// because it sets the Huffman-table choice per call (TurboJPEG 2.1 offers that only through
// a process-wide environment variable) and takes the image row by row, so a large bitmap
// never needs a full-size buffer.
#include "ConvertBMPtoJPG.h"

#include "BmpSource.h"
#include "SiblingTempFile.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <jpeglib.h>

namespace quilmarrow {

namespace {

constexpr int DefaultQuality = 90;
constexpr int DefaultSubsampling = 2; // 4:2:0

struct ErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->Jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) { }

// Writes the compressed stream to a file descriptor through a fixed buffer.
struct FileDestination {
    jpeg_destination_mgr Base;
    int Fd;
    bool WriteFailed;
    JOCTET Buffer[65536];
};

bool WriteAll(int fd, const JOCTET* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    dest->Base.next_output_byte = dest->Buffer;
    dest->Base.free_in_buffer = sizeof dest->Buffer;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    if (!WriteAll(dest->Fd, dest->Buffer, sizeof dest->Buffer)) {
        dest->WriteFailed = true;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
    std::size_t used = sizeof dest->Buffer - dest->Base.free_in_buffer;
    if (!WriteAll(dest->Fd, dest->Buffer, used)) {
        dest->WriteFailed = true;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

// Sampling factors of the first (luminance) component for each subsampling number; the
// chroma components stay at 1 x 1.
struct Sampling {
    int H;
    int V;
};
constexpr Sampling LumaSampling[] = { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 1, 1 }, { 1, 2 }, { 4, 1 } };
constexpr int GreySubsampling = 3;

struct EncodeJob {
    int SourceFd;
    const BmpLayout* Layout;
    unsigned char* Row; // Width * BytesPerPixel bytes
    FileDestination* Destination;
    int Subsampling;
    int Quality;
    bool Optimise;
};

// The part that libjpeg may leave by longjmp: only trivially destructible locals here.
int Encode(const EncodeJob& job) {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = OnJpegError;
    errors.Base.output_message = IgnoreJpegMessage;
    int readResult = QM_OK;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_compress(&cinfo);
        if (readResult != QM_OK)
            return readResult;
        return job.Destination->WriteFailed ? QM_ERR_WRITE : QM_ERR_ENCODE;
    }
    jpeg_create_compress(&cinfo);

    job.Destination->Base.init_destination = InitDestination;
    job.Destination->Base.empty_output_buffer = EmptyOutputBuffer;
    job.Destination->Base.term_destination = TermDestination;
    cinfo.dest = &job.Destination->Base;

    const BmpLayout& layout = *job.Layout;
    cinfo.image_width = static_cast<JDIMENSION>(layout.Width);
    cinfo.image_height = static_cast<JDIMENSION>(layout.Height);
    cinfo.input_components = layout.BytesPerPixel;
    cinfo.in_color_space = layout.Order == BmpPixelOrder::Bgr ? JCS_EXT_BGR : JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, job.Quality, TRUE);
    cinfo.optimize_coding = job.Optimise ? TRUE : FALSE;
    if (job.Subsampling == GreySubsampling) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    } else {
        cinfo.comp_info[0].h_samp_factor = LumaSampling[job.Subsampling].H;
        cinfo.comp_info[0].v_samp_factor = LumaSampling[job.Subsampling].V;
        for (int c = 1; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    }

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        readResult = ReadBmpRow(job.SourceFd, layout, static_cast<int>(cinfo.next_scanline), job.Row);
        if (readResult != QM_OK)
            std::longjmp(errors.Jump, 1);
        JSAMPROW rows[1] = { job.Row };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return QM_OK;
}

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

int Convert(const char* bmpPath, const char* jpgPath, int subsampling, int quality, bool optimise) {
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

    std::vector<unsigned char> row(static_cast<std::size_t>(layout.Width) * layout.BytesPerPixel);
    auto destination = std::make_unique<FileDestination>();
    SiblingTempFile output(jpgPath);
    if (!output.Valid())
        return QM_ERR_WRITE;
    destination->Fd = output.Descriptor();
    destination->WriteFailed = false;

    EncodeJob job { source.Fd(), &layout, row.data(), destination.get(), subsampling, quality, optimise };
    if (int result = Encode(job); result != QM_OK)
        return result;
    return output.Commit() ? QM_OK : QM_ERR_WRITE;
}

} // namespace

} // namespace quilmarrow

extern "C" int16_t ConvertBMPtoJPG(
    const char* bmpPath, const char* jpgPath, int32_t subsampling, int32_t quality, int32_t huffman) {
    if (bmpPath == nullptr || jpgPath == nullptr || *bmpPath == '\0' || *jpgPath == '\0')
        return QM_ERR_ARGUMENT;
    if (subsampling == -1)
        subsampling = quilmarrow::DefaultSubsampling;
    if (quality == -1)
        quality = quilmarrow::DefaultQuality;
    if (subsampling < 0 || subsampling > 5 || quality < 1 || quality > 100 || huffman < -1 || huffman > 1)
        return QM_ERR_ARGUMENT;
    try {
        return static_cast<int16_t>(
            quilmarrow::Convert(bmpPath, jpgPath, subsampling, quality, huffman != 0));
    } catch (const std::bad_alloc&) {
        return QM_ERR_TOO_LARGE;
    }
}
