// Small JPEG XL files made in the tests by libjxl's own encoder: lossless or lossy, grey or
// colour, 8 or 16 bits, with straight or premultiplied alpha, an orientation, an ICC profile,
// several frames. A test that includes this links libjxl.
#pragma once

#include <jxl/encode.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace test_support {

// Encodes raw samples held in memory into the bytes of one JPEG XL file. The request describes the
// picture, and JxlFile passes it to libjxl in the order the encoder needs: basic info, colours,
// frame settings, frames, then the end of input, after which the output is collected. One flag,
// ok, runs through the steps: after a failure the later encoder steps are skipped, control still
// reaches the destroy call, and a single exception reports it.
struct JxlRequest {
    int Width = 0;
    int Height = 0;
    int Channels = 3; // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    bool SixteenBits = false;
    // Each frame's samples, interleaved, rows top-down: bytes, or native 16-bit words.
    std::vector<std::vector<std::uint8_t>> Frames;
    bool Lossless = true;
    int Orientation = 1;
    bool Premultiplied = false;
    std::string IccProfile; // the colours' profile instead of the sRGB encoding
    int Effort = 0; // the encoder's effort, 1 (fastest) to 9; 0: libjxl's default
};

inline std::string JxlFile(const JxlRequest& request) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    bool ok = encoder != nullptr;
    const bool alpha = request.Channels == 2 || request.Channels == 4;
    const std::uint32_t bits = request.SixteenBits ? 16 : 8;
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = static_cast<std::uint32_t>(request.Width);
    info.ysize = static_cast<std::uint32_t>(request.Height);
    info.bits_per_sample = bits;
    // Alpha counts as an extra channel, not a colour: 2 channels give 1 colour and 1 extra, 4 give
    // 3 and 1.
    info.num_color_channels = request.Channels >= 3 ? 3 : 1;
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? bits : 0;
    info.alpha_premultiplied = request.Premultiplied;
    // Lossless coding needs the samples kept in their original colour space; otherwise libjxl
    // converts them to its own XYB.
    info.uses_original_profile = request.Lossless;
    info.orientation = static_cast<JxlOrientation>(request.Orientation);
    if (request.Frames.size() > 1) {
        info.have_animation = JXL_TRUE;
        // Ten ticks a second, so the duration of 1 set on each frame below lasts a tenth of a
        // second.
        info.animation.tps_numerator = 10;
        info.animation.tps_denominator = 1;
    }
    ok = ok && JxlEncoderSetBasicInfo(encoder, &info) == JXL_ENC_SUCCESS;
    if (request.IccProfile.empty()) {
        JxlColorEncoding sRgb;
        JxlColorEncodingSetToSRGB(&sRgb, request.Channels < 3);
        ok = ok && JxlEncoderSetColorEncoding(encoder, &sRgb) == JXL_ENC_SUCCESS;
    } else {
        ok = ok
            && JxlEncoderSetICCProfile(encoder,
                   reinterpret_cast<const std::uint8_t*>(request.IccProfile.data()),
                   request.IccProfile.size())
                == JXL_ENC_SUCCESS;
    }
    // The settings belong to the encoder and go with it, so they are not freed separately.
    JxlEncoderFrameSettings* settings = ok ? JxlEncoderFrameSettingsCreate(encoder, nullptr) : nullptr;
    ok = ok && settings != nullptr;
    if (ok && request.Effort > 0)
        ok = JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, request.Effort)
            == JXL_ENC_SUCCESS;
    if (ok && request.Lossless)
        ok = JxlEncoderSetFrameLossless(settings, JXL_TRUE) == JXL_ENC_SUCCESS;
    // Rows are packed without padding, so a 3 x 2 RGBA frame of 16 bits takes 3 * 2 * 4 * 2 = 48
    // bytes.
    const JxlPixelFormat format { static_cast<std::uint32_t>(request.Channels),
        request.SixteenBits ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    for (const std::vector<std::uint8_t>& frame : request.Frames) {
        if (ok && info.have_animation) {
            JxlFrameHeader header;
            JxlEncoderInitFrameHeader(&header);
            header.duration = 1;
            ok = JxlEncoderSetFrameHeader(settings, &header) == JXL_ENC_SUCCESS;
        }
        ok = ok && JxlEncoderAddImageFrame(settings, &format, frame.data(), frame.size()) == JXL_ENC_SUCCESS;
    }
    std::string file;
    if (ok) {
        // Tells the encoder that no more frames follow, which it must know to finish the file.
        JxlEncoderCloseInput(encoder);
        file.resize(1 << 16);
        std::size_t done = 0;
        for (;;) {
            // Worked out afresh on each round, since resize may move the buffer.
            auto* next = reinterpret_cast<std::uint8_t*>(file.data()) + done;
            std::size_t room = file.size() - done;
            const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder, &next, &room);
            // room is now what was left unused: with 65536 bytes and 500 left, done is 65036.
            done = file.size() - room;
            if (status != JXL_ENC_NEED_MORE_OUTPUT) {
                ok = status == JXL_ENC_SUCCESS;
                break;
            }
            file.resize(file.size() * 2);
        }
        // Cuts off the unused tail of the buffer.
        file.resize(done);
    }
    if (encoder != nullptr)
        JxlEncoderDestroy(encoder);
    if (!ok)
        throw std::runtime_error("libjxl could not encode the fixture");
    return file;
}

} // namespace test_support
