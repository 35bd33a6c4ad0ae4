/*
 * Makes HEIF and AVIF files for tests and decodes them with libheif as a reference. Samples are
 * encoded by libheif into a file of one picture, which is then taken apart into its property boxes
 * and coded data. WriteHeif puts such pieces together again by hand, as one picture or a grid with
 * transforms, so a test controls the boxes that libheif would choose itself. The reference decode
 * runs in a separate process and hands its result back through files in a temporary folder.
 * Failures are recorded with gtest and an empty or partial result is returned, so callers carry
 * on.
 */
#include "HeifFixtures.h"

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

namespace heiftest {

namespace {

// ---- Boxes, big-endian ------------------------------------------------------------------------

std::string Be16(unsigned value) {
    // The braces build the string from a list of characters, so zero bytes are kept. Bits above
    // the low 16 are dropped.
    return { static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF) };
}

std::string Be32(std::uint32_t value) {
    return Be16(value >> 16) + Be16(value & 0xFFFF);
}

// The size counts its own 8 bytes of size and type: a payload of 1 byte gives 9. The type must be
// exactly four characters, or every offset after it shifts.
std::string Box(const char* type, const std::string& payload) {
    return Be32(static_cast<std::uint32_t>(8 + payload.size())) + type + payload;
}

// A box with a version byte and 24 bits of flags before its content; substr(1) drops the top byte
// of the 32-bit flags.
std::string FullBox(const char* type, int version, std::uint32_t flags, const std::string& payload) {
    return Box(type, static_cast<char>(version) + Be32(flags).substr(1) + payload);
}

// The caller makes sure that four bytes follow. Each goes through unsigned char, since a negative
// char would spread its sign over the higher bits.
std::uint32_t ReadBe32(const std::string& bytes, std::size_t at) {
    return (std::uint32_t { static_cast<unsigned char>(bytes[at]) } << 24)
        | (std::uint32_t { static_cast<unsigned char>(bytes[at + 1]) } << 16)
        | (std::uint32_t { static_cast<unsigned char>(bytes[at + 2]) } << 8)
        | static_cast<unsigned char>(bytes[at + 3]);
}

// Offsets into the string that was searched, so a span means something only together with that
// string.
struct Span {
    std::string Type;
    std::size_t Begin = 0; // the box's first byte
    std::size_t Payload = 0; // after its size and type
    std::size_t End = 0;
};

// The boxes one after another in bytes[begin, end), as libheif writes them (32-bit sizes).
std::vector<Span> Children(const std::string& bytes, std::size_t begin, std::size_t end) {
    std::vector<Span> spans;
    while (begin + 8 <= end) {
        const std::uint32_t size = ReadBe32(bytes, begin);
        // Sizes 0 and 1 have special meanings in the format and are not followed here. Stopping
        // below 8 also keeps the loop moving, as a size of 0 would never advance it. The boxes
        // found so far are still returned.
        if (size < 8 || begin + size > end) {
            ADD_FAILURE() << "unexpected box size " << size;
            break;
        }
        spans.push_back({ bytes.substr(begin + 4, 4), begin, begin + 8, begin + size });
        begin += size;
    }
    return spans;
}

// The pointer goes into the caller's vector, which must therefore be a named variable that
// outlives it. A missing box is a test failure and gives null, which callers check.
const Span* Find(const std::vector<Span>& spans, const char* type) {
    for (const Span& span : spans)
        if (span.Type == type)
            return &span;
    ADD_FAILURE() << "no '" << type << "' box";
    return nullptr;
}

// ---- libheif ----------------------------------------------------------------------------------

bool Check(heif_error error, const char* what) {
    if (error.code == heif_error_Ok)
        return true;
    ADD_FAILURE() << what << ": " << error.message;
    return false;
}

// The callback that heif_context_write hands the file's bytes to; out is the string passed to that
// call. It appends, so the bytes may come in several pieces.
heif_error AppendTo(heif_context*, const void* data, std::size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data), size);
    return { heif_error_Ok, heif_suberror_Unspecified, "" };
}

