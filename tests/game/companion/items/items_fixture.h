// The item message process's record and the player's health in guest memory,
// the overlay's item functions mapped and every routine they call faked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace items_test {

constexpr uint32_t kPlayer = 0x80600000;
constexpr uint32_t kMessage = 0x80600200;  // the item message process
constexpr uint32_t kList = 0x80600400;     // its object list
constexpr uint32_t kObjects = 0x80600800;  // its display objects, 0x40 apart
constexpr uint32_t kNames = 0x80700000;    // item names, 0x10 apart by item

constexpr uint32_t kHealthMax = sym::player_attributes;
constexpr uint32_t kHealthNow = sym::player_attributes + 2;
constexpr uint32_t kOffence = sym::player_attributes + 0x40;
constexpr uint32_t kDefence = sym::player_attributes + 0x42;
constexpr uint32_t kReflexes = sym::player_attributes + 0x46;
constexpr uint32_t kPhase = sym::game_state + 0x1035;

// Work area of the message process.
constexpr uint32_t kHeal = 0x90, kHealItem = 0x92, kSelector = 0x98, kIncrease = 0x9A, kOpenWait = 0x9C;
constexpr uint32_t kCountdown = 0xB0;

// The main-handler word that process_goto sets.
constexpr uint32_t kMainHandler = 0x1C;

class ItemsTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // The creation clears the new process's work area.
        child_ = &fake(sym::process_create_child).does([this](uint8_t*, MipsContext* c) {
            if (child_result_ != 0) {
                for (uint32_t i = 0x2C; i < 0xB4; i++) put8(child_result_ + i, 0);
            }
            c->r2 = child_result_;
        });
        draw_ = &fake(sym::battle::random_below_u16).does([this](uint8_t*, MipsContext* c) { c->r2 = drawn_; });
        goto_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kMainHandler, static_cast<uint32_t>(c->r5));
        });
        load_ = &fake(sym::resource_load_gated).does([this](uint8_t*, MipsContext* c) { c->r2 = loaded_; });
        release_ = &fake(sym::resource_release);
        destroy_ = &fake(sym::process_destroy);
        kind_ = &fake(sym::kind_slot_spawn);
        list_ = &fake(sym::process_list_objects);
        compose_ = &fake(sym::text_slot_compose).records_stack(3);
        name_ = &fake(sym::item_get_name).does([](uint8_t*, MipsContext* c) {
            c->r2 = kNames + 0x10 * static_cast<uint32_t>(c->r4);
        });
        object_destroy_ = &fake(sym::object_destroy);
        put16(kHealthMax, 1000);
        put16(kHealthNow, 900);
    }

    // One use of an item from the item window.
    void use(uint32_t code) { call(sym::companion::func_80387A20_1311030, {kPlayer, code}); }

    // One frame of a state of the message process.
    void step(uint32_t handler) {
        args({kMessage, kList});
        run_at(handler);
    }
    uint32_t state() const { return get32(kMessage + kMainHandler); }

    // Gives the message process n display objects, chained and listed.
    void give_objects(uint32_t n) {
        put32(kMessage + 0x24, n == 0 ? 0 : kObjects);
        for (uint32_t i = 0; i < n; i++) {
            put32(kObjects + 0x40 * i + 0x10, i + 1 < n ? kObjects + 0x40 * (i + 1) : 0);
            put32(kList + 4 * i, kObjects + 0x40 * i);
        }
    }

    uint32_t child_result_ = kMessage;
    uint32_t drawn_ = 0;
    uint32_t loaded_ = 1;
    testkit::Fake *child_, *draw_, *goto_, *load_, *release_, *destroy_, *kind_, *list_, *compose_, *name_;
    testkit::Fake* object_destroy_;
};

}  // namespace items_test
