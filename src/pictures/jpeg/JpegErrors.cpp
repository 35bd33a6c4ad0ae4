/*
 * Sends libjpeg's fatal errors out through longjmp and notes the warnings that mean the data
 * stopped early, leaving the text of either in the JpegErrorManager.
 */
#include "JpegErrors.h"

// After jpeglib.h, which it needs.
#include <jerror.h>

namespace pictures {

namespace {

[[noreturn]] void ErrorExit(j_common_ptr info) {
    // The cast holds because Base is the manager's first member, so info->err points at both.
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    errors->Base.format_message(info, errors->Text);
    std::longjmp(errors->Jump, 1);
}

void EmitMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    if (level >= 0)
        return; // trace messages
    const int code = errors->Base.msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        // Later early-end warnings keep the first one's text.
        if (!errors->EndedEarly)
            errors->Base.format_message(info, errors->Text);
        errors->EndedEarly = true;
    }
    errors->Base.num_warnings++;
}

} // namespace

void UseJpegErrorManager(jpeg_decompress_struct& info, JpegErrorManager& errors) {
    info.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ErrorExit;
    errors.Base.emit_message = EmitMessage;
}

} // namespace pictures