using Context = std::unique_ptr<heif_context, decltype(&heif_context_free)>;
using Image = std::unique_ptr<heif_image, decltype(&heif_image_release)>;

// Above 8 bits the little-endian layouts are chosen, to match the low byte first order in which
// EncodeWith writes each value.
heif_chroma InterleavedChroma(int bits, int channels) {
    if (bits == 8)
        return channels == 4 ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
    return channels == 4 ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE;
}

// Encodes samples as the one picture of a file; crops go in a property, never a grid.
std::string EncodeWith(const Samples& samples, Codec codec, bool premultiplied, bool keepAlpha) {
    heif_image* raw = nullptr;
    if (!Check(heif_image_create(samples.Width, samples.Height, heif_colorspace_RGB,
                   InterleavedChroma(samples.Bits, samples.Channels), &raw),
            "heif_image_create"))
        return {};
    Image image(raw, heif_image_release);
    if (!Check(
            heif_image_add_plane(raw, heif_channel_interleaved, samples.Width, samples.Height, samples.Bits),
            "heif_image_add_plane"))
        return {};
    // Rows are found by the stride libheif reports, which can be more than the bytes of a row
    // because of padding.
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    const int rowValues = samples.Width * samples.Channels;
    for (int y = 0; y < samples.Height; ++y)
        for (int i = 0; i < rowValues; ++i) {
            const std::uint16_t v = samples.Values[static_cast<std::size_t>(y) * rowValues + i];
            if (samples.Bits == 8) {
                plane[y * stride + i] = static_cast<std::uint8_t>(v);
            } else {
                plane[y * stride + 2 * i] = static_cast<std::uint8_t>(v & 0xFF);
                plane[y * stride + 2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
            }
        }
    // This only marks the picture: the colours are not multiplied here, so the samples must
    // already be.
    if (premultiplied)
        heif_image_set_premultiplied_alpha(raw, 1);

    Context context(heif_context_alloc(), heif_context_free);
    heif_encoder* encoder = nullptr;
    if (!Check(heif_context_get_encoder_for_format(context.get(),
                   codec == Codec::Hevc ? heif_compression_HEVC : heif_compression_AV1, &encoder),
            "encoder"))
        return {};
    // Lossy, so decoding does not give the samples back exactly; expected pixels have to come from
    // a reference decode.
    heif_encoder_set_lossy_quality(encoder, 60);
    heif_encoding_options* options = heif_encoding_options_alloc();
    // Code takes all of 'ipco' and 'mdat' as belonging to one picture, which would not hold if
    // libheif wrapped the picture in a grid.
    options->macOS_compatibility_workaround = 0;
    // Alpha would be stored as a picture item of its own, so Code turns it off to get a file with
    // one item.
    options->save_alpha_channel = keepAlpha ? 1 : 0;
    const bool encoded
        = Check(heif_context_encode_image(context.get(), raw, encoder, options, nullptr), "encode");
    // The outcome is kept in a variable so that the options and the encoder are released on
    // failure as well, before the return below.
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    std::string file;
    heif_writer writer { 1, AppendTo };
    if (!encoded || !Check(heif_context_write(context.get(), &writer, &file), "write"))
        return {};
    return file;
}

} // namespace

// The same seed gives the same samples everywhere, because the output of mt19937 is fixed by the
// standard.
Samples PhotoLike(int width, int height, int bits, bool alpha, unsigned seed) {
    Samples s;
    s.Width = width;
    s.Height = height;
    s.Bits = bits;
    s.Channels = alpha ? 4 : 3;
    const int max = (1 << bits) - 1;
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Blocks of 7 by 5 pixels in four brightness steps with noise on top, 0 to 209 in all,
            // so it stays within the 8-bit scale used before widening.
            const int base = (x / 7 + y / 5) % 4 * 60 + static_cast<int>(random() % 30);
            const int rgb[3] = { base, (base + 3 * x) & 0xFF, (base + 2 * y) & 0xFF };
            // Scales to the bit depth and fills the gaps between scaled steps with noise. At 10
            // bits the noise is 0 to 4: 254 becomes 1018 and at most 1022, while 255 becomes 1023
            // and gets none, so nothing passes the maximum.
            for (int c = 0; c < 3; ++c)
                s.Values.push_back(static_cast<std::uint16_t>(
                    rgb[c] * max / 255 + static_cast<int>(random() % (max / 255 + 1)) * (rgb[c] < 255)));
            // Alpha rises from 0 at the left to the maximum at the right: 0, 63, 127, 191, 255 for
            // 5 columns at 8 bits. A single column is opaque, which avoids dividing by zero.
            if (alpha)
                s.Values.push_back(static_cast<std::uint16_t>(width > 1 ? x * max / (width - 1) : max));
        }
    return s;
}

