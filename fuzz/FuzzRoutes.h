// The companion's two routes over one fuzzed file, for the targets of the kinds it streams.
#pragma once

#include "SketchJob.h"

#include <string>

namespace fuzz {

// Runs the companion's job on file by the streamed route (where the file allows it) and by the
// whole-picture route, each into a scratch bitmap, and checks that they agree: both succeed
// with the same bitmap, or both fail with the same message and the streamed one leaves no
// output. Returns the whole-picture route's result.
cli::JobResult CheckRoutesAgree(const std::string& file, const cli::SketchSettings& settings);

} // namespace fuzz
