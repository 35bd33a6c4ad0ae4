#include "SketchJob.h"

#include "DisplayReduction.h"
#include "PictureFile.h"
#include "SketchEngine.h"
#include "SurfaceSketchServices.h"

#include <utility>

namespace cli {

namespace {

// The panes' background: the source pane's shows nowhere a picture covers it, and the result
// pane's is the window background, white.
constexpr platform::Color PaneBackground = platform::White;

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

JobResult RunSketchJob(const std::string& input, const std::string& output, OutputKind kind,
    const SketchSettings& settings, platform::ConverterLibrary& converter,
    const std::function<void(int)>& progress, int threads) {
    platform::Surface result;
    {
        platform::PictureResult picture = platform::LoadPicture(input, PaneBackground);
        if (!picture.Ok())
            return { false, picture.Message };
        result = SketchPicture(std::move(picture.Image), settings, progress, threads);
    }
    if (result.Width() == 0 || result.Height() == 0)
        return { false,
            "The reduced picture is empty (" + std::to_string(result.Width()) + " x "
                + std::to_string(result.Height()) + " pixels); nothing to write." };

    if (kind == OutputKind::Bmp) {
        const platform::FileResult written = platform::WriteBmp24(output, result);
        if (!written.Ok)
            return { false, written.Message };
        return {};
    }

    platform::TemporaryFile temp(".bmp");
    if (!temp.Ok())
        return { false, temp.Result().Message };
    const platform::FileResult written = platform::WriteBmp24(temp.Path(), result);
    if (!written.Ok)
        return { false, "The temporary bitmap cannot be written: " + written.Message };
    result = platform::Surface(); // the converter reads the file; free the memory meanwhile
    const auto converted = converter.Convert(temp.Path(), output, -1, 90, -1);
    if (!converted.Ok)
        return { false, converted.Message };
    return {};
}

} // namespace cli
