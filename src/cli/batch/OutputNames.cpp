#include "OutputNames.h"

#include <map>
#include <set>

namespace cli {

std::string OutputPathFor(
    const std::string& input, const std::string& outDir, OutputKind kind, bool keepExtension) {
    const std::size_t slash = input.find_last_of('/');
    std::string name = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (!keepExtension && dot != std::string::npos && dot > 0)
        name.resize(dot);
    std::string folder = outDir;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + name + ExtensionOf(kind);
}

std::string ClashReason(
    const std::string& output, std::size_t self, std::size_t clash, const std::vector<std::string>& inputs) {
    const std::string what = clash == self ? "this input itself" : "the input " + inputs[clash];
    return "Its output " + output + " is " + what + "; nothing is written over an input.";
}

std::vector<PlannedOutput> PlanOutputs(const std::vector<std::string>& inputs, const InputSet& known,
    const std::string& outDir, OutputKind kind) {
    const std::size_t count = inputs.size();
    std::vector<PlannedOutput> plan(count);
    // Each short name, and the names kept whole of the inputs that would take it: keeping the
    // extensions tells them apart only where those differ (not for a/x.jpg beside b/x.jpg).
    std::map<std::string, std::set<std::string>> sharing;
    for (std::size_t i = 0; i < count; ++i) {
        plan[i].RepeatOf = known.EarlierSame(i);
        if (!plan[i].RepeatOf)
            sharing[OutputPathFor(inputs[i], outDir, kind)].insert(
                OutputPathFor(inputs[i], outDir, kind, true));
    }
    std::map<std::string, std::size_t> firstUse;
    for (std::size_t i = 0; i < count; ++i) {
        PlannedOutput& output = plan[i];
        if (output.RepeatOf)
            continue;
        output.Path = OutputPathFor(inputs[i], outDir, kind);
        if (sharing[output.Path].size() > 1)
            output.Path = OutputPathFor(inputs[i], outDir, kind, true);
        // Names kept whole may still meet (a/x.jpg and b/x.jpg, or x.jpg beside x.jpg.png): the
        // later ones fail rather than overwrite the first one's result.
        auto [place, inserted] = firstUse.emplace(output.Path, i);
        if (!inserted)
            output.Refusal
                = "Its output " + output.Path + " is already the output of " + inputs[place->second] + ".";
        else if (auto input = known.Clash(output.Path))
            output.Refusal = ClashReason(output.Path, i, *input, inputs);
    }
    return plan;
}

} // namespace cli