// Past the right and bottom edges the last column and row repeat: 4 columns from x = 8 of a
// picture 10 wide are 8, 9, 9, 9. The start must not be negative, as only the upper end is
// limited.
Samples Crop(const Samples& samples, int x, int y, int width, int height) {
    Samples part = samples;
    part.Width = width;
    part.Height = height;
    part.Values.clear();
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            for (int c = 0; c < samples.Channels; ++c)
                part.Values.push_back(
                    samples.At(std::min(x + i, samples.Width - 1), std::min(y + j, samples.Height - 1), c));
    return part;
}

std::string Encode(const Samples& samples, Codec codec, bool premultiplied) {
    return EncodeWith(samples, codec, premultiplied, true);
}

// Alpha is dropped even if the samples have it. When encoding fails or a box is missing, the
// picture comes back without properties or data.
CodedPicture Code(const Samples& samples, Codec codec) {
    CodedPicture picture;
    const std::string file = EncodeWith(samples, codec, false, false);
    if (file.empty())
        return picture;
    // libheif writes one item: its properties are all of 'ipco', its data all of 'mdat'.
    const auto top = Children(file, 0, file.size());
    const Span* meta = Find(top, "meta");
    const Span* mdat = Find(top, "mdat");
    if (meta == nullptr || mdat == nullptr)
        return picture;
    // 'meta' has a version and flags before its children, hence the 4 bytes skipped; 'iprp' and
    // 'ipco' have none.
    const auto inMeta = Children(file, meta->Payload + 4, meta->End);
    const Span* iprp = Find(inMeta, "iprp");
    if (iprp == nullptr)
        return picture;
    const auto inIprp = Children(file, iprp->Payload, iprp->End);
    const Span* ipco = Find(inIprp, "ipco");
    if (ipco == nullptr)
        return picture;
    // Properties are kept with their size and type, since WriteHeif copies them unchanged and
    // reads the type at offset 4.
    for (const Span& property : Children(file, ipco->Payload, ipco->End))
        picture.Properties.push_back(file.substr(property.Begin, property.End - property.Begin));
    picture.Data = file.substr(mdat->Payload, mdat->End - mdat->Payload);
    picture.Width = samples.Width;
    picture.Height = samples.Height;
    return picture;
}

// Changes the declared size alone; the coded data and the codec's configuration still describe the
// real one.
CodedPicture ClaimingSize(CodedPicture picture, std::uint32_t width, std::uint32_t height) {
    for (std::string& property : picture.Properties)
        if (property.compare(4, 4, "ispe") == 0)
            property = FullBox("ispe", 0, 0, Be32(width) + Be32(height));
    picture.Width = static_cast<int>(width);
    picture.Height = static_cast<int>(height);
    return picture;
}

// Whole turns fall away: 5 is stored as 1, and -1 as 3.
std::string Irot(int quarterTurns) {
    return Box("irot", std::string(1, static_cast<char>(quarterTurns & 3)));
}

std::string Imir(int axis) {
    return Box("imir", std::string(1, static_cast<char>(axis & 1)));
}

