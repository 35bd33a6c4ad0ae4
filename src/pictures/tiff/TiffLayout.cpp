/*
 * Turns the tags of libtiff's current directory into a TiffLayout in a single pass, stopping at
 * the first one that rules the picture out. Compression comes before the photometric tag, since
 * YCbCr is accepted or refused by it, and the colour samples are counted before ReadAlpha looks
 * for alpha behind them. A refusal is worded in one of two ways: NotShown for a valid kind that is
 * not supported, DamagedMessage for fields that are missing or contradict each other.
 */
#include "TiffLayout.h"

#include "Messages.h"
#include "Translation.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace pictures {

namespace {

// what is a clause without its full stop, since the sentence is closed here.
std::string NotShown(const std::string& what) {
    return "The TIFF file's picture cannot be shown: " + what + ".";
}

// The tags are unsigned 32-bit numbers: a width of 3000000000 becomes 2147483647 here, where a
// plain cast to int would turn negative.
int ClampedSide(std::uint32_t side) {
    return static_cast<int>(std::min<std::uint32_t>(side, INT_MAX));
}

// The colours a photometric interpretation names, for those that are not shown.
std::string PhotometricName(std::uint16_t photometric) {
    switch (photometric) {
    case PHOTOMETRIC_MASK:
        return "a transparency mask";
    case PHOTOMETRIC_YCBCR:
        return "YCbCr colours without JPEG compression";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        return "L*a*b* colours";
    case PHOTOMETRIC_CFA:
        return "a camera's raw colour mosaic";
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        return "logarithmic luminance";
    default:
        return "colours of an unknown kind (" + std::to_string(photometric) + ")";
    }
}

bool OneSampleCompression(std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
    case COMPRESSION_JBIG:
    case COMPRESSION_THUNDERSCAN:
        return true;
    default:
        return false;
    }
}

// Needs Colours, Channels and SamplesPerPixel already set, and leaves Alpha at None when nothing
// qualifies. Extra samples follow the colour ones, so entry i describes sample Channels + i: in an
// RGB picture of 5 samples whose entries are unspecified and unassociated, the loop passes over
// sample 3 and takes sample 4.
void ReadAlpha(TIFF* tiff, TiffLayout& layout) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds);
    for (int i = 0; i < count && kinds != nullptr; ++i) {
        const int sample = layout.Channels + i;
        // The tag may list more entries than the pixel has samples; an index from those would
        // point into the next pixel.
        if (sample >= layout.SamplesPerPixel)
            break;
        if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA) {
            layout.Alpha
                = kinds[i] == EXTRASAMPLE_ASSOCALPHA ? TiffAlpha::Associated : TiffAlpha::Unassociated;
            layout.AlphaSample = sample;
            return;
        }
    }
    // Reached only when no entry within the pixel was named alpha. Four RGB samples without the
    // tag give associated alpha in sample 3; grey and CMYK pictures get no such guess.
    if (layout.Colours == TiffColours::Rgb && layout.SamplesPerPixel > 3
        && (count == 0 || (kinds != nullptr && kinds[0] == EXTRASAMPLE_UNSPECIFIED))) {
        layout.Alpha = TiffAlpha::Associated;
        layout.AlphaSample = 3;
    }
}

} // namespace

