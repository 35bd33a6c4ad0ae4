/*
 * Tells from a HEIF file's box structure alone, without decoding, whether the tiles of its grid
 * items fill the picture they describe. ReadMeta walks the top-level boxes and loads the 'meta'
 * payload into memory; the Read functions then fill one Items from it, with every field read
 * through the bounds-checked Fields. HeifGridsAreCovered looks at the item types first and stops
 * there when none is a grid. Otherwise it gathers references, properties and locations, and only
 * then checks the grids, because GridIsCovered needs all of them together. Boxes are kept as
 * offsets into the 'meta' buffer, which must stay alive and unchanged throughout.
 */
#include "HeifGridCoverage.h"

#include "pictures/Source.h"

#include <cstdint>
#include <map>
#include <vector>

namespace pictures {

namespace {

// Packs the letters first byte highest, the same order in which Fields reads a type, so the two
// compare directly: "meta" gives 0x6D657461.
constexpr std::uint32_t FourCc(const char (&name)[5]) {
    return (std::uint32_t { static_cast<unsigned char>(name[0]) } << 24)
        | (std::uint32_t { static_cast<unsigned char>(name[1]) } << 16)
        | (std::uint32_t { static_cast<unsigned char>(name[2]) } << 8) | static_cast<unsigned char>(name[3]);
}

// Big-endian fields read from [at, end), never past it: a field that does not fit fails.
class Fields {
public:
    // at must not exceed end: the room left is computed as an unsigned difference, which would
    // otherwise wrap to a huge number.
    Fields(const unsigned char* data, std::size_t at, std::size_t end)
        : data_(data)
        , at_(at)
        , end_(end) { }

