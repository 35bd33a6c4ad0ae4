/*
 * Collects the rows of a result as single bits, then filters the drawing and hands it to a row
 * writer or to the tracer. Start() has to come first, because it creates drawing_, which
 * WriteRow() fills and Finish() consumes. The reported failures go through Fail(), and fileFailed_
 * separates those of the picture from those of the file.
 */
#include "DrawingWriter.h"

#include "pictures/InkCleanup.h"
#include "pictures/Trace.h"
#include "pictures/VectorWriters.h"

#include <new>
#include <vector>

namespace cli {

namespace {

// Rounds up to units of 1,048,576 bytes, so a need above zero reads as at least 1 MB: 12,500,000
// bytes give 12.
std::string NotEnoughMemoryFor(const char* what, std::uint64_t bytes) {
    return "There is not enough memory to " + std::string(what) + " (it needs about "
        + std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB).";
}

} // namespace

std::string CommandLineTraceMessage(std::string message) {
    static const std::string named = "a larger turdsize";
    // The 8 is the length of "turdsize", so the dashes land just before that word: "a larger
    // turdsize" becomes "a larger --turdsize". A message without the phrase comes back unchanged.
    if (const std::size_t at = message.rfind(named); at != std::string::npos)
        message.insert(at + named.size() - 8, "--");
    return message;
}

DrawingWriter::DrawingWriter(OutputSpec output, int fd, bool positioned, int width, int height, Hooks hooks)
    : output_(std::move(output))
    , fd_(fd)
    , positioned_(positioned)
    , width_(width)
    , height_(height)
    , hooks_(std::move(hooks)) { }

bool DrawingWriter::Start() {
    drawing_ = pictures::InkBitmap::Create(width_, height_);
    if (!drawing_)
        throw std::bad_alloc();
    return true;
}

bool DrawingWriter::WriteRow(const std::uint32_t* colours) {
    // nextRow_ is the only record of the position, so rows must come top first, each once, and no
    // more than height_ of them.
    drawing_->SetRowFromColors(nextRow_++, colours);
    return true;
}

bool DrawingWriter::Finish() {
    const DrawingSettings& settings = output_.Drawing;
    // Despeckling wants one more plane of the drawing's size, and room for the largest speck.
    if (!pictures::Despeckle(*drawing_, settings.Despeckle)) {
        // Widened before multiplying, since the product of two ints can pass the int range. For
        // 100 million pixels and an area of 50, the sum below is 12,500,000 + 8 * 51 = 12,500,408
        // bytes.
        const std::uint64_t pixels = static_cast<std::uint64_t>(width_) * height_;
        return Fail(NotEnoughMemoryFor("despeckle it",
            pixels / 8
                + 8 * std::min<std::uint64_t>(pixels, static_cast<std::uint64_t>(settings.Despeckle) + 1)));
    }
    // Thickening has to follow despeckling: grown first, small specks could exceed the area limit
    // and stay.
    pictures::Thicken(*drawing_, settings.Thicken);
    return IsVector(output_.Kind) ? WriteVector() : WriteRaster();
}

bool DrawingWriter::WriteRaster() {
    fileFailed_ = true; // from here on, only the file can fail
    const std::unique_ptr<pictures::RowWriter> writer
        = MakeResultWriter(output_, fd_, positioned_, width_, height_);
    if (!writer->Start())
        return Fail(writer->Message());
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width_));
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x)
            row[x] = drawing_->Ink(x, y) ? platform::Black : platform::White;
        if (!writer->WriteRow(row.data()))
            return Fail(writer->Message());
    }
    return writer->Finish() || Fail(writer->Message());
}

bool DrawingWriter::WriteVector() {
    const DrawingSettings& settings = output_.Drawing;
    pictures::TraceControl control;
    control.Progress = hooks_.TraceProgress;
    if (hooks_.BeforeTrace) {
        // Starts from the words the drawing really holds; if the estimate throws, the hook still
        // gets this part.
        std::uint64_t bytes = static_cast<std::uint64_t>(drawing_->WordsPerRow())
            * sizeof(pictures::InkBitmap::Word) * static_cast<std::uint64_t>(height_);
        try {
            bytes += pictures::EstimateTraceBytes(*drawing_, settings.Trace);
        } catch (const std::bad_alloc&) {
            // No room even to estimate: the trace's own check finds it does not fit.
        }
        hooks_.BeforeTrace(bytes);
    }
    pictures::TraceResult traced = pictures::Trace(*drawing_, settings.Trace, control);
    if (traced.Outcome != pictures::TraceOutcome::Traced)
        return Fail(CommandLineTraceMessage(std::move(traced.Message)));
    // The drawing is no longer needed: its memory goes before the file is written.
    drawing_.reset();

    // Set only after the trace, so a failed trace counts against the picture. It stays true on
    // success too: FileFailed() has meaning only once Finish() has returned false.
    fileFailed_ = true;
    const pictures::PageOptions pageOptions { static_cast<double>(settings.Style.Dpi), settings.Paper,
        settings.MarginMm };
    const pictures::PageLayout page = pictures::LayOutPage(width_, height_, pageOptions);
    const pictures::VectorStyle style { settings.Style.Ink, !settings.Style.TransparentPaper };
    const platform::FileResult written = output_.Kind == OutputKind::Svg
        ? pictures::WriteSvgTo(fd_, traced.Drawing, page, style)
        : pictures::WritePdfTo(fd_, traced.Drawing, page, style);
    return written.Ok || Fail(written.Message);
}

} // namespace cli
