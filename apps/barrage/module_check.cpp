/*
 * Judges a shared library file in two independent ways, each answering with a sentence that names
 * the fault or with an empty string. moduleFormFault reads the file as plain bytes and tests
 * header, segments and, through dynamicFault, the dynamic table, without running any of its code.
 * moduleTrialFault lets the real loader work on it in a forked child and reads the verdict from
 * how that child ends.
 */
#include "apps/barrage/module_check.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef DT_RELR
// Defined here when elf.h lacks them, so that this relocation table can be tested with its size
// like the others.
#define DT_RELRSZ 35
#define DT_RELR 36
#endif

namespace barrage {

namespace {

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#else
#error "the module check does not know this machine"
#endif

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Dyn = ElfW(Dyn);

// The whole file and its PT_LOAD headers. moduleFormFault adds a header to loads only after its
// bounds and alignment tests, and mapped gives sound answers only once all are in.
struct Image {
    std::string bytes;
    std::vector<Phdr> loads;

    // True when [addr, addr + size) lies in one loaded segment.
    bool mapped(std::uint64_t addr, std::uint64_t size) const {
        // Subtracting instead of adding addr and size keeps a huge value from wrapping. For a
        // segment at 0x1000 of 0x200 bytes, address 0x11F0 with size 0x20 fails: 0x1F0 is more
        // than 0x1E0. A range that spans two segments is refused too.
        for (const Phdr& p : loads)
            if (addr >= p.p_vaddr && size <= p.p_memsz && addr - p.p_vaddr <= p.p_memsz - size) return true;
        return false;
    }
};

bool inFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    // The offset is tested first, or the unsigned difference could wrap. In a file of 100 bytes,
    // offset 90 with size 20 fails because only 10 remain.
    return offset <= fileSize && size <= fileSize - offset;
}

std::string cutShort(std::uint64_t size, std::uint64_t needed) {
    return "it is cut short: " + std::to_string(size) + " bytes where its parts need " +
           std::to_string(needed);
}

// The caller must have shown that the table's file range lies inside image.bytes and must have
// filled image.loads; neither is tested again here. The first fault found is returned.
std::string dynamicFault(const Image& image, const Phdr& dynamic) {
    std::map<std::int64_t, std::uint64_t> tags;
    // DT_NEEDED may occur many times, so name offsets go into a list, while the map keeps the last
    // value of a tag. They are tested after the loop because DT_STRSZ may follow them.
    std::vector<std::uint64_t> names;
    bool ended = false;
    for (std::size_t i = 0; i < dynamic.p_filesz / sizeof(Dyn) && !ended; ++i) {
        Dyn d;
        // Copied out because the file offset need not be aligned for a Dyn.
        std::memcpy(&d, image.bytes.data() + dynamic.p_offset + i * sizeof(Dyn), sizeof d);
        if (d.d_tag == DT_NULL)
            ended = true;
        else if (d.d_tag == DT_NEEDED || d.d_tag == DT_SONAME || d.d_tag == DT_RUNPATH || d.d_tag == DT_RPATH)
            names.push_back(d.d_un.d_val);
        else
            tags[d.d_tag] = d.d_un.d_val;
    }
    if (!ended) return "it is damaged: its dynamic table has no end";
    auto value = [&](std::int64_t tag) -> std::optional<std::uint64_t> {
        auto it = tags.find(tag);
        return it == tags.end() ? std::nullopt : std::optional(it->second);
    };
    // These tags bring no size along in the table, so only their first byte is tested.
    for (std::int64_t tag :
         {DT_SYMTAB, DT_HASH, DT_GNU_HASH, DT_VERSYM, DT_VERNEED, DT_VERDEF, DT_INIT, DT_FINI})
        if (auto at = value(tag); at && !image.mapped(*at, 1))
            return "it is damaged: its dynamic table points outside it";
    // A table with its size: the whole of it must be mapped.
    const std::pair<std::int64_t, std::int64_t> sized[] = {{DT_STRTAB, DT_STRSZ},
                                                           {DT_RELA, DT_RELASZ},
                                                           {DT_JMPREL, DT_PLTRELSZ},
                                                           {DT_INIT_ARRAY, DT_INIT_ARRAYSZ},
                                                           {DT_FINI_ARRAY, DT_FINI_ARRAYSZ},
                                                           {DT_RELR, DT_RELRSZ}};
    for (auto [table, size] : sized) {
        // Address and size must come together: one without the other is a fault, and both missing
        // is fine.
        auto at = value(table), bytes = value(size);
        if (at.has_value() != bytes.has_value() || (at && !image.mapped(*at, *bytes)))
            return "it is damaged: its dynamic table points outside it";
    }
    // Past this line DT_STRSZ is present as well, since the loop above refuses half a pair. The
    // name test below dereferences it on that ground.
    if (!value(DT_STRTAB)) return "it is damaged: it has no string table";
    if (auto kind = value(DT_PLTREL); kind && *kind != DT_RELA)
        return "it is damaged: its PLT relocations are of no known kind";
    for (std::uint64_t n : names)
        if (n >= *value(DT_STRSZ)) return "it is damaged: a library name points outside its string table";
    // The loader takes this many relocations as relative ones without looking at them.
    if (value(DT_RELACOUNT).value_or(0) > value(DT_RELASZ).value_or(0) / sizeof(ElfW(Rela)))
        return "it is damaged: it counts more relocations than it has";
    return {};
}

}  // namespace

