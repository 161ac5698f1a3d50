// A fixture for the window routines: a process whose display objects come from
// a small pool kept by the creation fake (type-13 objects copy their 2D block,
// type-12 objects keep theirs for inspection), the object list the listing
// fake fills, and the destruction fake that unlinks objects from the chain.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace window_test {

class UiTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kProcess2 = 0x80300100;
    static constexpr uint32_t kObjects = 0x80310000, kObjectStride = 0x40;
    static constexpr uint32_t kSlots = 0x80320000, kSlotStride = 0x80;
    static constexpr uint32_t kList = sym::process_object_list;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            const uint32_t process = static_cast<uint32_t>(c->r4), d = static_cast<uint32_t>(c->r5);
            descriptors_.push_back(get_bytes(d, 16));
            c->r2 = sext32(make(process, get16(d + 0x0A), get32(d + 0x0C)));
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            const std::vector<uint32_t> objects = chain(static_cast<uint32_t>(c->r4));
            for (size_t i = 0; i < objects.size(); i++) put32(kList + 4 * static_cast<uint32_t>(i), objects[i]);
            c->r2 = static_cast<uint32_t>(objects.size());
        });
        destroy_ =
            &fake(sym::object_destroy).does([this](uint8_t*, MipsContext* c) { unlink(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sin13(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            c->f0.fl = sin13(static_cast<uint32_t>(c->r4) + 0x800);
        });
    }

    // A fresh fixture for the next case of a table.
    void reset() {
        TearDown();
        SetUp();
        made_ = 0;
        free_objects_ = 64;
        blocks_.clear();
        descriptors_.clear();
        destroyed_.clear();
        owner_.clear();
    }

    // The engine's 13-bit sine, exact at the quarter turns.
    static float sin13(uint32_t a) {
        a &= 0x1FFF;
        if (a % 0x800 == 0) return a == 0x800 ? 1.0f : (a == 0x1800 ? -1.0f : 0.0f);
        return static_cast<float>(std::sin(a * 6.283185307179586 / 8192.0));
    }

    // Makes an object of the type for the process, as the engine's creation
    // does: appended to the chain, visible, with a slot record; 0 when the pool
    // is exhausted.
    uint32_t make(uint32_t process, uint32_t type, uint32_t block = 0) {
        if (free_objects_ == 0) return 0;
        free_objects_--;
        const uint32_t n = made_++;
        const uint32_t object = kObjects + kObjectStride * n, slot = kSlots + kSlotStride * n;
        put32(object + 0x10, 0);
        put8(object + 0x22, 1);
        put16(object + 0x2A, static_cast<uint16_t>(type));
        put32(object + 0x2C, 0);
        put32(object + 0x30, slot);
        if (type == 13 && block != 0) {
            put_bytes(slot, get_bytes(block, 60));
            putf(slot + 0x34, 1.0f);
            putf(slot + 0x38, 1.0f);
        }
        blocks_.push_back(block != 0 ? get_bytes(block, 60) : std::vector<uint8_t>{});
        owner_[object] = process;
        const std::vector<uint32_t> objects = chain(process);
        if (objects.empty()) {
            put32(process + 0x24, object);
        } else {
            put32(objects.back() + 0x10, object);
        }
        return object;
    }
    std::vector<uint32_t> chain(uint32_t process) const {
        std::vector<uint32_t> r;
        for (uint32_t o = get32(process + 0x24); o != 0; o = get32(o + 0x10)) r.push_back(o);
        return r;
    }
    // Unlinks the object from its process chain; its own next word stays.
    void unlink(uint32_t object) {
        destroyed_.push_back(object);
        const uint32_t process = owner_.at(object);
        if (get32(process + 0x24) == object) {
            put32(process + 0x24, get32(object + 0x10));
            return;
        }
        for (uint32_t o = get32(process + 0x24); o != 0; o = get32(o + 0x10)) {
            if (get32(o + 0x10) == object) {
                put32(o + 0x10, get32(object + 0x10));
                return;
            }
        }
    }
    uint32_t slot(uint32_t object) const { return get32(object + 0x30); }
    std::vector<uint8_t> rgba(uint32_t a) const { return get_bytes(a, 4); }

    uint32_t free_objects_ = 64;
    uint32_t made_ = 0;
    std::vector<std::vector<uint8_t>> descriptors_;  // each creation's descriptor as it was passed
    std::vector<std::vector<uint8_t>> blocks_;       // each creation's parameter block as it was passed
    std::vector<uint32_t> destroyed_;
    std::map<uint32_t, uint32_t> owner_;
    testkit::Fake* create_ = nullptr;
    testkit::Fake* list_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
};

}  // namespace window_test