    // A field of bytes bytes (0, 1, 2, 4 or 8; 0 reads as 0).
    bool Read(std::size_t bytes, std::uint64_t& value) {
        value = 0;
        // Comparing with the room left, not adding to at_, cannot overflow. On failure the
        // position stays put and value is 0.
        if (bytes > end_ - at_)
            return false;
        for (std::size_t i = 0; i < bytes; ++i)
            value = (value << 8) | data_[at_ + i];
        at_ += bytes;
        return true;
    }
    bool Skip(std::size_t bytes) {
        if (bytes > end_ - at_)
            return false;
        at_ += bytes;
        return true;
    }
    std::size_t At() const { return at_; }

private:
    const unsigned char* data_;
    std::size_t at_;
    std::size_t end_;
};

// Positions are offsets into the buffer the box was parsed from, so a Box means nothing without
// that buffer.
struct Box {
    std::uint32_t Type = 0;
    std::size_t Payload = 0; // after the size and type
    std::size_t End = 0;
};

// The boxes one after another in [begin, end); false when one does not fit.
bool Children(const unsigned char* data, std::size_t begin, std::size_t end, std::vector<Box>& boxes) {
    boxes.clear();
    while (begin < end) {
        Fields fields(data, begin, end);
        std::uint64_t size = 0;
        std::uint64_t type = 0;
        if (!fields.Read(4, size) || !fields.Read(4, type))
            return false;
        // A 32-bit size of 1 says that the real size follows the type as 8 bytes, which makes the
        // header 16 bytes long instead of 8.
        if (size == 1 && !fields.Read(8, size))
            return false;
        const std::size_t header = fields.At() - begin;
        // Size 0 means the box runs to the end of what encloses it.
        if (size == 0)
            size = end - begin;
        // A size no smaller than the header makes begin advance by at least 8 each round, so the
        // loop ends; the cap bounds the memory that a mass of tiny boxes could take.
        if (size < header || size > end - begin || boxes.size() > 100000)
            return false;
        boxes.push_back(
            { static_cast<std::uint32_t>(type), fields.At(), begin + static_cast<std::size_t>(size) });
        begin += static_cast<std::size_t>(size);
    }
    return true;
}

// Offset counts from the start of the file or of the 'idat' payload, whichever the Location's
// Method picks. ItemStart takes Length 0 as everything up to the end.
struct Extent {
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
};

struct Location {
    int Method = 0; // 0: in the file; 1: in 'idat'
    std::vector<Extent> Extents;
};

// What the meta box says about the items.
struct Items {
    // The maps are keyed by item id; Types holds four-character codes as FourCc packs them.
    std::map<std::uint32_t, std::uint32_t> Types;
    std::map<std::uint32_t, std::vector<std::uint32_t>> Tiles; // 'dimg' references
    std::map<std::uint32_t, std::vector<std::uint32_t>> Properties; // indexes into Boxes, from 1
    std::map<std::uint32_t, Location> Locations;
    std::vector<Box> PropertyBoxes;
    // Not owned: points into the box list of HeifGridsAreCovered, which must outlive this and not
    // be changed meanwhile.
    const Box* Idat = nullptr;
};

bool ReadInfe(const unsigned char* data, const Box& infe, Items& items) {
    Fields f(data, infe.Payload, infe.End);
    std::uint64_t version = 0;
    std::uint64_t id = 0;
    std::uint64_t type = 0;
    if (!f.Read(1, version) || !f.Skip(3))
        return false;
    if (version < 2)
        return true; // no item type: not an image
    // Item ids take 2 bytes in version 2 and 4 bytes in later ones.
    if (!f.Read(version == 2 ? 2 : 4, id) || !f.Skip(2) || !f.Read(4, type))
        return false;
    items.Types[static_cast<std::uint32_t>(id)] = static_cast<std::uint32_t>(type);
    return true;
}

bool ReadIinf(const unsigned char* data, const Box& iinf, Items& items) {
    Fields f(data, iinf.Payload, iinf.End);
    std::uint64_t version = 0;
    std::uint64_t count = 0;
    // count is read only to step over it; the entries are found by their own box sizes up to the
    // end of 'iinf'.
    if (!f.Read(1, version) || !f.Skip(3) || !f.Read(version == 0 ? 2 : 4, count))
        return false;
    std::vector<Box> entries;
    if (!Children(data, f.At(), iinf.End, entries))
        return false;
    for (const Box& entry : entries)
        if (entry.Type == FourCc("infe") && !ReadInfe(data, entry, items))
            return false;
    return true;
}

bool ReadIref(const unsigned char* data, const Box& iref, Items& items) {
    Fields f(data, iref.Payload, iref.End);
    std::uint64_t version = 0;
    if (!f.Read(1, version) || !f.Skip(3))
        return false;
    std::vector<Box> references;
    if (!Children(data, f.At(), iref.End, references))
        return false;
    const std::size_t idBytes = version == 0 ? 2 : 4;
    for (const Box& reference : references) {
        if (reference.Type != FourCc("dimg"))
            continue;
        Fields r(data, reference.Payload, reference.End);
        std::uint64_t from = 0;
        std::uint64_t count = 0;
        if (!r.Read(idBytes, from) || !r.Read(2, count))
            return false;
        // Tiles are appended in file order, so a second 'dimg' box for the same item adds to the
        // first one's list and GridIsCovered then compares the total.
        std::vector<std::uint32_t>& tiles = items.Tiles[static_cast<std::uint32_t>(from)];
        for (std::uint64_t i = 0; i < count; ++i) {
            std::uint64_t to = 0;
            if (!r.Read(idBytes, to))
                return false;
            tiles.push_back(static_cast<std::uint32_t>(to));
        }
    }
    return true;
}

bool ReadIpma(const unsigned char* data, const Box& ipma, Items& items) {
    Fields f(data, ipma.Payload, ipma.End);
    std::uint64_t version = 0;
    std::uint64_t flags = 0;
    std::uint64_t count = 0;
    if (!f.Read(1, version) || !f.Read(3, flags) || !f.Read(4, count))
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t id = 0;
        std::uint64_t associations = 0;
        if (!f.Read(version < 1 ? 2 : 4, id) || !f.Read(1, associations))
            return false;
        // The order of the associations is kept, because TileSize applies the properties one after
        // another.
        std::vector<std::uint32_t>& properties = items.Properties[static_cast<std::uint32_t>(id)];
        for (std::uint64_t a = 0; a < associations; ++a) {
            std::uint64_t entry = 0;
            if (!f.Read((flags & 1) != 0 ? 2 : 1, entry))
                return false;
            // The top bit of an entry is a flag and not part of the index: the one-byte entry 0x83
            // refers to property 3.
            properties.push_back(static_cast<std::uint32_t>(entry & ((flags & 1) != 0 ? 0x7FFF : 0x7F)));
        }
    }
    return true;
}

bool ReadIloc(const unsigned char* data, const Box& iloc, Items& items) {
    Fields f(data, iloc.Payload, iloc.End);
    std::uint64_t version = 0;
    std::uint64_t sizes = 0;
    std::uint64_t count = 0;
    if (!f.Read(1, version) || !f.Skip(3) || !f.Read(2, sizes) || version > 2)
        return false;
    // Four widths are packed in 4 bits each: 0x4440 means offsets, lengths and bases of 4 bytes
    // and no extent index.
    const std::size_t offsetSize = (sizes >> 12) & 0xF;
    const std::size_t lengthSize = (sizes >> 8) & 0xF;
    const std::size_t baseSize = (sizes >> 4) & 0xF;
    const std::size_t indexSize = version >= 1 ? sizes & 0xF : 0;
    // Other widths are refused here, so the reads below get only 0, 4 or 8; a width of 0 means the
    // field is absent and reads as 0.
    for (std::size_t size : { offsetSize, lengthSize, baseSize, indexSize })
        if (size != 0 && size != 4 && size != 8)
            return false;
    if (!f.Read(version < 2 ? 2 : 4, count))
        return false;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t id = 0;
        std::uint64_t method = 0;
        std::uint64_t base = 0;
        std::uint64_t extents = 0;
        // The construction method exists only from version 1 on; in version 0 it stays 0, meaning
        // data in the file.
        if (!f.Read(version < 2 ? 2 : 4, id) || (version >= 1 && !f.Read(2, method)) || !f.Skip(2)
            || !f.Read(baseSize, base) || !f.Read(2, extents))
            return false;
        Location& location = items.Locations[static_cast<std::uint32_t>(id)];
        location.Method = static_cast<int>(method & 0xF);
        // A repeated entry for the same item replaces the earlier one instead of adding to its
        // extents.
        location.Extents.clear();
        for (std::uint64_t e = 0; e < extents; ++e) {
            Extent extent;
            if (!f.Skip(indexSize) || !f.Read(offsetSize, extent.Offset)
                || !f.Read(lengthSize, extent.Length))
                return false;
            extent.Offset += base;
            location.Extents.push_back(extent);
        }
    }
    return true;
}

