// How the window benchmarks' big buffers are advised for transparent huge pages, chosen by the
// environment variable QUILLMARROW_BENCH_HUGE_PAGES, so that one build compares the ways:
//   none       no advice: the program's own way (also when the variable is unset or empty);
//   advised    every big buffer advised when it is allocated (MADV_HUGEPAGE), as the program
//              did before;
//   filled     the decoded picture advised once the decode has filled it, nothing else: the open
//              faults in small pages, and huge pages come later only if the kernel's khugepaged
//              collapses the picture's pages (slowly: a few MB a second by default);
//   collapsed  as filled, then the picture collapsed into huge pages at once (MADV_COLLAPSE,
//              Linux 6.1): the cost of huge pages for the run's scans of the picture, paid in
//              the open.
// Another value ends the benchmark with a message.
#pragma once

#include "pictures/Load.h"

#include <functional>
#include <string>

namespace bench {

// Reads the variable and sets the allocator's advice; call first in main.
void ApplyHugePageVariant();

// The variant's name, for a benchmark's label.
const std::string& HugePageVariantName();

// The window's picture loader (Quillmarrow_m_Options::LoadPicture) for the variant: empty for
// none and advised (the window's own), else pictures::LoadPicture followed by the advice.
std::function<pictures::PictureResult(const std::string& path)> HugePageLoader();

} // namespace bench