// Works from the outside in: each read depends on the bounds tested before it, so the order of the
// checks matters.
std::string moduleFormFault(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};  // the loader says why it cannot be read
    Image image;
    image.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const std::uint64_t size = image.bytes.size();
    if (size < 4 || std::memcmp(image.bytes.data(), ELFMAG, SELFMAG) != 0)
        return "it is not a shared library (no ELF header)";
    if (size < sizeof(Ehdr)) return cutShort(size, sizeof(Ehdr));
    Ehdr e;
    std::memcpy(&e, image.bytes.data(), sizeof e);
    // Class and byte order come first in the test because a header of the other kind would give
    // the remaining fields wrong values.
    const bool native =
        e.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
        e.e_ident[EI_DATA] == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB) &&
        e.e_machine == kMachine;
    if (!native) return "it is not a shared library for this machine";
    // The entry size must match for the headers to be copied as an array of Phdr, and the cap of
    // 64 keeps that array small.
    if (e.e_type != ET_DYN || e.e_version != EV_CURRENT || e.e_ehsize != sizeof(Ehdr) ||
        e.e_phentsize != sizeof(Phdr) || e.e_phnum == 0 || e.e_phnum > 64)
        return "it is damaged: its ELF header is not one of a shared library";
    // The loader reads past the end of a cut file through its mapping: SIGBUS.
    const std::uint64_t phSize = std::uint64_t{e.e_phnum} * sizeof(Phdr);
    if (!inFile(e.e_phoff, phSize, size)) return cutShort(size, e.e_phoff + phSize);
    // Section headers usually stand at the end of a file, so a cut often shows here even when the
    // segments are whole. A count of 0 means there is nothing to test.
    if (e.e_shnum != 0 && !inFile(e.e_shoff, std::uint64_t{e.e_shnum} * e.e_shentsize, size))
        return cutShort(size, e.e_shoff + std::uint64_t{e.e_shnum} * e.e_shentsize);
    std::vector<Phdr> headers(e.e_phnum);
    std::memcpy(headers.data(), image.bytes.data() + e.e_phoff, phSize);
    const Phdr* dynamic = nullptr;
    for (const Phdr& p : headers) {
        if (p.p_type != PT_LOAD && p.p_type != PT_DYNAMIC) continue;
        if (!inFile(p.p_offset, p.p_filesz, size)) return cutShort(size, p.p_offset + p.p_filesz);
        if (p.p_filesz > p.p_memsz) return "it is damaged: a segment is larger in the file than in memory";
        if (p.p_type == PT_LOAD) {
            // A power of two shares no bit with itself minus one: 0x1000 & 0xFFF is 0. Zero is
            // ruled out first, which also protects the remainders. Offset 0x2E10 and address
            // 0x3E10 agree for 0x1000, both leaving 0xE10.
            const bool aligned = p.p_align != 0 && (p.p_align & (p.p_align - 1)) == 0 &&
                                 p.p_offset % p.p_align == p.p_vaddr % p.p_align;
            if (!aligned) return "it is damaged: a segment is not aligned";
            image.loads.push_back(p);
        } else {
            // Points into headers, which must therefore keep its size until dynamicFault returns.
            dynamic = &p;
        }
    }
    if (image.loads.empty() || dynamic == nullptr) return "it is damaged: it has no segments to load";
    // Tested after the loop, because PT_DYNAMIC may be listed before the segment that holds it.
    if (!image.mapped(dynamic->p_vaddr, dynamic->p_memsz))
        return "it is damaged: its dynamic table is outside its segments";
    return dynamicFault(image, *dynamic);
}

std::string moduleTrialFault(const std::string& path) {
    constexpr int kLoadRefused = 42;  // dlopen said no: the game's own load says why
    const pid_t child = ::fork();
    if (child < 0) return {};  // no trial: the load itself is the test
    if (child == 0) {
        // The loader's own complaints would be a second line: the game says it once.
        if (int null = ::open("/dev/null", O_WRONLY); null >= 0) ::dup2(null, STDERR_FILENO);
        // RTLD_NOW resolves the symbols during this call, so a missing one fails here, and the
        // module's initialisers run in the child too.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // _exit skips exit handlers and the flushing of stdio buffers copied from the parent,
        // which would otherwise be written twice.
        _exit(handle != nullptr && dlsym(handle, "barrageDeviceModule") != nullptr ? 0 : kLoadRefused);
    }
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(20);
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(child, &status, WNOHANG)) == 0 && steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(2));
    // Zero means the child was still running at the deadline. The blocking wait after the kill
    // collects it, so no zombie stays behind.
    if (got == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return "it is damaged: loading it in a trial process did not end within 20 s";
    }
    if (got < 0 || (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kLoadRefused)))
        return {};
    // The loader ends the process itself on a table it finds inconsistent.
    if (WIFEXITED(status))
        return "it is damaged: loading it in a trial process ended it with exit code " +
               std::to_string(WEXITSTATUS(status));
    // Without WUNTRACED, a child that did not exit was ended by a signal. SIGSEGV reads "signal 11
    // (SIGSEGV)"; a number without a known abbreviation stands alone.
    const int sig = WTERMSIG(status);
    const char* name = sigabbrev_np(sig);
    return "it is damaged: loading it in a trial process ended with signal " + std::to_string(sig) +
           (name ? std::string(" (SIG") + name + ")" : std::string());
}

}  // namespace barrage
