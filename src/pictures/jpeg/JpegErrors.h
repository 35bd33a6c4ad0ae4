// libjpeg's error handling for the picture readers: fatal errors leave through error_exit,
// which jumps back to the setjmp of the call that started the work (nothing with a destructor
// may live between those points), and warnings are not printed. Warnings that mean the data
// stops before the picture does count as damage: libjpeg would go on with grey in place of the
// missing part. Internal to the picture readers.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace pictures {

struct JpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Text[JMSG_LENGTH_MAX]; // the first fatal error, or the first early end
    bool EndedEarly; // the data ended before the picture, or a marker broke into a scan
};

// Makes errors the error manager of info, before jpeg_create_decompress.
void UseJpegErrorManager(jpeg_decompress_struct& info, JpegErrorManager& errors);

} // namespace pictures
