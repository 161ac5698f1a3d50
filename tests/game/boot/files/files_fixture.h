// Fixture for the file-code tests: every function of this test program
// mapped at its address, a mini-cartridge behind rom_read, and fakes of the
// heap, the picture decoder, the display-mode query and the OS cache calls.
#pragma once

#include <cstdint>
#include <vector>

#include "files.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/minicart.h"

namespace files_test {

namespace gb = game::boot;

class FilesTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kHeapBase = 0x80300000;
    static constexpr uint32_t kHeapHighBase = 0x80380000;

    void SetUp() override;

    // Installs the cartridge's tables (call after building it).
    void install() { cart.install(rdram()); }

    // Calls a guest function of this folder (or a fake) by address.
    template <typename... Args>
    uint32_t call(uint32_t vram, Args... args) {
        return game::call(rdram(), ctx(), vram, args...);
    }

    // Guest bytes [addr, addr + n).
    std::vector<uint8_t> bytes(uint32_t addr, size_t n) const { return get_bytes(addr, n); }
    void fill(uint32_t addr, size_t n, uint8_t v) {
        for (size_t i = 0; i < n; i++) put8(static_cast<uint32_t>(addr + i), v);
    }

    // The slots of the resource table in use, as {id, address}.
    std::vector<std::pair<uint32_t, uint32_t>> resident();

    testkit::MiniCart cart;
    testkit::Fake* rom_read = nullptr;
    testkit::Fake* heap_alloc = nullptr;
    testkit::Fake* heap_alloc_high = nullptr;
    testkit::Fake* heap_free = nullptr;
    testkit::Fake* memory_is_expanded = nullptr;
    testkit::Fake* pic_open = nullptr;
    testkit::Fake* pic_decode = nullptr;
    // Heap behaviour of the fakes: a bump allocator that fails on request.
    uint32_t heap_next = kHeapBase;
    uint32_t heap_high_next = kHeapHighBase;
    bool heap_fails = false;
    // cart_busy_flag as each cartridge read saw it.
    std::vector<uint8_t> busy_during_reads;
};

// Sample data in which every token kind occurs (testkit::sample_data).
std::vector<uint8_t> mixed_data(size_t n, uint32_t seed);

}  // namespace files_test
