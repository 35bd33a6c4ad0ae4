/*
 * Turns a picture surface into a black-and-white PNG, on disk or in memory, or into a traced SVG
 * or PDF. Both PNG routes go through one row writer; the disk route fills a temporary file and
 * moves it to the chosen path only once it is complete, while the memory route reads its bytes
 * back from an anonymous file. The traced route copies the rows into an ink bitmap, traces that,
 * lays out a page and writes the drawing. Each route turns away a picture without pixels before it
 * creates anything.
 */
#include "ResultFiles.h"

#include "OutOfMemory.h"
#include "UniqueFile.h"
#include "pictures/InkBitmap.h"
#include "pictures/PngWriter.h"
#include "pictures/Trace.h"
#include "pictures/VectorWriters.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// The PNG of result into fd, by the row writer the companion uses.
platform::FileResult WritePng(int fd, const platform::Surface& result) {
    pictures::PngRowWriter writer(fd, result.Width(), result.Height(), pictures::PngPixels::BlackAndWhite);
    bool ok = writer.Start();
    // The first failed row ends the loop, and Finish is then skipped, so the writer's message is
    // still the one for that failure. The row offset is computed as size_t, since y * width could
    // overflow an int.
    for (int y = 0; ok && y < result.Height(); ++y)
        ok = writer.WriteRow(result.Bits() + static_cast<std::size_t>(y) * result.Width());
    ok = ok && writer.Finish();
    return ok ? platform::FileResult {} : platform::FileResult { false, 0, writer.Message() };
}

platform::FileResult EmptyResult() {
    return { false, 0, "The result is empty (0 pixels), and a picture file cannot hold it." };
}

} // namespace

platform::FileResult SaveResultPng(const std::string& path, const platform::Surface& result) {
    if (result.Width() <= 0 || result.Height() <= 0)
        return EmptyResult();
    platform::UniqueFile temp = platform::UniqueFile::Beside(path);
    if (!temp.Valid())
        return platform::FileFailure(temp.Error(), "The file cannot be created");
    if (platform::FileResult written = WritePng(temp.Fd(), result); !written.Ok)
        return written;
    // Closed before the move, so an error reported only at close leaves whatever stood at path
    // untouched.
    if (!temp.Close())
        return platform::FileFailure(temp.Error(), "The file cannot be written");
    if (!temp.MoveTo(path))
        return platform::FileFailure(temp.Error(), "The file cannot be replaced");
    return {};
}

std::optional<std::string> ResultPngBytes(const platform::Surface& result) {
    if (result.Width() <= 0 || result.Height() <= 0)
        return std::nullopt;
    // A file in memory alone: the writer writes to a descriptor.
    const int fd = memfd_create("quillmarrow-clipboard", MFD_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> bytes;
    struct stat info { };
    if (WritePng(fd, result).Ok && fstat(fd, &info) == 0) {
        bytes.emplace(static_cast<std::size_t>(info.st_size), '\0');
        // Reads from offset 0 explicitly, because writing has left the descriptor's own position
        // at the end. A short read gives no bytes rather than a truncated PNG.
        if (pread(fd, bytes->data(), bytes->size(), 0) != static_cast<ssize_t>(bytes->size()))
            bytes.reset();
    }
    close(fd);
    return bytes;
}

platform::FileResult SaveTracedResult(const std::string& path, const platform::Surface& result,
    TracedKind kind, const std::atomic<bool>* cancel, std::atomic<int>* done, int steps) {
    const int width = result.Width();
    const int height = result.Height();
    if (width <= 0 || height <= 0)
        return EmptyResult();
    std::optional<pictures::InkBitmap> drawing = pictures::InkBitmap::Create(width, height);
    // One bit a pixel: 4000 x 3000 is reported as 1,500,000 bytes.
    if (!drawing)
        return { false, ENOMEM,
            NotEnoughMemory(
                "trace it", static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) / 8) };
    for (int y = 0; y < height; ++y)
        drawing->SetRowFromColors(y, result.Bits() + static_cast<std::size_t>(y) * width);

    // The trace takes nine tenths of the steps, the file the last.
    pictures::TraceControl control;
    control.Cancel = cancel;
    // With 1000 steps, a trace half done stores 450 and a finished one 900.
    if (done != nullptr)
        control.Progress
            = [done, steps](double fraction) { *done = static_cast<int>(fraction * steps * 9 / 10); };
    pictures::TraceResult traced = pictures::Trace(*drawing, pictures::TraceParameters {}, control);
    switch (traced.Outcome) {
    case pictures::TraceOutcome::Traced:
        break;
    case pictures::TraceOutcome::Cancelled:
        return { false, ECANCELED, "The save was cancelled." };
    case pictures::TraceOutcome::NotEnoughMemory:
        return { false, ENOMEM, traced.Message };
    case pictures::TraceOutcome::Failed:
        return { false, 0, traced.Message };
    }
    // The trace no longer needs the bitmap, so its memory is released before the file is written.
    drawing.reset();
    const pictures::PageLayout page
        = pictures::LayOutPage(width, height, { TracedDpi, pictures::Paper::None, 0 });
    platform::FileResult written = kind == TracedKind::Svg
        ? pictures::WriteSvg(path, traced.Drawing, page, {}, cancel)
        : pictures::WritePdf(path, traced.Drawing, page, {}, cancel);
    // The last tenth is counted only on success; a failed or cancelled write leaves the count
    // where the trace left it.
    if (written.Ok && done != nullptr)
        *done = steps;
    return written;
}

} // namespace app
