// One picture through the whole job: load, reduce, sketch, write.
#pragma once

#include "CliOptions.h"
#include "ConverterLibrary.h"
#include "Surface.h"

#include <functional>
#include <string>

namespace cli {

// The result pane's content for a picture and settings: the picture reduced as the window
// reduces it, then sketched as into a surface of the same size cleared to white, on up to
// `threads` threads. The sketch is drawn over the (reduced) picture's own memory; pass the
// picture with std::move when it is not needed afterwards.
platform::Surface SketchPicture(platform::Surface picture, const SketchSettings& settings,
    const std::function<void(int)>& progress = {}, int threads = 1);

struct JobResult {
    bool Ok = true;
    std::string Message; // the reason, one line, empty on success
};

// Loads input, sketches it and writes output as a BMP, or as a JPEG through converter (a
// temporary BMP in the system's temporary folder, converted at quality 90). A failure never
// leaves a partial file at output. progress gets the engine's percentages; the sketch runs on
// up to `threads` threads.
JobResult RunSketchJob(const std::string& input, const std::string& output, OutputKind kind,
    const SketchSettings& settings, platform::ConverterLibrary& converter,
    const std::function<void(int)>& progress = {}, int threads = 1);

} // namespace cli
