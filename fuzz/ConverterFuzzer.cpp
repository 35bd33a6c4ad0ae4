// The converter's bitmap input: ConvertBMPtoJPG over a fuzzed bitmap file with fuzzed
// encoding options.
//
// The options come from the input's last bytes, so a bitmap seed stays a bitmap at the front.
// Checks that the result is one of the documented codes, that success leaves a complete
// JPEG stream at the destination and failure leaves no file there.
#include "ConvertBMPtoJPG.h"
#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    // Mostly valid values, now and then one just outside them.
    const std::int32_t subsampling = input.ConsumeIntegralInRange<std::int32_t>(-2, 6);
    const std::int32_t quality = input.ConsumeIntegralInRange<std::int32_t>(-2, 101);
    const std::int32_t huffman = input.ConsumeIntegralInRange<std::int32_t>(-2, 2);
    const std::vector<std::uint8_t> bitmap = input.ConsumeRemainingBytes<std::uint8_t>();

    static const std::string source = fuzz::ScratchPath("source.bmp");
    static const std::string target = fuzz::ScratchPath("result.jpg");
    fuzz::WriteScratchFile(source, bitmap.data(), bitmap.size());
    ::unlink(target.c_str());

    const int result = ConvertBMPtoJPG(source.c_str(), target.c_str(), subsampling, quality, huffman);
    const bool optionsValid = subsampling >= -1 && subsampling <= 5 && quality != 0 && quality >= -1
        && quality <= 100 && huffman >= -1 && huffman <= 1;
    if (!optionsValid) {
        FUZZ_CHECK(result == QM_ERR_ARGUMENT);
    } else {
        FUZZ_CHECK(result == QM_OK || result == QM_ERR_NOT_BMP || result == QM_ERR_UNSUPPORTED
            || result == QM_ERR_TRUNCATED || result == QM_ERR_TOO_LARGE);
    }

    const std::string written = fuzz::ReadScratchFile(target);
    if (result == QM_OK) {
        FUZZ_CHECK(written.size() >= 4);
        FUZZ_CHECK(written.compare(0, 2, "\xFF\xD8") == 0);
        FUZZ_CHECK(written.compare(written.size() - 2, 2, "\xFF\xD9") == 0);
    } else {
        FUZZ_CHECK(::access(target.c_str(), F_OK) != 0);
    }
    return 0;
}
