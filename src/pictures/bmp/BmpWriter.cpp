// Writing pictures: the bitmap layout (Bmp24Stride, Bmp24Refusal, Bmp24Header) and
// WriteBmp24.
#include "pictures/BmpWriter.h"

#include "PlatformNames.h"

#include "UniqueFile.h"
#include "WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace pictures {

namespace {

// The bytes are taken by shifts, low byte first, so the result does not depend on the processor's
// byte order.
void Put16(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}
void Put32(unsigned char* at, std::uint32_t value) {
    Put16(at, value);
    Put16(at + 2, value >> 16);
}

constexpr std::uint32_t FileHeaderBytes = 14;
constexpr std::uint32_t InfoHeaderBytes = 40;
static_assert(FileHeaderBytes + InfoHeaderBytes == Bmp24HeaderBytes);

} // namespace

// Three bytes per pixel, rounded up to a multiple of 4: a width of 5 gives 15 bytes of colour and
// a stride of 16. A negative width counts as 0.
std::uint64_t Bmp24Stride(int width) {
    return (static_cast<std::uint64_t>(std::max(width, 0)) * 3 + 3) / 4 * 4;
}

std::optional<FileResult> Bmp24Refusal(int width, int height) {
    if (width <= 0 || height <= 0)
        return FileResult { false, 0,
            "The picture is empty (" + std::to_string(width) + " x " + std::to_string(height)
                + " pixels); a bitmap file cannot hold it." };
    // The header holds the file's size in 32 bits, so a bigger file could not state its own
    // length. The sum is made in 64 bits so that it cannot wrap before it is compared.
    if (Bmp24HeaderBytes + Bmp24Stride(width) * static_cast<std::uint64_t>(height) > 0xFFFFFFFFu)
        return FileResult { false, EFBIG, "The picture is too large for a bitmap file." };
    return std::nullopt;
}

// The sizes are cut to 32 bits here without a check, so callers run Bmp24Refusal first. Fields not
// set below stay zero.
std::array<unsigned char, Bmp24HeaderBytes> Bmp24Header(int width, int height, std::uint32_t pixelsPerMetre) {
    const std::uint64_t imageBytes = Bmp24Stride(width) * static_cast<std::uint64_t>(std::max(height, 0));
    const std::uint64_t fileBytes = Bmp24HeaderBytes + imageBytes;
    std::array<unsigned char, Bmp24HeaderBytes> bytes {};
    unsigned char* header = bytes.data();
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<std::uint32_t>(fileBytes));
    Put32(header + 10, FileHeaderBytes + InfoHeaderBytes);
    unsigned char* info = header + FileHeaderBytes;
    Put32(info, InfoHeaderBytes);
    Put32(info + 4, static_cast<std::uint32_t>(width));
    Put32(info + 8, static_cast<std::uint32_t>(height)); // positive: bottom-up
    Put16(info + 12, 1); // planes
    Put16(info + 14, 24); // bits per pixel
    Put32(info + 16, 0); // BI_RGB
    Put32(info + 20, static_cast<std::uint32_t>(imageBytes));
    Put32(info + 24, pixelsPerMetre);
    Put32(info + 28, pixelsPerMetre);
    return bytes;
}

// The picture is written to a temporary file beside path and moved there only once it is complete
// and closed, so a failure on the way returns before path is replaced.
FileResult WriteBmp24(const std::string& path, const Surface& surface) {
    const int width = surface.Width();
    const int height = surface.Height();
    if (auto refusal = Bmp24Refusal(width, height))
        return *refusal;
    const std::uint64_t stride = Bmp24Stride(width);

    platform::UniqueFile temp = platform::UniqueFile::Beside(path);
    if (!temp.Valid())
        return FileFailure(temp.Error(), "The file cannot be created");
    const std::array<unsigned char, Bmp24HeaderBytes> header = Bmp24Header(width, height);

    // Rows go out in batches of about 4 MB, bottom row first, each B, G, R per pixel and
    // zero padding to a multiple of 4 bytes. A helper thread packs the next batch while this
    // one is written.
    const std::size_t rowsPerBatch = std::max<std::size_t>(1, (4u << 20) / stride);
    // Rounded up so that a short last batch counts. A width of 1000 has a stride of 3000 and 1398
    // rows to a batch, so 3000 rows make 3 batches, starting at rows 2999, 1601 and 203; the last
    // packs 204 rows.
    const int batches
        = static_cast<int>((static_cast<std::size_t>(height) + rowsPerBatch - 1) / rowsPerBatch);
    // Zeroed once and reused: packing touches only the colour bytes, so the padding stays zero in
    // every batch.
    std::vector<unsigned char> buffers[2] = { std::vector<unsigned char>(rowsPerBatch * stride, 0),
        std::vector<unsigned char>(rowsPerBatch * stride, 0) };
    // Batch b holds the rows from height - 1 - b * rowsPerBatch downwards; returns its size.
    auto pack = [&](int b) {
        // Even batches use one buffer and odd ones the other, so at most one batch may be packed
        // ahead of the one being written.
        unsigned char* out = buffers[b % 2].data();
        const int top = height - 1 - static_cast<int>(static_cast<std::size_t>(b) * rowsPerBatch);
        std::size_t rows = 0;
        for (int y = top; rows < rowsPerBatch && y >= 0; ++rows, --y)
            PackBgrRow(surface.Bits() + static_cast<std::size_t>(y) * width, width, out + rows * stride);
        return rows * stride;
    };
    // Launching a thread may throw when the system has none to give; the deferred call then packs
    // inside get(), giving the same bytes without the overlap.
    auto start = [&](int b) {
        try {
            return std::async(std::launch::async, pack, b);
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, pack, b); // no thread to be had: pack when asked
        }
    };
    if (!platform::WriteAll(temp.Fd(), header.data(), header.size()))
        return FileFailure(errno, "The file cannot be written");
    // Declared after the buffers and pack, so on an early return it is destroyed first, and its
    // destructor waits for the thread that still uses them.
    std::future<std::size_t> next = start(0);
    for (int b = 0; b < batches; ++b) {
        // Waiting here before starting batch b + 1 also ensures that batch b - 1, whose buffer is
        // taken next, has been written.
        const std::size_t bytes = next.get();
        // The packing of batch b + 1 uses the other buffer; leaving early waits for it.
        if (b + 1 < batches)
            next = start(b + 1);
        if (!platform::WriteAll(temp.Fd(), buffers[b % 2].data(), bytes))
            return FileFailure(errno, "The file cannot be written");
    }

    // Closing can report a write error that was held back until then, so it is checked before the
    // old file is replaced.
    if (!temp.Close())
        return FileFailure(temp.Error(), "The file cannot be written");
    if (!temp.MoveTo(path))
        return FileFailure(temp.Error(), "The file cannot be replaced");
    return {};
}

} // namespace pictures
