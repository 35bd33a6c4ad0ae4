// Runs a parsed command line: one file, or many into a folder several at a time.
#pragma once

#include "CliOptions.h"
#include "OutputNames.h"

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

// Exit statuses.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1; // at least one file failed
inline constexpr int ExitUsage = 2;

// Runs every file; writes one line per failed file to errors ("quillmarrow-sketch: FILE:
// reason", FILE being the input or the output the failure is about) and, when showProgress, a
// progress bar. Returns ExitSuccess or ExitFailure. An output that is one of the inputs is a
// failure of its input, and nothing is written there. With --out-dir, the outputs are named as
// OutputNames.h says; an input given again is sketched once, and its repeat gets a line of its
// own that is no failure.
//
// Each file is one job on a thread of its own. A JPEG sketched while it is decoded takes one
// more: the job's thread decodes while a worker sketches and writes. A picture loaded whole is
// sketched on as many threads as the cores the jobs leave idle, shared out among them. With
// options.Jobs, that many jobs run at a time; by default one per core the process may use
// (platform::UsableCpus()), and only as many at once as fit, by their estimated footprints,
// in half the memory available at the start.
int RunBatch(const CliOptions& options, std::FILE* errors, bool showProgress);

} // namespace cli
