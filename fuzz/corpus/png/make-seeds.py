#!/usr/bin/env python3
"""Writes the png fuzz target's seeds into this folder, and the 60000 x 60000 PNG claim into
../picture-huge: tiny PNG files of each kind the reader handles, built chunk by chunk with
zlib, so that they are the same bytes on every run."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def packed_row(samples, depth):
    """Samples of one row (channels already interleaved) as stored bytes."""
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    bits = 0
    count = 0
    out = bytearray()
    for s in samples:
        bits = bits << depth | s
        count += depth
        if count == 8:
            out.append(bits)
            bits = count = 0
    if count:
        out.append(bits << (8 - count))
    return bytes(out)


def png(width, height, depth, colour, pixel, channels, interlaced=False, before=b"", after=b"", idat=None):
    """pixel(x, y) gives the channels of a pixel as a list of samples."""
    raw = bytearray()
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        columns = range(x0, width, dx)
        if not columns:
            continue
        for y in range(y0, height, dy):
            row = [s for x in columns for s in pixel(x, y)]
            raw += b"\0" + packed_row(row, depth)
    data = zlib.compress(bytes(raw), 9)
    head = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    parts = [chunk(b"IHDR", head), before]
    pieces = [data[i:i + idat] for i in range(0, len(data), idat)] if idat else [data]
    parts += [chunk(b"IDAT", p) for p in pieces]
    parts += [after, chunk(b"IEND", b"")]
    return b"\x89PNG\r\n\x1a\n" + b"".join(parts)


def write(name, content, folder=HERE):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(content)


def shade(x, y, top=255):
    return (x * 37 + y * 11) % (top + 1)


orientation6 = b"MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0"
palette = chunk(b"PLTE", bytes(range(0, 48)))
write("grey1.png", png(13, 5, 1, 0, lambda x, y: [(x + y) % 2], 1))
write("grey4-trns.png", png(7, 6, 4, 0, lambda x, y: [shade(x, y, 15)], 1, before=chunk(b"tRNS", b"\0\x05")))
write("grey16.png", png(5, 4, 16, 0, lambda x, y: [shade(x, y) * 257 + x], 1))
write("grey-alpha8.png", png(6, 5, 8, 4, lambda x, y: [shade(x, y), x * 40], 2))
write("rgb8-multi-idat.png", png(9, 8, 8, 2, lambda x, y: [shade(x, y), x * 20, y * 30], 3, idat=40))
write("rgb16-trns.png", png(4, 4, 16, 2, lambda x, y: [x * 4000, y * 4000, 99], 3,
                            before=chunk(b"tRNS", struct.pack(">HHH", 0, 0, 99))))
write("rgba16.png", png(5, 3, 16, 6, lambda x, y: [x * 9000, y * 9000, 500, shade(x, y) * 257], 4))
write("palette2-trns.png", png(11, 4, 2, 3, lambda x, y: [shade(x, y, 3)], 1,
                               before=palette + chunk(b"tRNS", b"\0\x80")))
write("interlaced-rgba8.png", png(10, 9, 8, 6, lambda x, y: [x * 25, y * 28, 7, shade(x, y)], 4, interlaced=True))
write("exif-turned.png", png(6, 3, 8, 2, lambda x, y: [x * 40, y * 80, 1], 3, before=chunk(b"eXIf", orientation6)))
raw_exif = "\nexif\n%8d\n%s\n" % (len(orientation6), orientation6.hex())
write("raw-profile-turned.png", png(5, 4, 8, 2, lambda x, y: [x * 50, y * 60, 3], 3,
                                    before=chunk(b"zTXt", b"Raw profile type exif\0\0" + zlib.compress(raw_exif.encode(), 9))))
xmp = (b"<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
       b"<rdf:Description xmlns:tiff='http://ns.adobe.com/tiff/1.0/' tiff:Orientation='8'/></rdf:RDF></x:xmpmeta>")
write("xmp-turned.png", png(4, 5, 8, 0, lambda x, y: [shade(x, y)], 1,
                            before=chunk(b"iTXt", b"XML:com.adobe.xmp\0\0\0\0\0" + xmp)))
write("text-after.png", png(4, 4, 8, 0, lambda x, y: [shade(x, y)], 1, after=chunk(b"tEXt", b"Comment\0seed")))
cut = png(16, 16, 8, 2, lambda x, y: [shade(x, y), x, y], 3)
write("cut-short.png", cut[:len(cut) * 2 // 3])
huge = bytearray(png(1, 1, 8, 2, lambda x, y: [1, 2, 3], 3))
huge[16:24] = struct.pack(">II", 60000, 60000)
huge[29:33] = struct.pack(">I", zlib.crc32(bytes(huge[12:29])))
write("claims-60000.png", bytes(huge), os.path.join(HERE, "..", "picture-huge"))
