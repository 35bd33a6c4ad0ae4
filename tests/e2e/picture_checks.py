"""Reading the pictures the end-to-end test compares: 24-bit BMP files parsed here, JPEG files
decoded by the system's TurboJPEG library through ctypes (no Python packages needed).
Pixels come back as packed RGB rows, top row first. TurboJPEG also makes the big JPEG files the
tests open."""

import ctypes
import ctypes.util
import struct


class PictureError(ValueError):
    pass


def read_bmp24(path):
    """(width, height, rgb) of an uncompressed 24-bit BMP file, bottom-up or top-down."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise PictureError(f"{path} is not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 24 or compression != 0:
        raise PictureError(f"{path}: {bits} bits per pixel, compression {compression}; expected 24 and none")
    if width <= 0 or height == 0 or width > 65535 or abs(height) > 65535:
        raise PictureError(f"{path}: implausible size {width} x {height}")
    stride = (width * 3 + 3) & ~3
    rows = abs(height)
    if offset + stride * rows > len(data):
        raise PictureError(f"{path} is shorter than its {width} x {rows} pixels")
    out = bytearray()
    for row in range(rows):
        source_row = rows - 1 - row if height > 0 else row
        line = data[offset + source_row * stride : offset + source_row * stride + width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3] = line[2::3]
        rgb[1::3] = line[1::3]
        rgb[2::3] = line[0::3]
        out += rgb
    return width, rows, bytes(out)


def _turbojpeg():
    name = ctypes.util.find_library("turbojpeg") or "libturbojpeg.so.0"
    lib = ctypes.CDLL(name)
    lib.tjInitDecompress.restype = ctypes.c_void_p
    lib.tjDestroy.argtypes = [ctypes.c_void_p]
    lib.tjDecompressHeader3.argtypes = [
        ctypes.c_void_p,
        ctypes.c_char_p,
        ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_int),
    ]
    lib.tjDecompress2.argtypes = [
        ctypes.c_void_p,
        ctypes.c_char_p,
        ctypes.c_ulong,
        ctypes.c_char_p,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_int,
    ]
    lib.tjInitCompress.restype = ctypes.c_void_p
    lib.tjCompress2.argtypes = [
        ctypes.c_void_p,
        ctypes.c_char_p,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_int,
        ctypes.POINTER(ctypes.c_void_p),
        ctypes.POINTER(ctypes.c_ulong),
        ctypes.c_int,
        ctypes.c_int,
        ctypes.c_int,
    ]
    lib.tjFree.argtypes = [ctypes.c_void_p]
    lib.tjGetErrorStr2.restype = ctypes.c_char_p
    lib.tjGetErrorStr2.argtypes = [ctypes.c_void_p]
    return lib


def decode_jpeg(path):
    """(width, height, rgb) of a JPEG file, fully decoded; PictureError if it does not decode."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"\xff\xd8":
        raise PictureError(f"{path} does not start like a JPEG file")
    lib = _turbojpeg()
    handle = lib.tjInitDecompress()
    if not handle:
        raise PictureError("TurboJPEG cannot start a decoder")
    try:
        width, height, subsampling, colourspace = (ctypes.c_int() for _ in range(4))
        if lib.tjDecompressHeader3(
            handle,
            data,
            len(data),
            ctypes.byref(width),
            ctypes.byref(height),
            ctypes.byref(subsampling),
            ctypes.byref(colourspace),
        ):
            raise PictureError(f"{path}: {lib.tjGetErrorStr2(handle).decode()}")
        out = ctypes.create_string_buffer(width.value * height.value * 3)
        # Pixel format 0 is TJPF_RGB; flags 0: exact, no shortcuts.
        if lib.tjDecompress2(handle, data, len(data), out, width.value, 0, height.value, 0, 0):
            raise PictureError(f"{path}: {lib.tjGetErrorStr2(handle).decode()}")
        return width.value, height.value, out.raw
    finally:
        lib.tjDestroy(handle)


def write_jpeg(path, width, height, quality=90):
    """A width x height JPEG (4:2:0) of smooth ramps with a fine texture: quick to make, and to
    decode as costly as a photograph of its size. Takes width * height * 3 bytes while it works."""
    rows = []
    for k in range(16):
        row = bytearray(width * 3)
        row[0::3] = bytes(((x >> 4) + 16 * k) & 0xFF for x in range(width))
        row[1::3] = bytes(((x * 7) ^ (k * 37)) & 0x3F | 0x40 for x in range(width))
        row[2::3] = bytes([(k * 16) & 0xFF]) * width
        rows.append(bytes(row))
    block = b"".join(rows)
    rgb = block * (height // 16) + b"".join(rows[: height % 16])
    lib = _turbojpeg()
    handle = lib.tjInitCompress()
    if not handle:
        raise PictureError("TurboJPEG cannot start an encoder")
    out = ctypes.c_void_p()
    size = ctypes.c_ulong()
    try:
        # Pixel format 0 is TJPF_RGB, subsampling 2 is 4:2:0, flags 0.
        if lib.tjCompress2(handle, rgb, width, 0, height, 0, ctypes.byref(out), ctypes.byref(size), 2, quality, 0):
            raise PictureError(f"{path}: {lib.tjGetErrorStr2(handle).decode()}")
        with open(path, "wb") as f:
            f.write(ctypes.string_at(out.value, size.value))
    finally:
        if out.value:
            lib.tjFree(out)
        lib.tjDestroy(handle)


def mean_difference(a, b):
    """Mean absolute difference per channel of two equally long RGB byte strings."""
    if len(a) != len(b) or not a:
        raise PictureError("pictures of different sizes")
    return sum(abs(x - y) for x, y in zip(a, b)) / len(a)