// Item 1 is always the primary one: the grid if there is one, with its tiles from 2 on, or else
// the single picture. Tiles are expected in row order, Columns * Rows of them.
std::string WriteHeif(const std::vector<CodedPicture>& pictures, const Layout& layout) {
    const bool grid = layout.Columns > 0;
    EXPECT_EQ(pictures.size(), grid ? static_cast<std::size_t>(layout.Columns * layout.Rows) : 1u);
    const std::string codedType = layout.Kind == Codec::Hevc ? "hvc1" : "av01";

    // Properties, each stored once, and each item's associations (1-based index, essential).
    std::vector<std::string> properties;
    // Equal boxes share one entry, so tiles with the same size and configuration point to the same
    // properties. Indexes start at 1 because 0 means no property.
    auto indexOf = [&properties](const std::string& box) {
        for (std::size_t i = 0; i < properties.size(); ++i)
            if (properties[i] == box)
                return static_cast<unsigned>(i + 1);
        properties.push_back(box);
        return static_cast<unsigned>(properties.size());
    };
    // A reader must not ignore a property marked essential: without these it could not decode the
    // picture, or would show it uncropped or turned the wrong way.
    auto essential = [](const std::string& box) {
        const std::string type = box.substr(4, 4);
        return type == "hvcC" || type == "av1C" || type == "clap" || type == "irot" || type == "imir";
    };
    std::string associations;
    // Each association is 16 bits, the top one for essential: property 3 becomes 0x8003 if
    // essential, 0x0003 if not. The order of the boxes is kept, and readers apply transforms in
    // that order. The count is a single byte.
    auto associate = [&](unsigned item, const std::vector<std::string>& boxes) {
        associations += Be16(item) + static_cast<char>(boxes.size());
        for (const std::string& box : boxes)
            associations += Be16((essential(box) ? 0x8000u : 0u) | indexOf(box));
    };

    std::string infe;
    std::string dimg;
    const unsigned first = grid ? 2 : 1;
    if (grid) {
        infe += FullBox("infe", 2, 0, Be16(1) + Be16(0) + "grid" + '\0');
        std::vector<std::string> own { FullBox("ispe", 0, 0, Be32(layout.Width) + Be32(layout.Height)) };
        own.insert(own.end(), layout.Transforms.begin(), layout.Transforms.end());
        associate(1, own);
        dimg = Be16(1) + Be16(static_cast<unsigned>(pictures.size()));
    }
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const unsigned item = first + static_cast<unsigned>(i);
        // Flag 1 hides a tile, so that readers show the grid and not its parts.
        infe += FullBox("infe", 2, grid ? 1 : 0, Be16(item) + Be16(0) + codedType + '\0');
        std::vector<std::string> own = pictures[i].Properties;
        if (!grid)
            own.insert(own.end(), layout.Transforms.begin(), layout.Transforms.end());
        associate(item, own);
        dimg += Be16(item);
    }
    // Has to come after every associate call, as those are what fill the list of properties.
    std::string ipco;
    for (const std::string& property : properties)
        ipco += property;
    const std::string iprp = Box("iprp",
        Box("ipco", ipco)
            + FullBox("ipma", 0, 1, Be32(static_cast<std::uint32_t>(pictures.size() + grid)) + associations));

    // The grid's description: 16-bit sizes when they fit.
    std::string gridData;
    // Rows and columns are stored less one, a byte each: 2 rows of 3 tiles give 1 and 2. The flag
    // byte is 1 when the sizes take 32 bits.
    if (grid) {
        const bool wide = layout.Width > 0xFFFF || layout.Height > 0xFFFF;
        gridData = std::string(1, '\0') + static_cast<char>(wide ? 1 : 0) + static_cast<char>(layout.Rows - 1)
            + static_cast<char>(layout.Columns - 1)
            + (wide ? Be32(layout.Width) + Be32(layout.Height) : Be16(layout.Width) + Be16(layout.Height));
    }

    const std::string ftyp = layout.Kind == Codec::Hevc
        ? Box("ftyp", std::string("heic") + Be32(0) + "mif1heic")
        : Box("ftyp", std::string("avif") + Be32(0) + "mif1avifmiaf");
    // The locations: version 1, 4-byte offsets and lengths; the grid's in 'idat', the pictures'
    // in 'mdat' after the meta box, whose size does not depend on the offsets' values.
    auto meta = [&](std::uint32_t dataStart) {
        std::string iloc = Be16(0x4400) + Be16(static_cast<unsigned>(pictures.size() + grid));
        // The grid's entry has construction method 1, an offset into 'idat', where its description
        // starts at 0. The tiles below use method 0, an offset from the start of the file.
        if (grid)
            iloc += Be16(1) + Be16(1) + Be16(0) + Be16(1) + Be32(0)
                + Be32(static_cast<std::uint32_t>(gridData.size()));
        std::uint32_t at = dataStart;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            iloc += Be16(first + static_cast<unsigned>(i)) + Be16(0) + Be16(0) + Be16(1) + Be32(at)
                + Be32(static_cast<std::uint32_t>(pictures[i].Data.size()));
            at += static_cast<std::uint32_t>(pictures[i].Data.size());
        }
        std::string content = FullBox("hdlr", 0, 0, Be32(0) + "pict" + std::string(12, '\0') + '\0')
            + FullBox("pitm", 0, 0, Be16(1)) + FullBox("iloc", 1, 0, iloc)
            + FullBox("iinf", 0, 0, Be16(static_cast<unsigned>(pictures.size() + grid)) + infe);
        if (grid)
            content += FullBox("iref", 0, 0, Box("dimg", dimg)) + Box("idat", gridData);
        return FullBox("meta", 0, 0, content + iprp);
    };
    // Built once with a dummy start just to learn its size, then again with the real one. The
    // first picture lies after 'ftyp', 'meta' and the 8-byte header of 'mdat': with 24 and 300
    // bytes, at 332.
    const std::size_t metaSize = meta(0).size();
    std::string mdat;
    for (const CodedPicture& picture : pictures)
        mdat += picture.Data;
    return ftyp + meta(static_cast<std::uint32_t>(ftyp.size() + metaSize + 8)) + Box("mdat", mdat);
}

