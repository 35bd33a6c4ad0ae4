/*
 * Turns one environment variable into a huge page policy that holds for the whole process. The
 * name is read once and then steers two separate paths: a flag that the allocator's advice depends
 * on, and a picture loader that calls madvise on the pixels after a successful decode. At most one
 * of the two is active for a given name.
 */
#include "HugePageVariant.h"

#include "LargeBuffer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>

namespace bench {

namespace {

#ifndef MADV_COLLAPSE
constexpr int MADV_COLLAPSE = 25; // Linux 6.1; older headers lack it
#endif

std::string ReadVariant() {
    const char* value = std::getenv("QUILLMARROW_BENCH_HUGE_PAGES");
    // Unset and empty both become none, so an empty setting doesn't reach the check that exits.
    const std::string name = value == nullptr || *value == '\0' ? "none" : value;
    if (name != "none" && name != "advised" && name != "filled" && name != "collapsed") {
        std::fprintf(stderr, "QUILLMARROW_BENCH_HUGE_PAGES is none, advised, filled or collapsed, not %s\n",
            name.c_str());
        std::exit(2);
    }
    return name;
}

// The whole huge pages inside the picture's pixels, advised (and collapsed) now.
void AdviseFilled(platform::Surface& picture, bool collapse) {
    constexpr std::uintptr_t HugePage = std::uintptr_t { 2 } << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(picture.Bits());
    const std::uintptr_t end = begin
        + static_cast<std::uintptr_t>(picture.Width()) * static_cast<std::uintptr_t>(picture.Height())
            * sizeof(std::uint32_t);
    // The start rounds up and the end rounds down, so memory shared with neighbours is left out.
    // Pixels from 3 MB to 9 MB give 4 MB to 8 MB; from 3 MB to 5 MB both bounds are 4 MB and
    // nothing is advised.
    const std::uintptr_t first = (begin + HugePage - 1) / HugePage * HugePage;
    const std::uintptr_t last = end / HugePage * HugePage;
    if (last <= first)
        return;
    void* pages = reinterpret_cast<char*>(picture.Bits()) + (first - begin);
    madvise(pages, last - first, MADV_HUGEPAGE);
    if (collapse)
        madvise(pages, last - first, MADV_COLLAPSE);
}

} // namespace

const std::string& HugePageVariantName() {
    // Read on the first call only, so later changes to the environment have no effect.
    static const std::string name = ReadVariant();
    return name;
}

void ApplyHugePageVariant() {
    platform::AdviseHugePagesOnAllocation = HugePageVariantName() == "advised";
}

std::function<pictures::PictureResult(const std::string& path)> HugePageLoader() {
    const std::string& name = HugePageVariantName();
    if (name != "filled" && name != "collapsed")
        return {};
    const bool collapse = name == "collapsed";
    return [collapse](const std::string& path) {
        pictures::PictureResult result = pictures::LoadPicture(path);
        // A failed load is returned unchanged, without touching its image.
        if (result.Ok())
            AdviseFilled(result.Image, collapse);
        return result;
    };
}

} // namespace bench
