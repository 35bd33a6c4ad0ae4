/*
 * Turns raw 8-bit samples into complete picture files held in strings, with an ICC profile or
 * coded primaries and transfer attached through each format's own library. The writers share one
 * path: set size and layout from the Samples, attach the colour description, feed the rows, then
 * release the library's objects and hand back the bytes. The TIFF writer goes through the
 * temporary folder and reads its file back, while the JPEG, PNG, WebP and HEIF writers collect
 * their output in memory. In the JPEG, PNG, TIFF and HEIF writers an empty profile leaves the ICC
 * data out.
 */
#include "ColourFiles.h"

#include "JxlFixtures.h"

#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// After stdio.h, which it needs.
#include <jpeglib.h>

namespace colourtest {

namespace {

std::string ReadBack(const std::string& path) {
    // Binary mode and stream buffer iterators keep line endings and whitespace bytes as they are.
    // A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pointer is the one PngFile gave to png_set_write_fn, its result string. libpng delivers a
// file in many pieces, so the data is appended.
void AppendPng(png_structp png, png_bytep data, png_size_t size) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// libheif passes heif_context_write's last argument through as the file pointer. Returning
// heif_error_Ok tells it that the bytes were taken.
heif_error AppendHeif(heif_context*, const void* data, std::size_t size, void* file) {
    static_cast<std::string*>(file)->append(static_cast<const char*>(data), size);
    return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
}

} // namespace

std::string JpegFile(const Samples& samples, const Bytes& profile) {
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates one and replaces it as the file grows. The
    // final pointer and size are set by jpeg_finish_compress, so neither may be read earlier.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(samples.Width);
    info.image_height = static_cast<JDIMENSION>(samples.Height);
    info.input_components = samples.Channels;
    info.in_color_space = samples.Channels == 1 ? JCS_GRAYSCALE : samples.Channels == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space, which must be set before, and they reset the quality,
    // which must be set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg accepts the profile's markers only between jpeg_start_compress and the first
    // scanline.
    if (!profile.empty())
        jpeg_write_icc_profile(&info, profile.data(), static_cast<unsigned int>(profile.size()));
    const std::size_t stride = static_cast<std::size_t>(samples.Width) * samples.Channels;
    std::vector<unsigned char> row(stride);
    for (int y = 0; y < samples.Height; ++y) {
        std::memcpy(row.data(), samples.Values.data() + stride * y, stride);
        // An ink of 200 is stored as 55, and no ink as 255. The inversion is done on the copied
        // row, since the samples are const and are used again by the tests.
        if (samples.Channels == 4) // inks as Adobe stores them
            for (unsigned char& v : row)
                v = static_cast<unsigned char>(255 - v);
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer came from libjpeg's malloc and jpeg_destroy_compress does not release it, so it
    // is copied and then freed here.
    std::string file(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return file;
}

std::string PngFile(const Samples& samples, const Bytes& profile, Coded coded) {
    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, so it has to be set before the calls
    // that write. The caller then gets an empty string.
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "libpng could not write the file";
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &file, AppendPng, nullptr);
    // Four channels mean RGB with alpha here, whereas JpegFile and TiffFile take them for inks.
    const int type = samples.Channels == 1 ? PNG_COLOR_TYPE_GRAY
        : samples.Channels == 3            ? PNG_COLOR_TYPE_RGB
                                           : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(samples.Width), static_cast<png_uint_32>(samples.Height),
        8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!profile.empty())
        png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE, profile.data(),
            static_cast<png_uint_32>(profile.size()));
    // PNG samples are RGB, so the matrix byte is 0; the last byte marks full range.
    png_byte cicp[4]
        = { static_cast<png_byte>(coded.Primaries), static_cast<png_byte>(coded.Transfer), 0, 1 };
    png_unknown_chunk chunk {};
    if (coded.Primaries != 0) {
        // Five bytes are copied because chunk.name also holds the terminating null.
        std::memcpy(chunk.name, "cICP", 5);
        chunk.data = cicp;
        chunk.size = sizeof cicp;
        // Places the chunk right after the header, ahead of the image data, where a reader needs
        // it.
        chunk.location = PNG_HAVE_IHDR;
        // The capital last letter marks the chunk as unsafe to copy, and libpng leaves such
        // unknown chunks out unless told to keep them. This has to be settled before
        // png_write_info writes the chunks.
        png_set_keep_unknown_chunks(
            png, PNG_HANDLE_CHUNK_ALWAYS, reinterpret_cast<png_const_bytep>("cICP"), 1);
        png_set_unknown_chunks(png, info, &chunk, 1);
    }
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(samples.Width) * samples.Channels;
    for (int y = 0; y < samples.Height; ++y)
        png_write_row(png, samples.Values.data() + stride * y);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

std::string TiffFile(const Samples& samples, const Bytes& profile) {
    static int count = 0;
    // The running number gives each call its own path, so one test's file does not overwrite
    // another's.
    const std::string path = TemporaryPath("file" + std::to_string(++count) + ".tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) {
        ADD_FAILURE() << "libtiff could not write " << path;
        return {};
    }
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, samples.Width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, samples.Height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples.Channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Strips of 8 rows split a 32-row picture into 4 strips, so the loader has to cross strip
    // borders.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
        samples.Channels == 1       ? PHOTOMETRIC_MINISBLACK
            : samples.Channels == 3 ? PHOTOMETRIC_RGB
                                    : PHOTOMETRIC_SEPARATED);
    // TIFFSetField is variadic and reads the count as 32 bits, hence the cast from size_t.
    if (!profile.empty())
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()), profile.data());
    const std::size_t stride = static_cast<std::size_t>(samples.Width) * samples.Channels;
    for (int y = 0; y < samples.Height; ++y)
        TIFFWriteScanline(tiff, const_cast<unsigned char*>(samples.Values.data() + stride * y),
            static_cast<std::uint32_t>(y), 0);
    // Closing writes out the last strip and the directory, so it must come before the file is read
    // back.
    TIFFClose(tiff);
    return ReadBack(path);
}

