#include "PngExifOrientation.h"

#include "ByteOrder.h"
#include "ExifOrientation.h"
#include "XmpOrientation.h"
#include "pictures/Source.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace pictures {

namespace {

// A text chunk longer than this is not looked into; the text of a compressed one is inflated
// up to this much. EXIF blocks are at most 64 KiB in a JPEG file, twice that as hexadecimal
// digits; XMP packets are a few kilobytes.
constexpr std::size_t MostTextBytes = std::size_t { 1 } << 20;

bool Named(const unsigned char* type, const char* name) {
    return std::memcmp(type, name, 4) == 0;
}

// Whether the chunk whose type, data (length bytes) and checksum are at chunk is intact: libpng
// drops an ancillary chunk whose checksum fails.
bool Intact(const unsigned char* chunk, std::uint32_t length) {
    const unsigned char* data = chunk + 4;
    return crc32(crc32(0, chunk, 4), data, static_cast<uInt>(length)) == BigEndian32(data + length);
}

// The orientation of an eXIf chunk's data.
int ExifChunkOrientation(const unsigned char* exif, std::size_t length) {
    // Some writers keep the "Exif\0\0" lead of a JPEG's EXIF block.
    const std::size_t skip = length >= 6 && std::memcmp(exif, "Exif\0\0", 6) == 0 ? 6 : 0;
    return ExifTiffOrientation(exif + skip, length - skip);
}

// zlib data inflated, up to MostTextBytes of it; empty when it is damaged before that.
std::optional<std::string> Inflated(const unsigned char* data, std::size_t size) {
    std::string text(MostTextBytes, '\0');
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(text.data());
    z.avail_out = static_cast<uInt>(text.size());
    const int status = inflate(&z, Z_FINISH);
    const std::size_t produced = text.size() - z.avail_out;
    inflateEnd(&z);
    // Stopped at the end of the stream, or with all the room filled.
    if (status != Z_STREAM_END && z.avail_out != 0)
        return std::nullopt;
    text.resize(produced);
    return text;
}

// The text of a tEXt, zTXt or iTXt chunk's data (size bytes) after its keyword, which ends at
// text; empty when the chunk is damaged.
std::optional<std::string> ReadText(
    const unsigned char* type, const unsigned char* text, const unsigned char* end) {
    bool compressed = false;
    if (Named(type, "zTXt")) {
        // Its compression method (0, zlib), then the text deflated.
        if (text >= end || *text != 0)
            return std::nullopt;
        compressed = true;
        ++text;
    } else if (Named(type, "iTXt")) {
        // Compressed or not, the method, a language tag and the translated keyword, each ended by
        // a zero byte, then the text.
        if (end - text < 2 || text[1] != 0)
            return std::nullopt;
        compressed = text[0] != 0;
        text += 2;
        for (int field = 0; field < 2; ++field) {
            const auto* fieldEnd = static_cast<const unsigned char*>(
                std::memchr(text, 0, static_cast<std::size_t>(end - text)));
            if (fieldEnd == nullptr)
                return std::nullopt;
            text = fieldEnd + 1;
        }
    }
    const std::size_t textBytes = static_cast<std::size_t>(end - text);
    if (!compressed)
        return std::string(reinterpret_cast<const char*>(text), textBytes);
    return Inflated(text, textBytes);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The orientation of an EXIF block held as ImageMagick writes a raw profile in a text chunk:
// a line with the profile's name, a line with its length in bytes, then the bytes as
// hexadecimal digits over lines of their own. Empty when the text is not of that form.
std::optional<int> RawProfileOrientation(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t\r\n");
    // The name, then the length.
    at = at == std::string_view::npos ? at : text.find('\n', at);
    if (at == std::string_view::npos)
        return std::nullopt;
    at = text.find_first_not_of(" \t\r\n", at);
    std::size_t length = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9; ++at, ++digits)
        length = length * 10 + static_cast<std::size_t>(text[at] - '0');
    if (digits == 0)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(std::min(length, text.size() / 2));
    int high = -1;
    for (; at < text.size() && bytes.size() < length; ++at) {
        const int digit = HexDigit(text[at]);
        if (digit < 0) {
            if (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')
                continue;
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<unsigned char>(high << 4 | digit));
            high = -1;
        }
    }
    // A block cut short keeps what it holds: its first directory may be there.
    return ExifChunkOrientation(bytes.data(), bytes.size());
}

// What the chunks before the image data say of the orientation, by the source that wins:
// an eXIf chunk over ImageMagick's raw EXIF profile over XMP. Only the first text chunk of each
// kind is looked into.
struct Findings {
    std::optional<int> ExifChunk;
    std::optional<int> RawProfile;
    std::optional<int> Xmp;
    bool RawProfileSeen = false;
    bool XmpSeen = false;

