#include "SilencedJxlPrinting.h"

#include <jxl/decode.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace pictures {

// Walking a loaded library's tables turns the addresses they hold into pointers: the casts are
// the point here.
// NOLINTBEGIN(performance-no-int-to-ptr)

namespace {

// The library calls these through its own table of imported functions (its global offset
// table), which the dynamic linker filled in; changing the entries there changes only its calls.
int NothingChecked(int, const char*, ...) {
    return 0;
}
int NothingToChecked(std::FILE*, int, const char*, ...) {
    return 0;
}
int NothingToListChecked(std::FILE*, int, const char*, std::va_list) {
    return 0;
}
int Nothing(const char*, ...) {
    return 0;
}
int NothingTo(std::FILE*, const char*, ...) {
    return 0;
}
int NothingToList(std::FILE*, const char*, std::va_list) {
    return 0;
}

struct Replacement {
    const char* Name;
    void* Function;
};

const Replacement Replacements[] = {
    { "__printf_chk", reinterpret_cast<void*>(&NothingChecked) },
    { "__fprintf_chk", reinterpret_cast<void*>(&NothingToChecked) },
    { "__vfprintf_chk", reinterpret_cast<void*>(&NothingToListChecked) },
    { "printf", reinterpret_cast<void*>(&Nothing) },
    { "fprintf", reinterpret_cast<void*>(&NothingTo) },
    { "vfprintf", reinterpret_cast<void*>(&NothingToList) },
};

#if defined(__x86_64__)
constexpr unsigned JumpSlot = R_X86_64_JUMP_SLOT;
constexpr unsigned GlobalData = R_X86_64_GLOB_DAT;
#elif defined(__aarch64__)
constexpr unsigned JumpSlot = R_AARCH64_JUMP_SLOT;
constexpr unsigned GlobalData = R_AARCH64_GLOB_DAT;
#endif

#if defined(__x86_64__) || defined(__aarch64__)
struct Search {
    std::uintptr_t Symbol = 0; // an address inside the library
    bool Found = false;
    int Changed = 0;
};

bool Holds(const dl_phdr_info& info, std::uintptr_t address) {
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        const std::uintptr_t begin = info.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= begin && address - begin < segment.p_memsz)
            return true;
    }
    return false;
}

void* ReplacementFor(const char* name) {
    for (const Replacement& r : Replacements)
        if (std::strcmp(name, r.Name) == 0)
            return r.Function;
    return nullptr;
}

// Points the table entry at slot to function, lifting the write protection the dynamic linker
// put on the entries it filled in once and for all (RELRO) for as long as that takes.
bool Patch(void** slot, void* function, std::uintptr_t relroBegin, std::uintptr_t relroEnd) {
    const auto at = reinterpret_cast<std::uintptr_t>(slot);
    const bool locked = at >= relroBegin && at < relroEnd;
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::uintptr_t page = pageSize > 0 ? static_cast<std::uintptr_t>(pageSize) : 4096;
    void* const first = reinterpret_cast<void*>(at / page * page);
    const std::size_t span = at + sizeof(void*) - at / page * page;
    if (locked && mprotect(first, span, PROT_READ | PROT_WRITE) != 0)
        return false;
    __atomic_store_n(slot, function, __ATOMIC_RELEASE);
    if (locked)
        mprotect(first, span, PROT_READ);
    return true;
}

int Visit(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    if (!Holds(*info, search->Symbol))
        return 0;
    // The program itself (its name is empty) may hold a stub for the symbol; its own printing
    // stays.
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0')
        return 1;
    search->Found = true;
    const ElfW(Dyn)* dynamic = nullptr;
    std::uintptr_t relroBegin = 0;
    std::uintptr_t relroEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_DYNAMIC)
            dynamic = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + segment.p_vaddr);
        if (segment.p_type == PT_GNU_RELRO) {
            relroBegin = info->dlpi_addr + segment.p_vaddr;
            relroEnd = relroBegin + segment.p_memsz;
        }
    }
    if (dynamic == nullptr)
        return 1;
    // The dynamic linker may have made these addresses absolute already.
    const auto address
        = [info](ElfW(Addr) value) { return value < info->dlpi_addr ? value + info->dlpi_addr : value; };
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    std::uintptr_t plt = 0;
    std::size_t pltBytes = 0;
    std::uintptr_t other = 0;
    std::size_t otherBytes = 0;
    bool rela = false;
    for (const ElfW(Dyn)* d = dynamic; d->d_tag != DT_NULL; ++d) {
        switch (d->d_tag) {
        case DT_SYMTAB:
            symbols = reinterpret_cast<const ElfW(Sym)*>(address(d->d_un.d_ptr));
            break;
        case DT_STRTAB:
            names = reinterpret_cast<const char*>(address(d->d_un.d_ptr));
            break;
        case DT_JMPREL:
            plt = address(d->d_un.d_ptr);
            break;
        case DT_PLTRELSZ:
            pltBytes = d->d_un.d_val;
            break;
        case DT_PLTREL:
            rela = d->d_un.d_val == DT_RELA;
            break;
        case DT_RELA:
            other = address(d->d_un.d_ptr);
            break;
        case DT_RELASZ:
            otherBytes = d->d_un.d_val;
            break;
        default:
            break;
        }
    }
    // Both architectures here use relocations with addends.
    if (symbols == nullptr || names == nullptr || (plt != 0 && !rela))
        return 1;
    const auto patchTable = [&](std::uintptr_t table, std::size_t bytes) {
        const auto* entries = reinterpret_cast<const ElfW(Rela)*>(table);
        for (std::size_t i = 0; table != 0 && i < bytes / sizeof(ElfW(Rela)); ++i) {
            const auto type = static_cast<unsigned>(ELF64_R_TYPE(entries[i].r_info));
            if (type != JumpSlot && type != GlobalData)
                continue;
            void* function = ReplacementFor(names + symbols[ELF64_R_SYM(entries[i].r_info)].st_name);
            if (function != nullptr
                && Patch(reinterpret_cast<void**>(info->dlpi_addr + entries[i].r_offset), function,
                    relroBegin, relroEnd))
                ++search->Changed;
        }
    };
    patchTable(plt, pltBytes);
    patchTable(other, otherBytes);
    return 1;
}
#endif

} // namespace

bool SilenceJxlPrinting() {
    static const bool silenced = [] {
#if defined(__x86_64__) || defined(__aarch64__)
        // The library holding the decoder's first function is libjxl.
        Search search;
        search.Symbol = reinterpret_cast<std::uintptr_t>(&JxlDecoderCreate);
        dl_iterate_phdr(Visit, &search);
        return search.Found && search.Changed > 0;
#else
        return false;
#endif
    }();
    return silenced;
}

// NOLINTEND(performance-no-int-to-ptr)

} // namespace pictures
