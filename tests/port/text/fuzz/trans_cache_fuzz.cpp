// libFuzzer entry: any bytes as trans.bin. Reading must keep every index
// entry inside the image and never read past the file; an append after it
// must come back whole in the next read, with every entry read before.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "qv/text.h"

namespace {

// The source key of the seeds (bytes 16 to 23 of their headers).
constexpr uint64_t kSourceKey = 0x0123456789ABCDEFull;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "trans.bin check failed: %s\n", what);
    std::abort();
}

// A scratch folder of this process, removed when it ends.
struct Scratch {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv_trans_fuzz_" + std::to_string(getpid()));
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

std::filesystem::path cache_path() {
    static const Scratch scratch;
    return scratch.folder / "trans.bin";
}

qv::TranslationCache open() {
    qv::TranslationCache c;
    c.set_path(cache_path());
    c.set_source_key(kSourceKey);
    c.load();
    return c;
}

void check_index(const qv::TranslationCache& c) {
    for (const auto& [key, e] : c.index()) {
        if (e.length > qv::TranslationCacheFile::kMaxLength) fail("entry longer than 8 MiB");
        if (e.offset < qv::TranslationCacheFile::kHeaderSize + qv::TranslationCacheFile::kEntryHeadSize ||
            e.offset + e.length > c.image().size()) {
            fail("entry outside the image");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::create_directories(cache_path().parent_path());
    {
        std::ofstream out(cache_path(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    qv::TranslationCache first = open();
    if (first.image().size() > std::max<size_t>(size, qv::TranslationCacheFile::kHeaderSize)) fail("image grew");
    check_index(first);
    const auto before = first.index();

    const uint8_t entry[] = {'f', 'u', 'z', 'z'};
    first.save(0xFFFFFFF0u, 0x10, entry, sizeof entry);
    qv::TranslationCache second = open();
    check_index(second);
    uint32_t n = 0;
    const uint8_t* back = second.find(0xFFFFFFF0u, 0x10, &n);
    if (back == nullptr || n != sizeof entry || std::memcmp(back, entry, n) != 0) fail("appended entry lost");
    for (const auto& [key, e] : before) {
        if (key == qv::cache_entry_key(0xFFFFFFF0u, 0x10)) continue;
        uint32_t len = 0;
        const uint8_t* p = second.find(static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key), &len);
        if (p == nullptr || len != e.length || std::memcmp(p, first.image().data() + e.offset, len) != 0) {
            fail("entry lost by an append");
        }
    }
    return 0;
}