    int Orientation() const { return ExifChunk.value_or(RawProfile.value_or(Xmp.value_or(1))); }
};

void LookIntoText(const unsigned char* type, const unsigned char* data, std::size_t size, Findings& found) {
    const auto* zero = static_cast<const unsigned char*>(std::memchr(data, 0, size));
    if (zero == nullptr)
        return;
    const std::string_view keyword(
        reinterpret_cast<const char*>(data), static_cast<std::size_t>(zero - data));
    const bool rawProfile = keyword == "Raw profile type exif" && !found.RawProfileSeen;
    const bool xmp = keyword == "XML:com.adobe.xmp" && Named(type, "iTXt") && !found.XmpSeen;
    if (!rawProfile && !xmp)
        return;
    (rawProfile ? found.RawProfileSeen : found.XmpSeen) = true;
    const std::optional<std::string> text = ReadText(type, zero + 1, data + size);
    if (!text)
        return;
    if (rawProfile)
        found.RawProfile = RawProfileOrientation(*text);
    else
        found.Xmp = XmpOrientation(*text);
}

} // namespace

int PngExifOrientation(Source& source, bool* decided) {
    bool known = false;
    Findings found;
    // Chunks follow the 8-byte signature: length, type, data, checksum over type and data.
    std::uint64_t at = 8;
    unsigned char header[8];
    std::vector<unsigned char> held; // a chunk beyond the head
    while (source.ReadAt(header, sizeof header, at) == static_cast<std::ptrdiff_t>(sizeof header)) {
        const std::uint32_t length = BigEndian32(header);
        const unsigned char* type = header + 4;
        if (Named(type, "IDAT") || Named(type, "IEND")) {
            known = true;
            break;
        }
        const std::uint64_t end = at + 8 + length + 4;
        if (end > source.Size())
            break;
        const bool exif = Named(type, "eXIf");
        const bool text = Named(type, "tEXt") || Named(type, "zTXt") || Named(type, "iTXt");
        if (exif || (text && length <= MostTextBytes)) {
            // Type, data and checksum, in place where they are at hand.
            const std::size_t bytes = std::size_t { length } + 8;
            const unsigned char* chunk = nullptr;
            if (source.Bytes() != nullptr) {
                chunk = source.Bytes() + at + 4;
            } else if (end <= source.HeadSize()) {
                chunk = source.Head() + at + 4;
            } else {
                held.resize(bytes);
                if (source.ReadAt(held.data(), bytes, at + 4) != static_cast<std::ptrdiff_t>(bytes))
                    break;
                chunk = held.data();
            }
            if (Intact(chunk, length)) {
                if (exif) {
                    // The first intact eXIf chunk decides.
                    found.ExifChunk = ExifChunkOrientation(chunk + 4, length);
                    known = true;
                    break;
                }
                LookIntoText(type, chunk + 4, length, found);
            }
        }
        at = end;
    }
    if (decided != nullptr)
        *decided = known;
    return found.Orientation();
}

} // namespace pictures