std::string WebpFile(const Samples& samples, const Bytes& profile) {
    std::uint8_t* encoded = nullptr;
    // The row stride of three bytes per pixel means that samples must be RGB. A size of 0 reports
    // failure and is checked below.
    const std::size_t size = WebPEncodeLosslessRGB(
        samples.Values.data(), samples.Width, samples.Height, samples.Width * 3, &encoded);
    // The encoder's output holds just the image; the mux rebuilds it as a container that can carry
    // an ICCP chunk. The chunk is set without a check for an empty profile, so callers pass a real
    // one.
    WebPMux* mux = WebPMuxNew();
    const WebPData image { encoded, size };
    const WebPData icc { profile.data(), profile.size() };
    WebPData assembled {};
    const bool ok = size > 0 && mux != nullptr && WebPMuxSetImage(mux, &image, 1) == WEBP_MUX_OK
        && WebPMuxSetChunk(mux, "ICCP", &icc, 1) == WEBP_MUX_OK
        && WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    EXPECT_TRUE(ok) << "libwebp could not write the file";
    // The string copies the assembled bytes, which WebPDataClear then releases.
    std::string file(reinterpret_cast<const char*>(assembled.bytes), assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    WebPFree(encoded);
    return file;
}

std::string HeifFile(const Samples& samples, const Bytes& profile, Coded coded) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    std::string file;
    // The chain stops at the first failure. The pointers start out null, so whatever was not
    // created is skipped by the release code at the end.
    bool ok
        = heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_encoder_set_lossy_quality(encoder, 95).code == heif_error_Ok
        && heif_image_create(
               samples.Width, samples.Height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image)
                .code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, samples.Width, samples.Height, 8).code
            == heif_error_Ok;
    if (ok) {
        int stride = 0;
        std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        // libheif may pad its rows, so the plane advances by its own stride while the samples
        // advance by width times 3.
        for (int y = 0; y < samples.Height; ++y)
            std::memcpy(plane + static_cast<std::size_t>(stride) * y,
                samples.Values.data() + static_cast<std::size_t>(samples.Width) * 3 * y,
                static_cast<std::size_t>(samples.Width) * 3);
        if (!profile.empty())
            ok = heif_image_set_raw_color_profile(image, "prof", profile.data(), profile.size()).code
                == heif_error_Ok;
        heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
        heif_encoding_options* options = heif_encoding_options_alloc();
        if (coded.Primaries != 0) {
            heif_nclx_color_profile_set_color_primaries(nclx, static_cast<std::uint16_t>(coded.Primaries));
            heif_nclx_color_profile_set_transfer_characteristics(
                nclx, static_cast<std::uint16_t>(coded.Transfer));
            heif_nclx_color_profile_set_matrix_coefficients(nclx, 6);
            nclx->full_range_flag = 1;
            // libheif 1.15 takes the primaries and transfer from the image, and leaves nclx out
            // unless told otherwise.
            ok = ok && heif_image_set_nclx_color_profile(image, nclx).code == heif_error_Ok;
            // The options keep a pointer to nclx, so it must stay alive until the picture is
            // encoded and is freed after that.
            options->output_nclx_profile = nclx;
            options->macOS_compatibility_workaround_no_nclx_profile = 0;
        }
        // The 1 is the version of the writer structure, which has the single write callback.
        heif_writer writer { 1, AppendHeif };
        ok = ok && heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok
            && heif_context_write(context, &writer, &file).code == heif_error_Ok;
        heif_encoding_options_free(options);
        heif_nclx_color_profile_free(nclx);
    }
    EXPECT_TRUE(ok) << "libheif could not write the file";
    if (image != nullptr)
        heif_image_release(image);
    if (encoder != nullptr)
        heif_encoder_release(encoder);
    heif_context_free(context);
    return file;
}

std::string JxlFile(const Samples& samples, const Bytes& profile) {
    // The shared JPEG XL fixture does the encoding; the samples become its one frame.
    test_support::JxlRequest request;
    request.Width = samples.Width;
    request.Height = samples.Height;
    request.Channels = samples.Channels;
    request.Frames = { samples.Values };
    request.IccProfile.assign(profile.begin(), profile.end());
    return test_support::JxlFile(request);
}

} // namespace colourtest
