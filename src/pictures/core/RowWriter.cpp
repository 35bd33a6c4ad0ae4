/*
 * Words an errno value as a failure and returns Fail's result.
 */
#include "pictures/RowWriter.h"

#include <system_error>

namespace pictures {

bool RowWriter::FailWriting(int error) {
    return Fail("The file cannot be written: " + std::generic_category().message(error) + ".");
}

} // namespace pictures
