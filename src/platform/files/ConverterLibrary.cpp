/*
 * Finds a shared library on disk, binds one function in it and turns that function's result codes
 * into sentences. Convert drives the rest: it calls Load, which walks the candidate paths until
 * one yields both a handle and the function, then calls through the bound pointer and passes any
 * failure code to DescribeResult. The handle, pointer, loaded path and error text are shared
 * between threads and guarded by one mutex. That mutex is not recursive, so Load has to release it
 * before LoadError can be called.
 */
#include "ConverterLibrary.h"

#include "FileResult.h"
#include "PathFlavour.h"

#include <cerrno>
#include <climits>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* LibraryName = "libquilmarrow.so";
constexpr const char* FunctionName = "ConvertBMPtoJPG";
// The converter's QM_ERR_WRITE: the JPEG file could not be written, errno says why.
constexpr int WriteFailure = -8;

// The running program's folder from /proc/self/exe; empty if that cannot be read (the
// current folder is never a substitute here).
std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    // A program directly under the root, such as "/app", has its slash at 0; an empty substring
    // here would read as an unknown folder.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The build tree's root: the converter's folder without its "/src/converter" tail.
std::string BuildRoot(const std::string& converterFolder) {
    // "/work/b/src/converter" gives "/work/b"; a folder without this tail, or consisting of
    // nothing else, is returned whole.
    const std::string tail = "/src/converter";
    if (converterFolder.size() > tail.size()
        && converterFolder.compare(converterFolder.size() - tail.size(), tail.size(), tail) == 0)
        return converterFolder.substr(0, converterFolder.size() - tail.size());
    return converterFolder;
}

bool IsInside(const std::string& path, const std::string& folder) {
    // The character after the prefix must be a separator, so "/work/b2" does not count as inside
    // "/work/b".
    return !folder.empty() && path.compare(0, folder.size(), folder) == 0
        && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

std::vector<std::string> ConverterLibrary::StandardCandidatePaths(const std::string& buildTreeFolder) {
    std::vector<std::string> paths;
    const std::string folder = ExecutableFolder();
    if (!folder.empty()) {
        paths.push_back(JoinPath(folder, LibraryName));
        paths.push_back(JoinPath(folder, std::string("../lib/quillmarrow/") + LibraryName));
    }
    // The build tree's copy serves only programs that run from that same build tree, so an
    // installed program never falls back to a leftover build.
    if (!folder.empty() && !buildTreeFolder.empty() && buildTreeFolder.front() == '/'
        && IsInside(folder, BuildRoot(buildTreeFolder)))
        paths.push_back(JoinPath(buildTreeFolder, LibraryName));
    return paths;
}

ConverterLibrary::ConverterLibrary(std::vector<std::string> candidatePaths)
    : candidates_(std::move(candidatePaths)) { }

ConverterLibrary::~ConverterLibrary() {
    // Unloading leaves function_ dangling and no lock is taken here, so no Convert may still be
    // running.
    if (handle_ != nullptr)
        dlclose(handle_);
}

bool ConverterLibrary::Load() {
    std::lock_guard lock(mutex_);
    if (function_ != nullptr)
        return true;
    std::string reasons;
    for (const std::string& path : candidates_) {
        if (path.empty() || path.front() != '/')
            continue; // a bare or relative name would make the loader search for it
        struct stat info { };
        // A missing file adds no reason of its own; it shows up only in the list of places
        // searched.
        if (stat(path.c_str(), &info) != 0)
            continue;
        // RTLD_NOW makes unresolved functions fail here, where the next candidate can still be
        // tried, instead of in the middle of a conversion.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            // dlerror clears its message when read, so it is called once and the result kept.
            const char* why = dlerror();
            reasons += std::string(" ") + (why ? why : path.c_str()) + ".";
            continue;
        }
        auto function = reinterpret_cast<Function>(dlsym(handle, FunctionName));
        if (function == nullptr) {
            reasons += " " + path + " has no function " + FunctionName + ".";
            dlclose(handle);
            continue;
        }
        // Members are set only once both steps have succeeded, so a non-null function_ implies an
        // open handle_.
        handle_ = handle;
        function_ = function;
        loadedPath_ = path;
        return true;
    }
    std::string searched;
    for (const std::string& path : candidates_)
        searched += (searched.empty() ? "" : ", ") + path;
    error_ = std::string("The JPEG converter ") + LibraryName + " cannot be loaded"
        + (searched.empty() ? std::string(" (the program's folder is unknown).")
                            : " (looked for " + searched + ").")
        + reasons;
    return false;
}

std::string ConverterLibrary::LoadError() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::string ConverterLibrary::LoadedPath() const {
    std::lock_guard lock(mutex_);
    return loadedPath_;
}

ConverterLibrary::Result ConverterLibrary::Convert(const std::string& bmpPath, const std::string& jpgPath,
    std::int32_t subsampling, std::int32_t quality, std::int32_t huffman) {
    // Code is 0 here although nothing was converted, so callers must test Ok.
    if (!Load())
        return { false, 0, 0, LoadError() };
    Function function;
    {
        // The lock covers only the copy of the pointer, so a long conversion does not block other
        // threads.
        std::lock_guard lock(mutex_);
        function = function_;
    }
    // A write failure's errno is the converter's answer to why (its header says so).
    errno = 0;
    const int code = function(bmpPath.c_str(), jpgPath.c_str(), subsampling, quality, huffman);
    // errno is read straight after the call, before any other library call can overwrite it.
    const int error = code == WriteFailure ? errno : 0;
    if (code == 0)
        return { true, 0, 0, {} };
    return { false, code, error, DescribeResult(code, error) };
}

std::string ConverterLibrary::DescribeResult(int code, int errorNumber) {
    // A write failure with no errno falls through to the general sentence for -8 below.
    if (code == WriteFailure && errorNumber != 0)
        return FileFailure(errorNumber, "The JPEG file cannot be written").Message;
    switch (code) {
    case 0:
        return "The conversion succeeded.";
    case -1:
        return "The converter was called with invalid arguments.";
    case -2:
        return "The temporary bitmap cannot be read.";
    case -3:
        return "The temporary bitmap is not a valid bitmap file.";
    case -4:
        return "The temporary bitmap is of a kind the converter does not handle.";
    case -5:
        return "The temporary bitmap is incomplete.";
    case -6:
        return "The picture is too large for a JPEG file.";
    case -7:
        return "The JPEG encoder failed.";
    case -8:
        return "The JPEG file cannot be written (the folder is missing or not writable, or the disk is "
               "full).";
    default:
        return "The converter failed with code " + std::to_string(code) + ".";
    }
}

} // namespace platform