// Expects a freshly made layout: Alpha, MinIsWhite and the tile size are written only for pictures
// that have them, so old values would survive. Fields are filled along the way, and a false return
// leaves the layout half set.
bool ReadTiffLayout(TIFF* tiff, TiffLayout& layout, std::string& message) {
    // TIFFGetField leaves its output alone when a tag is absent, so a missing size stays 0 and is
    // refused with the empty ones.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0) {
        message = DamagedMessage(PictureKind::Tiff, "its picture has no pixels");
        return false;
    }
    layout.Width = ClampedSide(width);
    layout.Height = ClampedSide(height);

    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    layout.Orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;

    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    // Tested ahead of the codec check, because a build of libtiff can have this codec configured
    // and would then let it through.
    if (compression == COMPRESSION_OJPEG) {
        message = NotShown("it is compressed with the old form of JPEG compression");
        return false;
    }
    if (!TIFFIsCODECConfigured(compression)) {
        message = NotShown("its compression (scheme " + std::to_string(compression) + ") cannot be decoded");
        return false;
    }
    layout.Compression = compression;

    std::uint16_t bits = 1;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t samples = 1;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (bits < 1 || bits > 16) {
        message = NotShown("its samples have " + std::to_string(bits) + " bits");
        return false;
    }
    // SAMPLEFORMAT_VOID says the format is undefined; such samples are read as unsigned.
    if (format != SAMPLEFORMAT_UINT && format != SAMPLEFORMAT_VOID) {
        message = NotShown(format == SAMPLEFORMAT_IEEEFP ? "its samples are floating-point numbers"
                                                         : "its samples are signed or complex numbers");
        return false;
    }
    layout.Bits = bits;
    layout.SamplesPerPixel = samples;
    // With one sample a pixel both arrangements store the same bytes, so the simpler row by row
    // path is kept.
    layout.SeparatePlanes = planar == PLANARCONFIG_SEPARATE && samples > 1;

    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    // Without the tag the sample count decides: 3 or more mean RGB, 1 or 2 grey with 0 as black.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        layout.Colours = TiffColours::Grey;
        layout.MinIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
        layout.Channels = 1;
        break;
    case PHOTOMETRIC_PALETTE: {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        // Only the table's presence is checked; the layout does not carry its entries, which stay
        // in libtiff's memory.
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || red == nullptr) {
            message = DamagedMessage(PictureKind::Tiff, "its palette is missing");
            return false;
        }
        layout.Colours = TiffColours::Palette;
        layout.Channels = 1;
        break;
    }
    case PHOTOMETRIC_RGB:
        layout.Colours = TiffColours::Rgb;
        layout.Channels = 3;
        break;
    case PHOTOMETRIC_SEPARATED: {
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK) {
            message = NotShown("its inks are not cyan, magenta, yellow and black");
            return false;
        }
        layout.Colours = TiffColours::Cmyk;
        layout.Channels = 4;
        break;
    }
    case PHOTOMETRIC_YCBCR:
        // The colour mode set here lives in this TIFF handle, not in the layout: another handle on
        // the same file must be given it too, or its rows come out as YCbCr. Any other YCbCr
        // picture falls through to the refusal.
        if (compression == COMPRESSION_JPEG && planar == PLANARCONFIG_CONTIG) {
            // libjpeg turns the colours into RGB, upsampling what is subsampled.
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            layout.Colours = TiffColours::Rgb;
            layout.Channels = 3;
            break;
        }
        [[fallthrough]];
    default:
        message = NotShown("it holds " + PhotometricName(photometric));
        return false;
    }
    // From here on samples 0 to Channels - 1 exist in each pixel; RGB with 2 samples, for one,
    // ends here.
    if (samples < layout.Channels) {
        message = DamagedMessage(PictureKind::Tiff, "its pixels have fewer samples than their colours need");
        return false;
    }
    // The fax codes, JBIG and ThunderScan code one sample a pixel, and fill only that much of
    // each row that holds several together.
    if (OneSampleCompression(compression) && samples > 1 && !layout.SeparatePlanes) {
        //: Why a TIFF file is damaged, after "The TIFF file is damaged: ": its pixels have %1
        //: samples (a number over 1), where its compression (a fax code) holds one a pixel.
        message = DamagedMessage(PictureKind::Tiff,
            platform::Tr("pictures", "its pixels have %1 samples, where its compression holds one")
                .Arg(samples));
        return false;
    }
    if (layout.Colours != TiffColours::Palette)
        ReadAlpha(tiff, layout);

    if (TIFFIsTiled(tiff)) {
        std::uint32_t tileWidth = 0;
        std::uint32_t tileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
        // Tile sides past INT_MAX are refused, not clamped like the picture's: a changed tile size
        // would no longer match the grid libtiff decodes by.
        if (tileWidth == 0 || tileHeight == 0 || tileWidth > INT_MAX || tileHeight > INT_MAX) {
            message = DamagedMessage(PictureKind::Tiff, "its tiles have no size");
            return false;
        }
        layout.Organisation = TiffOrganisation::Tiles;
        layout.TileWidth = static_cast<int>(tileWidth);
        layout.TileHeight = static_cast<int>(tileHeight);
    } else {
        // Tiles take precedence over planes, so a tiled picture with separate planes is told apart
        // by SeparatePlanes alone.
        layout.Organisation
            = layout.SeparatePlanes ? TiffOrganisation::StripPlanes : TiffOrganisation::Scanlines;
    }
    return true;
}

} // namespace pictures
