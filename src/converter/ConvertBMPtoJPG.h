// libquilmarrow: converts an uncompressed Windows bitmap file into a baseline JPEG file.
//
// The one exported function. It never crashes on bad input and never leaves a partial
// file at the destination: the JPEG is written beside it under a unique name and renamed
// over it only when complete. Safe to call from several threads at once.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Result codes (0 on success, negative on failure).
enum QuilmarrowResult {
    QM_OK = 0,
    QM_ERR_ARGUMENT = -1, // a null path, or a numeric argument outside the values below
    QM_ERR_OPEN_SOURCE = -2, // the bitmap file is missing or cannot be read
    QM_ERR_NOT_BMP = -3, // not a bitmap file, or its header is inconsistent (empty file included)
    QM_ERR_UNSUPPORTED = -4, // a valid bitmap of a kind not handled (bit depth, compression)
    QM_ERR_TRUNCATED = -5, // the pixel data is shorter than the header says
    QM_ERR_TOO_LARGE = -6, // wider or higher than JPEG allows (65535), or too big for memory
    QM_ERR_ENCODE = -7, // the JPEG encoder failed
    QM_ERR_WRITE = -8, // the destination could not be written (folder, permission, disk full)
};

// Reads the bitmap at bmpPath and writes a baseline JPEG to jpgPath, replacing any file
// there. Paths are NUL-terminated in the system's file-name encoding (UTF-8).
//
// Bitmaps read: "BM" files with a 40-, 52-, 56-, 108- or 124-byte information header,
// 24 bits per pixel, or 32 bits per pixel (BI_RGB, or BI_BITFIELDS with the standard
// 0x00FF0000 / 0x0000FF00 / 0x000000FF masks; the fourth byte is ignored), bottom-up or
// top-down, up to 65500 pixels on a side (the JPEG limit). Every size in the header is
// checked against the file before anything is read; memory use is a few rows, whatever the
// image's size. The JPEG's JFIF density is the bitmap's resolution in dots per inch, each
// way to the nearest whole number (3780 pixels per metre: 96); a bitmap that records none (0)
// gives a JPEG with none, only the aspect ratio 1:1.
//
// subsampling: -1 = the default, 4:2:0; otherwise (numbered as TurboJPEG's TJSAMP values)
//              0 = 4:4:4, 1 = 4:2:2, 2 = 4:2:0, 3 = greyscale, 4 = 4:4:0, 5 = 4:1:1.
// quality:     1 to 100; -1 = the default, 90.
// huffman:     -1 = the default, optimised Huffman tables; 1 = optimised; 0 = the
//              standard tables of the JPEG standard.
//
// Returns QM_OK or one of the negative codes above. With QM_ERR_WRITE, errno (the calling
// thread's) holds the error of the system call that failed, such as ENOSPC, EROFS, ENOENT or
// EACCES, so that a caller can give the exact reason; after any other result errno means
// nothing.
__attribute__((visibility("default"))) int16_t ConvertBMPtoJPG(
    const char* bmpPath, const char* jpgPath, int32_t subsampling, int32_t quality, int32_t huffman);

// The function's type, for callers that load the library at run time.
typedef int16_t (*ConvertBMPtoJPGFunction)(const char*, const char*, int32_t, int32_t, int32_t);

#ifdef __cplusplus
}
#endif
