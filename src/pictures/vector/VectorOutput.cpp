/*
 * Buffers a writer's text on its way to a descriptor, and replaces a file only after its successor
 * is complete. The Put calls report no error: Flush keeps the first failure or cancel in result_
 * and later text is discarded, so a writer must call Finish to send the rest and learn the
 * outcome.
 */
#include "VectorOutput.h"

#include "UniqueFile.h"
#include "WriteAll.h"

#include <cerrno>
#include <charconv>

namespace pictures {

VectorOutput::VectorOutput(int fd, const std::atomic<bool>* cancel)
    : fd_(fd)
    , cancel_(cancel) {
    buffer_.reserve(Capacity);
}

void VectorOutput::Put(std::string_view text) {
    // Text longer than Capacity still fits, as the vector grows for it.
    if (buffer_.size() + text.size() > Capacity)
        Flush();
    buffer_.insert(buffer_.end(), text.begin(), text.end());
}

void VectorOutput::PutInteger(std::int64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void VectorOutput::PutReal(double value, int decimals) {
    char digits[64];
    char* end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals).ptr;
    std::string_view text(digits, static_cast<std::size_t>(end - digits));
    // Only digits after a point may be trimmed: 12.500 becomes 12.5 and 3.00 becomes 3, but 100
    // printed without decimals keeps its zeros.
    if (text.find('.') != std::string_view::npos) {
        while (text.back() == '0')
            text.remove_suffix(1);
        if (text.back() == '.')
            text.remove_suffix(1);
    }
    // -0.001 at two decimals prints as -0.00 and is trimmed to -0.
    if (text == "-0")
        text = "0";
    Put(text);
}

void VectorOutput::Flush() {
    if (!result_.Ok) {
        buffer_.clear();
        return;
    }
    if (cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) {
        result_ = CancelledSave();
    } else if (!buffer_.empty() && !platform::WriteAll(fd_, buffer_.data(), buffer_.size())) {
        result_ = platform::FileFailure(errno, "The file cannot be written");
    }
    written_ += buffer_.size();
    buffer_.clear();
}

platform::FileResult VectorOutput::Finish() {
    Flush();
    return result_;
}

platform::FileResult WriteBeside(
    const std::string& path, const std::function<platform::FileResult(int fd)>& write) {
    platform::UniqueFile temp = platform::UniqueFile::Beside(path);
    if (!temp.Valid())
        return platform::FileFailure(temp.Error(), "The file cannot be created");
    platform::FileResult result = write(temp.Fd());
    if (!result.Ok)
        return result; // the new file goes with temp
    // Closed before the rename, so that an error reported only at closing leaves path untouched.
    if (!temp.Close())
        return platform::FileFailure(temp.Error(), "The file cannot be written");
    if (!temp.MoveTo(path))
        return platform::FileFailure(temp.Error(), "The file cannot be replaced");
    return {};
}

platform::FileResult CancelledSave() {
    return { false, ECANCELED, "The save was cancelled." };
}

} // namespace pictures