// The first bytes of an item's data (enough for a grid's description), wherever they are:
// in the file (read through source) or in the meta box's 'idat' (in meta).
bool ItemStart(Source& source, const unsigned char* meta, const Items& items, std::uint32_t id,
    std::vector<unsigned char>& bytes) {
    bytes.clear();
    const auto found = items.Locations.find(id);
    if (found == items.Locations.end())
        return false;
    const bool inFile = found->second.Method == 0;
    std::uint64_t begin = 0;
    // begin and end bound the region the extents may use: the whole file by default, or the 'idat'
    // payload within meta for method 1.
    std::uint64_t end = source.Size();
    if (found->second.Method == 1) {
        if (items.Idat == nullptr)
            return false;
        begin = items.Idat->Payload;
        end = items.Idat->End;
    } else if (!inFile) {
        return false;
    }
    for (const Extent& extent : found->second.Extents) {
        // Checked before adding, so that from cannot wrap or pass the end of the region.
        if (extent.Offset > end - begin)
            return false;
        const std::uint64_t from = begin + extent.Offset;
        const std::uint64_t available = end - from;
        const std::uint64_t length = extent.Length == 0 ? available : extent.Length;
        if (length > available)
            return false;
        // Gathers at most 16 bytes over all extents, while a grid's description needs no more than
        // 12 here. Extents of 4 and 20 bytes give 4 and then 12; later ones are still checked
        // against the region but add nothing.
        const std::size_t wanted
            = static_cast<std::size_t>(std::min<std::uint64_t>(length, 16 - bytes.size()));
        const std::size_t at = bytes.size();
        bytes.resize(at + wanted);
        if (inFile) {
            if (wanted > 0
                && source.ReadAt(bytes.data() + at, wanted, from) != static_cast<std::ptrdiff_t>(wanted))
                return false;
        } else {
            std::copy_n(meta + from, wanted, bytes.data() + at);
        }
    }
    return true;
}

