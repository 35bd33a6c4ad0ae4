#include "SketchJob.h"

#include "AvailableMemory.h"
#include "DisplayReduction.h"
#include "DrawingWriter.h"
#include "JobFootprint.h"
#include "OutputTarget.h"
#include "ResultWriter.h"
#include "RowSketcher.h"
#include "SketchEngine.h"
#include "StreamedSketch.h"
#include "SurfaceSketchServices.h"
#include "pictures/Reader.h"
#include "pictures/Source.h"

#include <unistd.h>

#include <new>
#include <optional>
#include <utility>

namespace cli {

namespace {

// The panes' background: the source pane's shows nowhere a picture covers it, and the result
// pane's is the window background, white.
constexpr platform::Color PaneBackground = platform::White;

JobResult Failure(std::string file, std::string message, SketchRoute route) {
    return { false, std::move(file), std::move(message), route };
}

std::string EmptyResult(platform::Size size) {
    return "The reduced picture is empty (" + std::to_string(size.Width) + " x " + std::to_string(size.Height)
        + " pixels); nothing to write.";
}

// An output begun: its target and a started writer, or the failure that stopped it.
struct OpenedOutput {
    std::unique_ptr<OutputTarget> Target;
    std::unique_ptr<pictures::RowWriter> Writer;
    DrawingWriter* Drawing = nullptr; // Writer, when the result is gathered first
    std::string Message;
};

// The percentages of the sketch, and the fractions of a trace after it.
struct JobProgress {
    std::function<void(int)> Sketch;
    std::function<void(double)> Trace;
};

JobProgress ProgressOf(const JobRequest& request) {
    if (!request.Progress || !IsVector(request.Output.Kind))
        return { request.Progress, {} };
    return { [&request](int percent) { request.Progress(percent / 2); },
        [&request](double fraction) { request.Progress(50 + static_cast<int>(50 * fraction)); } };
}

OpenedOutput OpenOutput(const JobRequest& request, platform::Size size) {
    const OutputSpec& output = request.Output;
    OpenedOutput opened;
    opened.Target = std::make_unique<OutputTarget>(output.Path);
    if (!opened.Target->Ok()) {
        opened.Message = opened.Target->Message();
        return opened;
    }
    const int fd = opened.Target->Fd();
    const bool positioned = opened.Target->Positioned();
    if (output.Drawing.Collected(output.Kind)) {
        auto drawing = std::make_unique<DrawingWriter>(output, fd, positioned, size.Width, size.Height,
            DrawingWriter::Hooks { request.Admit, ProgressOf(request).Trace });
        opened.Drawing = drawing.get();
        opened.Writer = std::move(drawing);
    } else {
        opened.Writer = MakeResultWriter(output, fd, positioned, size.Width, size.Height);
    }
    if (!opened.Writer->Start())
        opened.Message = opened.Writer->Message();
    return opened;
}

// Ends a written output: the writer's last bytes (for a gathered result, its clean-up, trace
// and file, whose failures but the file's are the picture's), then the file moved into place.
JobResult Complete(
    OpenedOutput& opened, const std::string& inputName, const std::string& outputName, SketchRoute route) {
    if (!opened.Writer->Finish()) {
        const bool pictures = opened.Drawing != nullptr && !opened.Drawing->FileFailed();
        return Failure(pictures ? inputName : outputName, opened.Writer->Message(), route);
    }
    if (!opened.Target->Commit())
        return Failure(outputName, opened.Target->Message(), route);
    return { true, {}, {}, route };
}

JobResult WholePicture(platform::Surface picture, const JobRequest& request) {
    const SketchRoute route = SketchRoute::WholePicture;
    const platform::Surface result
        = SketchPicture(std::move(picture), request.Settings, ProgressOf(request).Sketch, request.Threads);
    const platform::Size size { result.Width(), result.Height() };
    if (size.Width == 0 || size.Height == 0)
        return Failure(FileLabel(request.Input, false), EmptyResult(size), route);
    const std::string outputName = FileLabel(request.Output.Path, true);
    OpenedOutput opened = OpenOutput(request, size);
    if (!opened.Message.empty())
        return Failure(outputName, opened.Message, route);
    for (int y = 0; y < size.Height; ++y)
        if (!opened.Writer->WriteRow(result.Bits() + static_cast<std::size_t>(y) * size.Width))
            return Failure(outputName, opened.Writer->Message(), route);
    return Complete(opened, FileLabel(request.Input, false), outputName, route);
}

} // namespace

platform::Surface SketchPicture(platform::Surface picture, const SketchSettings& settings,
    const std::function<void(int)>& progress, int threads) {
    // At 100 percent the source pane holds the picture itself.
    if (settings.Reduce != 100)
        picture = ReduceForDisplay(picture, settings.Reduce, PaneBackground);
    // Nothing else looks at the picture: the sketch replaces it, pixel for pixel as the result
    // pane would hold it, without a second buffer.
    SurfaceSketchServices services(picture, settings.Effect, PaneBackground);
    services.OnProgress(progress);
    services.SetWorkerThreads(threads);
    sketch::SketchRunState state;
    if (settings.Pattern == 2)
        sketch::SketchPattern2(services, state);
    else
        sketch::SketchPattern1(services, state);
    return picture;
}

std::string FileLabel(const std::string& path, bool isOutput) {
    if (path == StandardStreamName)
        return isOutput ? "standard output" : "standard input";
    return path;
}

namespace {

// The job, but for running out of memory. footprint: set, once the header is read, to the
// job's estimated footprint.
JobResult RunJob(const JobRequest& request, std::optional<std::uint64_t>& footprint) {
    const std::string inputName = FileLabel(request.Input, false);
    const std::string outputName = FileLabel(request.Output.Path, true);
    const pictures::PictureLimits limits = pictures::CurrentPictureLimits();
    // Standard input is held whole; a file is read as its decoder asks, once, by one decoder.
    const bool fromStandardInput = request.Input == StandardStreamName;
    pictures::Source source = fromStandardInput
        ? pictures::Source::ReadPipe(STDIN_FILENO, platform::AvailableMemoryBytes())
        : pictures::Source::OpenFile(request.Input);
    pictures::PictureResult failure;
    const std::unique_ptr<pictures::PictureReader> reader
        = pictures::PictureReader::Open(source, PaneBackground, limits, failure);
    if (!reader)
        return Failure(inputName, failure.Message, SketchRoute::WholePicture);
    if (!request.ManageColour)
        reader->KeepStoredColours();
    footprint
        = JobFootprint(JobPictureOf(reader->Header()), source.HeldBytes(), request.Settings, request.Output);
    if (request.Admit)
        request.Admit(*footprint);

    if (request.AllowStreaming && reader->Streams()) {
        const SketchRoute route = SketchRoute::Streamed;
        const platform::Size size = ReducedSize(reader->Width(), reader->Height(), request.Settings.Reduce);
        // A result with no pixels is refused only once the picture is known to decode: the
        // whole-picture route finds that out, for a picture that small.
        if (size.Width > 0 && size.Height > 0) {
            OpenedOutput opened = OpenOutput(request, size);
            if (!opened.Message.empty())
                return Failure(outputName, opened.Message, route);
            RowSketcher sketcher(reader->Width(), reader->Height(), request.Settings, *opened.Writer);
            const StreamOutcome outcome = SketchWhileDecoding(*reader, sketcher, ProgressOf(request).Sketch);
            if (outcome.Failed == StreamOutcome::Failure::Writing)
                return Failure(outputName, opened.Writer->Message(), route);
            if (outcome.Failed == StreamOutcome::Failure::None)
                return Complete(opened, inputName, outputName, route);
            // Damage found while decoding: the decoder's verdict on the file, and the partial
            // result goes with the output target.
            return Failure(inputName, outcome.Message, route);
        }
    }

    pictures::PictureResult picture = reader->DecodeWhole();
    if (!picture.Ok())
        return Failure(inputName, picture.Message, SketchRoute::WholePicture);
    return WholePicture(std::move(picture.Image), request);
}

} // namespace

JobResult RunSketchJob(const JobRequest& request) {
    std::optional<std::uint64_t> footprint;
    try {
        return RunJob(request, footprint);
    } catch (const std::bad_alloc&) {
        return Failure(FileLabel(request.Input, false), pictures::OutOfMemoryMessage(footprint),
            SketchRoute::WholePicture);
    }
}

} // namespace cli
