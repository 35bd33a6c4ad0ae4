// One picture through the whole job: read, reduce, sketch, write.
//
// The picture is opened once, through one decoder. One whose rows come in order (see
// pictures::PictureReader::Streams: a JPEG, a PNG that is not interlaced, a TIFF or a still
// WebP, stored upright) is sketched while it is decoded, band by band, and its result rows are
// written as they are finished. Every other picture is decoded whole, as the window decodes
// it, and sketched by the window's engine. Both give the window's pixels, and a damaged file
// the window's verdict.
#pragma once

#include "CliOptions.h"
#include "ResultWriter.h"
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

enum class SketchRoute { Streamed, WholePicture };

struct JobRequest {
    std::string Input; // a path, or "-" for standard input
    OutputSpec Output;
    SketchSettings Settings;
    // The percentages done. A traced result's sketch counts for the first half, its trace for
    // the second.
    std::function<void(int)> Progress;
    int Threads = 1; // for the engine, on the whole-picture route
    bool AllowStreaming = true; // false: the whole-picture route for every picture
    // Once the header is read, before anything large is allocated: the job's estimated
    // footprint (a batch waits there until it fits beside the other jobs). Called again before
    // a trace with what the job holds from then on, which replaces the first.
    std::function<void(std::uint64_t)> Admit;
    bool ManageColour = true; // false: the stored numbers, colour profiles unapplied
};

struct JobResult {
    bool Ok = true;
    std::string File; // on failure: the file the message is about (the input or the output)
    std::string Message; // the reason, one line, empty on success
    SketchRoute Route = SketchRoute::WholePicture;
};

// Runs one job. A failure never leaves a partial file at the output path, and an existing
// file there stays as it was. A job that runs out of memory fails with "There is not enough
// memory to open it (it needs about N MB).", N being its estimated footprint.
JobResult RunSketchJob(const JobRequest& request);

// The name a failure line gives a file: "standard input" or "standard output" for "-".
std::string FileLabel(const std::string& path, bool isOutput);

} // namespace cli
