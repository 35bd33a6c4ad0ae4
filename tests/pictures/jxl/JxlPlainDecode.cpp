// libjxl's plain decode of a JPEG XL file, in a process of its own where nothing silences
// libjxl's printing: the probe of what Debian's libjxl still prints by itself.
//
//   jxl_plain_decode IN
//
// Exits with 0 when libjxl gives the first frame, 1 when it refuses the file; standard error is
// left to what libjxl prints.
#include <jxl/decode.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE);
    JxlDecoderSetInput(decoder, reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    JxlDecoderCloseInput(decoder);
    const JxlPixelFormat format { 4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0 };
    std::vector<std::uint8_t> pixels;
    int result = 1;
    for (bool done = false; !done;) {
        switch (JxlDecoderProcessInput(decoder)) {
        case JXL_DEC_BASIC_INFO:
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            std::size_t size = 0;
            JxlDecoderImageOutBufferSize(decoder, &format, &size);
            pixels.resize(size);
            JxlDecoderSetImageOutBuffer(decoder, &format, pixels.data(), pixels.size());
            break;
        }
        case JXL_DEC_FULL_IMAGE:
            result = 0;
            done = true;
            break;
        default:
            done = true;
            break;
        }
    }
    JxlDecoderDestroy(decoder);
    return result;
}
