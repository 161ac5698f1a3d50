// libFuzzer target: mod archives as the zip reader of archive mods sees them.
// The input becomes an in-memory file that the handle opens by its path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "dirura/mods/files.h"

namespace {
constexpr uint64_t kCap = 1 << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = memfd_create("mod_archive", 0);
    if (fd < 0) return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    {
        dirura::mods::ZipModFileHandle handle(kCap);
        if (written == size &&
            handle.open("/proc/self/fd/" + std::to_string(fd)) == dirura::mods::ModOpeningError::Good) {
            for (const char* name :
                 {"mod.json", "thumb.dds", "thumb.png", "mod_syms.bin", "patch.bps", "sub/a.bin", "../mod.json", "a"}) {
                bool exists = false;
                const auto bytes = handle.read_file(name, exists);
                if (bytes.size() > kCap || (!exists && !bytes.empty())) __builtin_trap();
                (void)handle.file_exists(name);
            }
        }
    }
    close(fd);
    return 0;
}
