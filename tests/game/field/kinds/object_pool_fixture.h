// The object pools faked for the display set-up tests: each made object gets
// its own slot with the type flags filled in, at most `room` are made (then a
// null object), and the process's list starts full of a stale object that must
// never be written.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace pool_fixture {

constexpr uint32_t kProcess = 0x80600000, kList = 0x80601000, kObjects = 0x80610000, kSlots = 0x80620000;
constexpr uint32_t kStale = 0x80630000, kStaleSlot = 0x80631000;
constexpr uint32_t kTypeFlags = 0x05;  // material kind 5 from the type data

class PoolTest : public testkit::GameTest {
protected:
    // Fakes object making and listing; returns the object making fake.
    testkit::Fake& fake_pool() {
        testkit::Fake& create = fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            priorities.push_back(get32(static_cast<uint32_t>(c->r5) + 4));
            if (made >= room) {
                c->r2 = 0;
                return;
            }
            const uint32_t o = kObjects + 0x40 * made, slot = kSlots + 0x50 * made;
            put32(o + 0x30, slot);
            put8(o + 0x22, 1);
            put32(slot + 0x24, kTypeFlags);
            prepare_slot(slot);
            made++;
            c->r2 = static_cast<int32_t>(o);
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (uint32_t i = 0; i < made; i++) put32(kList + 4 * i, kObjects + 0x40 * i);
            c->r2 = made;
        });
        return create;
    }
    // Anything more a test writes into a freshly made slot.
    virtual void prepare_slot(uint32_t) {}
    // Stale list entries past any count point at an object that must stay.
    void fill_stale_list() {
        for (uint32_t i = 0; i < 8; i++) put32(kList + 4 * i, kStale);
        put32(kStale + 0x30, kStaleSlot);
        put8(kStale + 0x22, 1);
    }
    void run(uint32_t setup) {
        args({kProcess, kList});
        run_at(setup);
    }
    uint32_t slot(uint32_t i) const { return kSlots + 0x50 * i; }
    std::vector<uint8_t> prim(uint32_t i) const { return get_bytes(slot(i) + 0x48, 4); }
    std::vector<uint8_t> env(uint32_t i) const { return get_bytes(slot(i) + 0x4C, 4); }

    uint32_t made = 0, room = 8;
    std::vector<uint32_t> priorities;
};

}  // namespace pool_fixture
