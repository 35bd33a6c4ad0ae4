// Runs a parsed command line: one file, or many into a folder several at a time.
#pragma once

#include "CliOptions.h"
#include "ConverterLibrary.h"

#include <cstdio>
#include <string>
#include <vector>

namespace cli {

// Exit statuses.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1; // at least one file failed
inline constexpr int ExitUsage = 2;

// The output path for an input with --out-dir: DIR/NAME.bmp or DIR/NAME.jpg, where NAME is
// the input's file name without its last extension.
std::string OutputPathFor(const std::string& input, const std::string& outDir, OutputKind kind);

// Runs every file; writes one line per failed file to errors ("quillmarrow-sketch: INPUT:
// reason") and, when showProgress, a progress bar. Returns ExitSuccess or ExitFailure.
// Each file runs on one thread; at most options.Jobs (or one per core) run at a time, and
// only those hold a picture in memory.
int RunBatch(
    const CliOptions& options, platform::ConverterLibrary& converter, std::FILE* errors, bool showProgress);

} // namespace cli