// A tile's size as libheif takes it: its 'ispe', turned by its 'irot'.
bool TileSize(const unsigned char* data, const Items& items, std::uint32_t id, std::uint64_t& width,
    std::uint64_t& height, std::string& reason) {
    bool sized = false;
    const auto found = items.Properties.find(id);
    if (found != items.Properties.end())
        for (std::uint32_t index : found->second) {
            // Indexes count from 1, so 0 names no property; one beyond the list is passed over
            // too.
            if (index == 0 || index > items.PropertyBoxes.size())
                continue;
            const Box& property = items.PropertyBoxes[index - 1];
            Fields f(data, property.Payload, property.End);
            if (property.Type == FourCc("ispe")) {
                // The skipped 4 bytes are the version and flags that precede the size.
                sized = f.Skip(4) && f.Read(4, width) && f.Read(4, height);
            } else if (property.Type == FourCc("irot")) {
                std::uint64_t angle = 0;
                // The angle counts quarter turns, so only odd ones exchange the sides: 512 x 256
                // with angle 1 becomes 256 x 512. This acts on the size read so far, so 'ispe' has
                // to come before 'irot' in the item's list.
                if (f.Read(1, angle) && (angle & 1) != 0)
                    std::swap(width, height);
            } else if (property.Type == FourCc("clap")) {
                reason = "a tile of its grid is cropped";
                return false;
            }
        }
    if (!sized)
        reason = "a tile of its grid has no size";
    return sized;
}

// Reads the grid's rows, columns and output size from its description, then requires exactly that
// many tiles, all of one size, whose total reaches the output size. On failure reason says which
// of these did not hold.
bool GridIsCovered(
    Source& source, const unsigned char* data, const Items& items, std::uint32_t grid, std::string& reason) {
    std::vector<unsigned char> description;
    // The short form takes 8 bytes: version, flags, rows, columns and two 2-byte sides. The wide
    // form has 4-byte sides and so needs 12.
    if (!ItemStart(source, data, items, grid, description) || description.size() < 8) {
        reason = "its grid's description cannot be read";
        return false;
    }
    const bool wide = (description[1] & 1) != 0;
    if (wide && description.size() < 12) {
        reason = "its grid's description cannot be read";
        return false;
    }
    // The file stores one less than the number, so a byte covers 1 to 256 and there is always at
    // least one tile to measure.
    const std::uint64_t rows = description[2] + 1u;
    const std::uint64_t columns = description[3] + 1u;
    Fields f(description.data(), 4, description.size());
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // These reads cannot fail, since the length checks above cover both forms.
    f.Read(wide ? 4 : 2, width);
    f.Read(wide ? 4 : 2, height);
    const auto tiles = items.Tiles.find(grid);
    if (tiles == items.Tiles.end() || tiles->second.size() != rows * columns) {
        reason = "its grid does not have the tiles it says";
        return false;
    }
    std::uint64_t tileWidth = 0;
    std::uint64_t tileHeight = 0;
    for (std::size_t i = 0; i < tiles->second.size(); ++i) {
        std::uint64_t w = 0;
        std::uint64_t h = 0;
        if (!TileSize(data, items, tiles->second[i], w, h, reason))
            return false;
        if (i == 0) {
            tileWidth = w;
            tileHeight = h;
        } else if (w != tileWidth || h != tileHeight) {
            reason = "the tiles of its grid differ in size";
            return false;
        }
    }
    // Tiles may reach past the edge but not fall short: three columns of 512 cover a width of
    // 1500, two do not. At most 256 times a 32-bit side cannot overflow 64 bits.
    if (columns * tileWidth < width || rows * tileHeight < height) {
        reason = "the tiles of its grid do not cover the picture";
        return false;
    }
    return true;
}

