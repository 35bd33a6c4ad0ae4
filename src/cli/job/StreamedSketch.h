// A picture sketched while it is decoded: this thread decodes bands of rows into a small ring
// while a worker thread sketches each band's rows and writes the finished result rows, so the
// sketch and the writing cost next to nothing beside the decoding. Memory: a few bands.
#pragma once

#include "RowSketcher.h"
#include "pictures/Reader.h"

#include <functional>
#include <string>

namespace cli {

struct StreamOutcome {
    enum class Failure { None, Decoding, Writing };
    Failure Failed = Failure::None;
    std::string Message; // the decoder's or the writer's reason
};

// Runs reader (Start()ed) to its end through sketcher, whose writer is started. progress gets
// the percentage of rows decoded. On a decoding failure the result written so far is
// incomplete; the caller discards it.
StreamOutcome SketchWhileDecoding(
    pictures::PictureReader& reader, RowSketcher& sketcher, const std::function<void(int)>& progress);

} // namespace cli
