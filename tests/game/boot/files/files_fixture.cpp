#include "files_fixture.h"

namespace files_test {

void FilesTest::SetUp() {
    GameTest::SetUp();
    load_registered_functions();
    rom_read = &fake(sym::rom_read).does([this](uint8_t* r, MipsContext* c) {
        busy_during_reads.push_back(get8(sym::cart_busy_flag));
        cart.serve_rom_read(r, c);
    });
    heap_alloc = &fake(sym::heap_alloc).does([this](uint8_t*, MipsContext* c) {
        const int32_t size = static_cast<int32_t>(c->r4);
        uint32_t block = 0;
        if (!heap_fails && size > 0) {
            block = heap_next;
            heap_next += (static_cast<uint32_t>(size) + 16 + 7) & ~7u;
        }
        c->r2 = sext32(block);
    });
    heap_alloc_high = &fake(sym::heap_alloc_high).does([this](uint8_t*, MipsContext* c) {
        const int32_t size = static_cast<int32_t>(c->r4);
        uint32_t block = 0;
        if (!heap_fails && size > 0) {
            block = heap_high_next;
            heap_high_next += (static_cast<uint32_t>(size) + 7) & ~7u;
        }
        c->r2 = sext32(block);
    });
    heap_free = &fake(sym::heap_free);
    memory_is_expanded = &fake(sym::memory_is_expanded).returns(0);
    pic_open = &fake(sym::pic_open);
    pic_decode = &fake(sym::pic_decode);
    fake(sym::data_cache_invalidate);
    fake(sym::code_cache_invalidate);
    fake(sym::data_cache_write_back);
}

std::vector<std::pair<uint32_t, uint32_t>> FilesTest::resident() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < gb::resource_table::kSlots; i++) {
        const uint32_t slot = gb::resource_table::slot(i);
        if (get16(slot) == 0) break;
        out.push_back({get16(slot), get32(slot + 4)});
    }
    return out;
}

std::vector<uint8_t> mixed_data(size_t n, uint32_t seed) { return testkit::sample_data(n, seed); }

}  // namespace files_test
