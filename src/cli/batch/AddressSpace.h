// Running under an address-space limit (RLIMIT_AS, as prlimit --as or ulimit -v set it),
// where every mapping counts, reserved or not.
#pragma once

#include <cstdint>
#include <optional>

namespace cli {

// The address space this process may still map under its limit, in bytes; empty when there
// is no limit or it cannot be read.
std::optional<std::uint64_t> AddressSpaceLeft();

// Under a limit, keeps the C library's heap to two arenas: each thread's own would reserve
// 64 MB of the limit, more than a job's threads ever hold. Nothing changes without a limit.
// Call before starting threads.
void FitHeapToAddressSpace();

} // namespace cli
