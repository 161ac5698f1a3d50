// Diagnostics of the controller pak: the state dump written to the pak log
// after each pak initialisation, allocation and deletion, and the self test
// (QV_PAKTEST=1) that runs the pak calls on a scratch memory and a scratch
// image, leaving the real pak and its image file as they were.
#include <cstring>
#include <system_error>

#include "dirura/memory.h"
#include "dirura/mods.h"
#include "hostos/platform/platform.h"
#include "pak_state.h"

namespace dirura::pak {

namespace detail {

namespace self_test_detail {

// Layout of the scratch memory (guest address 0x80000000 + n is byte n).
constexpr size_t kScratchBytes = 0x100000;
constexpr uint32_t kName = 0x80001000;
constexpr uint32_t kExt = 0x80001010;
constexpr uint32_t kFileState = 0x80001020;
constexpr uint32_t kFileNo = 0x80001030;
constexpr uint32_t kTestData = 0x80002000;
constexpr uint32_t kPakRecord = 0x80003000;
constexpr uint32_t kReadBack = 0x80004000;
constexpr uint32_t kCounts = 0x80005000;  // maximum, files in use, free bytes
constexpr uint32_t kStackTop = 0x80008000;

constexpr uint16_t kCompany = 0x0A0A;
constexpr uint32_t kGame = 0x51565354;  // "QVST"
constexpr uint32_t kFileSize = 2048;
constexpr uint32_t kDataSize = 256;

// One call on the scratch memory with a fresh context; returns its status.
int32_t run(GuestFn* body, uint8_t* scratch, std::initializer_list<uint32_t> a,
            std::initializer_list<uint32_t> stack = {}) {
    MipsContext ctx;
    ctx.r29 = sext32(kStackTop);
    gpr* regs = &ctx.r4;
    for (size_t i = 0; i < a.size() && i < 4; i++) regs[i] = sext32(a.begin()[i]);
    uint32_t at = kStackTop + 16;
    for (uint32_t w : stack) {
        mem_w32(scratch, at, w);
        at += 4;
    }
    body(scratch, &ctx);
    return static_cast<int32_t>(ctx.r2);
}

// Puts the real pak back whatever happens to the test.
struct RealPak {
    explicit RealPak(PakState& s)
        : s_(s), loaded_(s.loaded), formatted_(s.formatted), files_(std::move(s.files)), damage_(std::move(s.damage)) {
        s.files.clear();
        s.damage.clear();
        s.formatted = false;
        s.loaded = true;  // nothing is read from disk
        s.self_test_running = true;
    }
    ~RealPak() {
        s_.loaded = loaded_;
        s_.formatted = formatted_;
        s_.files = std::move(files_);
        s_.damage = std::move(damage_);
        s_.self_test_running = false;
    }
    RealPak(const RealPak&) = delete;
    RealPak& operator=(const RealPak&) = delete;

    PakState& s_;
    bool loaded_, formatted_;
    std::vector<PakFileEntry> files_;
    std::string damage_;
};

int count_failures(uint8_t* m) {
    using namespace calls;
    int failures = 0;
    auto expect = [&](bool ok) { failures += ok ? 0 : 1; };
    const std::initializer_list<uint32_t> identity = {0, kCompany, kGame, kName};

    const int32_t init = run(init_pak, m, {0, kPakRecord, 0});
    expect(init == PFS_OK || init == PFS_ERR_NEW_PACK);
    expect(run(allocate_file, m, identity, {kExt, kFileSize, kFileNo}) == PFS_OK);
    const uint32_t allocated = mem_u32(m, kFileNo);
    expect(run(find_file, m, identity, {kExt, kFileNo}) == PFS_OK);
    expect(mem_u32(m, kFileNo) == allocated);
    expect(run(read_write_file, m, {0, allocated, 1, 0}, {kDataSize, kTestData}) == PFS_OK);
    expect(run(read_write_file, m, {0, allocated, 0, 0}, {kDataSize, kReadBack}) == PFS_OK);
    expect(m[pak_offset(kReadBack) + 7] == 7);
    expect(run(file_state, m, {0, allocated, kFileState}) == PFS_OK);
    expect(mem_u32(m, kFileState) == kFileSize);
    run(num_files, m, {0, kCounts, kCounts + 4});
    expect(mem_u32(m, kCounts + 4) == 1);
    run(free_blocks, m, {0, kCounts + 8});
    expect(run(delete_file, m, identity, {kExt}) == PFS_OK);
    expect(run(init_pak, m, {0, kPakRecord, 0}) == PFS_OK);
    return failures;
}

}  // namespace self_test_detail

void self_test() {
    using namespace self_test_detail;
    int failures;
    {
        RealPak real(state());
        std::vector<uint8_t> scratch(kScratchBytes, 0);
        std::memcpy(scratch.data() + pak_offset(kName), "QVSV", 4);
        std::memcpy(scratch.data() + pak_offset(kExt), "SAVE", 4);
        for (uint32_t i = 0; i < kDataSize; i++) scratch[pak_offset(kTestData) + i] = static_cast<uint8_t>(i);
        pak_log("[selftest] inicio (pak temporal, no toca saves/)");
        failures = count_failures(scratch.data());
    }
    std::error_code ec;
    std::filesystem::remove("qv_paktest.tmp", ec);
    pak_log("[selftest] fin: %s (%d fallos)", failures == 0 ? "OK" : "FALLO", failures);
}

void ensure_loaded() {
    auto& s = state();
    if (!s.loaded) load();
    if (s.self_test_done || s.self_test_running) return;
    const char* v = hostos::platform::get_env("QV_PAKTEST");
    if (v && std::strcmp(v, "1") == 0) {
        s.self_test_done = true;
        self_test();
    }
}

void dump(const uint8_t* rdram) {
    const auto& s = state();
    pak_log("  estado: formatted=%d files=%u usados=%d usados_bytes=%u libres=%u", s.formatted ? 1 : 0,
            static_cast<unsigned>(s.files.size()), static_cast<int>(files_in_use()),
            static_cast<unsigned>(std::min<uint64_t>(used_bytes(), kPakBytes)), free_bytes());
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t rec = kPakRecords + kPakRecordSize * i;
        const uint32_t id = mem_u32(rdram, rec + 12);
        pak_log("  pfs[%d] status=%d banks=%u activebank=%u dir_size=%d id=%02X%02X%02X%02X", static_cast<int>(i),
                static_cast<int32_t>(mem_u32(rdram, rec)), mem_u8(rdram, rec + 100), mem_u8(rdram, rec + 101),
                static_cast<int32_t>(mem_u32(rdram, rec + 80)), id & 0xFF, (id >> 8) & 0xFF, (id >> 16) & 0xFF,
                id >> 24);
    }
}

}  // namespace detail

void ensure_pak_loaded() {
    std::lock_guard lock(detail::state().mutex);
    detail::ensure_loaded();
}

void run_pak_self_test() {
    std::lock_guard lock(detail::state().mutex);
    detail::self_test();
}

void pak_state_dump(const uint8_t* rdram) {
    std::lock_guard lock(detail::state().mutex);
    detail::dump(rdram);
}

}  // namespace dirura::pak
