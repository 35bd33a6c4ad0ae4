// Work that cannot get its memory: telling it apart, and the sentence that says so.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace app {

// Runs work(); true when it ran out of memory: std::bad_alloc, or std::length_error from a
// size too big to hold. Nothing else is caught.
template <class F> bool RanOutOfMemory(F&& work) {
    try {
        work();
        return false;
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const std::length_error&) {
        return true;
    }
}

// "There is not enough memory to <what> (it needs about N MB)." with N the bytes needed in
// millions, rounded up; without the parenthesis when they are not known.
std::string NotEnoughMemory(std::string_view what, std::optional<std::uint64_t> bytes = std::nullopt);

// The memory of a width x height picture of 32-bit pixels (negative sides count as 0).
std::uint64_t PictureBytes(int width, int height);

} // namespace app
