// Fixture for the transition fades: the real process and display-object
// system run frame by frame, a zero-filling bump heap that can be made to
// fail, the slot-object descriptor of the main segment's data, and fakes of
// the routines the fades call beyond the process system.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace fade_test {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kFadeBusy = gs(0x164);
constexpr uint32_t kFramebufferKeep = sym::system_work + 0xA6;
constexpr uint32_t kFramebufferIndex = sym::rcp_scheduler + 0x898;

class FadeFixture : public testkit::GameTest {
protected:
    static constexpr uint32_t kPoolHeap = 0x80400000;     // the process system's pools
    static constexpr uint32_t kZeroedHeap = 0x80500000;   // heap_alloc_zeroed blocks
    static constexpr uint32_t kDescriptors = 0x80700000;  // descriptors built by the tests
    static constexpr uint32_t kInitFlags = 0x00000003;    // draw flags the type-12 init leaves

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::heap_alloc).does([this](uint8_t*, MipsContext* c) {
            const uint32_t block = pool_heap_;
            pool_heap_ = (pool_heap_ + static_cast<uint32_t>(c->r4) + 7) & ~7u;
            c->r2 = sext32(block);
        });
        alloc_ = &fake(sym::heap_alloc_zeroed).does([this](uint8_t* r, MipsContext* c) {
            const uint32_t size = static_cast<uint32_t>(c->r4);
            if (heap_fails_) {
                c->r2 = 0;
                return;
            }
            const uint32_t block = zeroed_heap_;
            for (uint32_t i = 0; i < size; i++) dirura::mem_w8(r, block + i, 0);
            zeroed_heap_ = (zeroed_heap_ + size + 7) & ~7u;
            c->r2 = sext32(block);
        });
        free_ = &fake(sym::heap_free);
        fake(sym::pause_is_enabled).returns(0);
        // The type-12 init: shown, unit scale, opaque colour, a few draw flags.
        fake(sym::model_object_init_slot).does([this](uint8_t*, MipsContext* c) {
            const uint32_t object = static_cast<uint32_t>(c->r4), slot = get32(object + 0x30);
            put8(object + 0x22, 1);
            for (uint32_t i = 0; i < 3; i++) putf(slot + 0x18 + 4 * i, 1.0f);
            put32(slot + 0x24, kInitFlags);
            put32(slot + 0x48, 0xFFFFFFFF);
        });
        call(sym::process_system_init, {8, 96, 4, 4, 96});
        put32(sym::root_process_sentinel + game::boot::process_record::priority, 0xFFFFFFFF);
        put32(sym::root_object_sentinel + game::boot::display_object::priority, 0xFFFFFFFF);
        // The slot object of the main segment's data: type 12, pass mask 2.
        object_descriptor(sym::spawn_slot_object_descriptor, 0x10, 12);
    }

    void object_descriptor(uint32_t at, uint32_t priority, uint16_t type) {
        put32(at + 0x00, 0x77);
        put32(at + 0x04, priority);
        put16(at + 0x08, 2);
        put16(at + 0x0A, type);
        put32(at + 0x0C, 0);
    }
    // A process descriptor whose main handler is the fade's first handler.
    void process_template(uint32_t at, uint32_t main) {
        put32(at + 0x00, 0x30000);
        put32(at + 0x04, 0x100);
        put32(at + 0x08, 0);
        put32(at + 0x0C, main);
        put32(at + 0x10, 0);
    }
    uint32_t create_root(uint32_t descriptor) {
        const uint32_t p = call(sym::process_create_root, {descriptor});
        EXPECT_NE(p, 0u);
        return p;
    }
    void frame() { call(sym::process_run_all); }
    // object_create answers 0 while refuse() says so, else makes the object.
    void gate_object_create(std::function<bool()> refuse) {
        fake(sym::object_create).does([refuse](uint8_t* r, MipsContext* c) {
            if (refuse()) {
                c->r2 = 0;
            } else {
                game::boot::object_create(r, c);
            }
        });
    }
    uint32_t used_processes() { return call(sym::process_count_used); }

    uint32_t main_handler(uint32_t process) const { return get32(process + 0x1C); }
    // The display objects of a process, in its chain order.
    std::vector<uint32_t> objects_of(uint32_t process) const {
        std::vector<uint32_t> out;
        for (uint32_t o = get32(process + 0x24); o != 0 && out.size() < 1000; o = get32(o + 0x10)) out.push_back(o);
        return out;
    }
    uint32_t slot_of(uint32_t object) const { return get32(object + 0x30); }

    uint32_t pool_heap_ = kPoolHeap, zeroed_heap_ = kZeroedHeap;
    bool heap_fails_ = false;
    testkit::Fake* alloc_ = nullptr;
    testkit::Fake* free_ = nullptr;
};

}  // namespace fade_test
