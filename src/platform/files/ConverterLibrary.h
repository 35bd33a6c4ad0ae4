// The JPEG converter library libquilmarrow.so, loaded at run time by absolute path only.
//
// Looked for at the places given; the standard places are, in order: the program's own
// folder; the install's library folder for the program (../lib/quillmarrow from the
// program's folder); the converter's folder in the build tree, when the program says where
// that is (so that programs and tests run from the build tree find it). Never through the
// loader's search path, LD_LIBRARY_PATH or the current folder. Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class ConverterLibrary {
public:
    // The library at the given places, tried in order; relative paths are never tried.
    explicit ConverterLibrary(std::vector<std::string> candidatePaths);
    ~ConverterLibrary();
    ConverterLibrary(const ConverterLibrary&) = delete;
    ConverterLibrary& operator=(const ConverterLibrary&) = delete;

    // The standard places, absolute, in search order. buildTreeFolder: the folder the
    // converter is built in, tried last and only by a program that itself runs from inside
    // that build tree, so that an installed program never falls back to a leftover build;
    // empty (or relative) for none.
    static std::vector<std::string> StandardCandidatePaths(const std::string& buildTreeFolder = {});

    // Loads the library and finds ConvertBMPtoJPG. Once loaded it stays loaded; after a failure
    // the next call tries again (the library may have been installed meanwhile). False when no
    // candidate could be loaded or it lacks the function; LoadError() says why.
    bool Load();
    std::string LoadError() const;
    // The path the library was loaded from; empty until loaded.
    std::string LoadedPath() const;

    struct Result {
        bool Ok = false;
        int Code = 0; // the converter's result, 0 on success; meaningless if not called
        // With a write failure (-8), errno of the converter's failing call; 0 otherwise.
        int ErrorNumber = 0;
        std::string Message; // the reason, empty on success
    };
    // Loads the library if needed and calls ConvertBMPtoJPG(bmpPath, jpgPath, subsampling,
    // quality, huffman) (see src/converter/ConvertBMPtoJPG.h for the arguments).
    Result Convert(const std::string& bmpPath, const std::string& jpgPath, std::int32_t subsampling,
        std::int32_t quality, std::int32_t huffman);

    // A sentence for a converter result code; for a write failure with the errno value
    // errorNumber (not 0), the reason as a file's failure reads (FileFailure).
    static std::string DescribeResult(int code, int errorNumber = 0);

private:
    using Function = std::int16_t (*)(const char*, const char*, std::int32_t, std::int32_t, std::int32_t);

    std::vector<std::string> candidates_;
    mutable std::mutex mutex_;
    void* handle_ = nullptr;
    Function function_ = nullptr;
    std::string loadedPath_;
    std::string error_;
};

} // namespace platform
