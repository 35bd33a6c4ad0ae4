/*
 * Keeps one folder per process in a function-local static, made by the first call that needs a
 * path and removed by its destructor.
 */
#include "FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace fuzz {

namespace {

std::string MakeFolder() {
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) {
        const char* tmp = std::getenv("TMPDIR");
        // A TMPDIR that is set but empty counts as unset.
        base = (tmp && *tmp) ? tmp : "/tmp";
    }
    std::string pattern = base + "/quillmarrow-fuzz-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern then holds the real, unique
    // folder name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("quillmarrow fuzz: cannot create a scratch folder");
        std::abort();
    }
    return pattern;
}

struct Folder {
    std::string Path = MakeFolder();
    ~Folder() {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
};

} // namespace

const std::string& ScratchFolder() {
    static Folder folder;
    return folder.Path;
}

std::string ScratchPath(const std::string& name) {
    return ScratchFolder() + "/" + name;
}

void WriteScratchFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror("quillmarrow fuzz: cannot write the input file");
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        // write may take fewer bytes than asked: if 10 of 25 go out, the next call starts at byte
        // 10 and asks for 15.
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) {
            std::perror("quillmarrow fuzz: cannot write the input file");
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string ReadScratchFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fuzz