LibheifRun RunLibheif(const std::string& file, const std::vector<std::string>& options) {
    LibheifRun run;
    char folder[] = "/tmp/heif-reference-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return run;
    }
    const std::string in = std::string(folder) + "/in";
    const std::string out = std::string(folder) + "/out";
    const std::string printed = std::string(folder) + "/printed";
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // command reads them.
    std::ofstream(in, std::ios::binary) << file;
    std::string command = HEIF_REFERENCE_DECODE;
    for (const std::string& option : options)
        command += " " + option;
    command += " " + in + " " + out + " >/dev/null 2>" + printed;
    const int status = std::system(command.c_str());
    // Exit codes 0 and 1 count as an orderly end, with 1 for a file that gave no picture. A crash,
    // another code or a command that could not start leaves Ended false.
    run.Ended = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1;
    run.Gave = run.Ended && WEXITSTATUS(status) == 0;
    {
        std::ifstream errors(printed, std::ios::binary);
        run.Printed.assign(std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>());
    }
    std::ifstream result(out, std::ios::binary);
    int premultiplied = 0;
    Samples& s = run.Picture.Pixels;
    // The output is five numbers as text, one separating byte, then the raw 16-bit samples.
    if (run.Gave && (result >> s.Width >> s.Height >> s.Bits >> s.Channels >> premultiplied)) {
        // Takes the separating byte; left in place, it would shift every sample by one byte.
        result.get();
        s.Values.resize(static_cast<std::size_t>(s.Width) * s.Height * s.Channels);
        result.read(
            reinterpret_cast<char*>(s.Values.data()), static_cast<std::streamsize>(2 * s.Values.size()));
        run.Picture.Premultiplied = premultiplied != 0;
    } else {
        // Exit code 0 with no readable header does not count as a picture.
        run.Gave = false;
    }
    // The files go first, since rmdir removes only an empty folder.
    for (const std::string& made : { in, out, printed })
        std::remove(made.c_str());
    ::rmdir(folder);
    return run;
}

Decoded LibheifDecode(const std::string& file) {
    LibheifRun run = RunLibheif(file);
    if (!run.Gave)
        ADD_FAILURE() << "libheif's reference decode failed";
    // A member of a local is not moved by itself on return, so std::move saves copying the
    // samples.
    return std::move(run.Picture);
}

} // namespace heiftest