// The file's first 'meta' box among its top-level boxes, read whole into meta; false when
// there is none before a box that does not fit (a box cut short at the end does not matter).
bool ReadMeta(Source& source, std::vector<unsigned char>& meta) {
    std::uint64_t at = 0;
    const std::uint64_t end = source.Size();
    for (int boxes = 0; at < end && boxes <= 100000; ++boxes) {
        // 16 bytes hold the longest header read here, with its 64-bit size. Near the end of the
        // file fewer may come back, and 8 are enough for a plain header.
        unsigned char head[16] = {};
        const std::ptrdiff_t got = source.ReadAt(head, sizeof head, at);
        if (got < 8)
            return false;
        Fields fields(head, 0, static_cast<std::size_t>(got));
        std::uint64_t size = 0;
        std::uint64_t type = 0;
        fields.Read(4, size);
        fields.Read(4, type);
        if (size == 1 && !fields.Read(8, size))
            return false;
        const std::uint64_t header = fields.At();
        if (size == 0)
            size = end - at;
        // Besides keeping the box inside the file, this makes at grow by 8 or more each round.
        if (size < header || size > end - at)
            return false;
        if (type == FourCc("meta")) {
            // Read whole: libheif has read and parsed it all already.
            meta.resize(static_cast<std::size_t>(size - header));
            return source.ReadAt(meta.data(), meta.size(), at + header)
                == static_cast<std::ptrdiff_t>(meta.size());
        }
        at += size;
    }
    return false;
}

} // namespace

bool HeifGridsAreCovered(Source& source, std::string& reason) {
    std::vector<unsigned char> meta;
    std::vector<Box> inMeta;
    // The payload of 'meta' opens with 4 bytes of version and flags, so its child boxes start at
    // 4.
    if (!ReadMeta(source, meta) || meta.size() < 4 || !Children(meta.data(), 4, meta.size(), inMeta)) {
        reason = "its 'meta' box cannot be read";
        return false;
    }
    const unsigned char* data = meta.data();
    Items items;
    // Once this turns false, the && below keeps the remaining readers from running, and the
    // failure is reported after the loop.
    bool read = true;
    // Item types come in a pass of their own, so a file without grids is accepted whatever state
    // its other boxes are in.
    for (const Box& box : inMeta)
        if (box.Type == FourCc("iinf"))
            read = read && ReadIinf(data, box, items);
    bool grids = false;
    for (const auto& item : items.Types)
        grids = grids || item.second == FourCc("grid");
    if (read && !grids)
        return true;
    for (const Box& box : inMeta) {
        if (box.Type == FourCc("iref")) {
            read = read && ReadIref(data, box, items);
        } else if (box.Type == FourCc("iloc")) {
            read = read && ReadIloc(data, box, items);
        } else if (box.Type == FourCc("idat")) {
            // The pointer stays valid because inMeta is not changed after this point.
            items.Idat = &box;
        } else if (box.Type == FourCc("iprp")) {
            std::vector<Box> inIprp;
            read = read && Children(data, box.Payload, box.End, inIprp);
            for (const Box& part : inIprp) {
                // 'ipco' and 'ipma' may come in either order, as the indexes are looked up only
                // later, in TileSize.
                if (part.Type == FourCc("ipco"))
                    read = read && Children(data, part.Payload, part.End, items.PropertyBoxes);
                else if (part.Type == FourCc("ipma"))
                    read = read && ReadIpma(data, part, items);
            }
        }
    }
    if (!read) {
        reason = "its 'meta' box cannot be read";
        return false;
    }
    // Stops at the first grid that falls short, in order of item id, and leaves the reason set by
    // GridIsCovered.
    for (const auto& [id, type] : items.Types)
        if (type == FourCc("grid") && !GridIsCovered(source, data, items, id, reason))
            return false;
    return true;
}

} // namespace pictures
