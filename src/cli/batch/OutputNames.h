// The output of each input of a run with --out-dir. An input's output is DIR/NAME plus the
// kind's extension, NAME being its file name without its last extension, unless another input
// with another extension would have the same: then each of those keeps its extension
// (IMG_1234.HEIC.bmp beside IMG_1234.JPG.bmp; IMG_5678.bmp stays as it was). An input that is an
// earlier one again (the same file by another name or link) is sketched once, and its repeat is
// only named. An input whose output is still another's (a/x.jpg after b/x.jpg), or is an input,
// is refused: nothing is written over either.
#pragma once

#include "CliOptions.h"
#include "InputClash.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

// DIR/NAME.bmp (or another kind's extension), where NAME is the input's file name without its
// last extension; with keepExtension, with it.
std::string OutputPathFor(
    const std::string& input, const std::string& outDir, OutputKind kind, bool keepExtension = false);

struct PlannedOutput {
    std::string Path; // where the input's result goes (empty for a repeat)
    std::optional<std::size_t> RepeatOf; // the earlier input this one is
    std::string Refusal; // why the input fails before anything is read; empty when it does not
};

// One entry for each of inputs, in their order.
std::vector<PlannedOutput> PlanOutputs(const std::vector<std::string>& inputs, const InputSet& known,
    const std::string& outDir, OutputKind kind);

// The reason an input fails when its output (the input `self`'s) is input `clash` of the run.
std::string ClashReason(
    const std::string& output, std::size_t self, std::size_t clash, const std::vector<std::string>& inputs);

} // namespace cli
