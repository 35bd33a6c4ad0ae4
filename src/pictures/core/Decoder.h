// The one reader interface every kind implements. Internal to the picture library.
//
// A kind (KindReader) says what its decoder can do and opens one over a source. A decoder reads
// the header, then rows in order, top to bottom, then finishes; the loader's whole picture is
// the loop over those rows. A decoder may work on several threads inside itself (strips, tiles)
// and still hand the rows on in order.
//
// Messages are one sentence with its full stop, in the words of Result.h ("The PNG file is
// damaged: ..."). Memory that cannot be had leaves by std::bad_alloc, which the loader reports.
#pragma once

#include "PlatformNames.h"
#include "pictures/Header.h"
#include "pictures/Kind.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pictures {

class Source;

// What a kind's decoder can do, as the kind declares it.
struct KindAbilities {
    bool InOrder = false; // reads the source once, from its start, giving rows as it goes
    bool RandomAccess = false; // reads at offsets: its directory or its rows may lie anywhere
    bool Tiles = false; // decodes tiles or strips apart and turns them into rows
};

class Decoder {
public:
    virtual ~Decoder() = default;

    // Reads the header into header (its Kind already set). False with Message() when the header
    // is damaged, cannot be read, or the file is known to end before its picture does; in the
    // last case header is filled in, and the loader's limits refuse first.
    virtual bool ReadHeader(PictureHeader& header) = 0;

    // After ReadHeader(), before the first ReadRows(), when the caller decodes the whole
    // picture: the surface (header.Width x header.Height, contiguous rows) the rows will be
    // read into. A decoder that must gather the whole picture before it can give its first row
    // (interlaced passes, a frame on a canvas, a library that writes the whole picture at once)
    // gathers it there rather than in memory of its own; ReadRows() is then handed the rows of
    // that same surface, in order.
    virtual void GatherInto(Surface&) { }
    // After GatherInto(): whether the decoder found there already that no row will come (the
    // first strips it decoded, the frame it looked up; Message() says why). The loader then
    // gives that verdict before it makes the surface's fresh pages ready.
    virtual bool FailedToGather() const { return false; }

    // Decodes the next rows, up to count, into rows[0], rows[1], ...: header.Width pixels each,
    // 0x00BBGGRR, every pixel set, transparency blended over the background. Returns how many,
    // 0 once all are read, or -1 on failure (Message()); every later call fails too.
    virtual int ReadRows(std::uint32_t* const* rows, int count) = 0;
    virtual int RowsRead() const = 0;

    // After the last row: reads what follows the rows, as far as the kind's verdict needs. False
    // when that part is damaged.
    virtual bool Finish() = 0;

    virtual const std::string& Message() const = 0;
};

class KindReader {
public:
    virtual ~KindReader() = default;
    virtual KindAbilities Abilities() const = 0;
    // A decoder of the picture in source (nothing read from it yet but its head), which must
    // outlive the decoder.
    virtual std::unique_ptr<Decoder> Open(Source& source, Color background) const = 0;
};

// The kind's reader; null for Unknown and for kinds this build does not read.
const KindReader* ReaderFor(PictureKind kind);

// Whether this build was made without the reader of a kind it knows (HEIF and JPEG XL can be
// left out).
bool LeftOutOfThisBuild(PictureKind kind);

} // namespace pictures
