// A fighter process with its model parts in the object list, its animation
// record, and the move-effect process as its child.
#pragma once

#include "game/kit.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace moves_test {

using game::bits_f32;
using game::f32_bits;

class MovesTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kFighter = 0x80230000, kEffects = 0x80231000, kAnimation = 0x80232000;
    static constexpr uint32_t kFirstObject = 0x80240000, kObjectStride = 0x100, kModelAt = 0x80;
    static constexpr uint32_t kList = sym::process_object_list;

    static constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
    static uint32_t object(uint32_t i) { return kFirstObject + kObjectStride * i; }
    static uint32_t model(uint32_t i) { return object(i) + kModelAt; }

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kFighter + 0x24, object(0));
        put32(kFighter + 0x5C, kAnimation);
        for (uint32_t i = 0; i < 8; i++) put32(object(i) + 0x2C, model(i));
        put32(kEffects + 0x0C, kFighter);
        put32(sym::common::move_effect_ptr, kEffects);
        goto_ = &fake(sym::process_goto);
        fake(sym::battle_flag_get).does([this](uint8_t*, MipsContext* c) { c->r2 = battle_; });
    }

    // Lists the first n objects.
    void list_parts(uint32_t n) {
        for (uint32_t i = 0; i < n; i++) put32(kList + 4 * i, object(i));
        put16(kAnimation + 0x0C, static_cast<uint16_t>(n));
    }

    // The handler the last process_goto installed (0 when none).
    uint32_t last_goto() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }

    uint32_t battle_ = 0;
    testkit::Fake* goto_ = nullptr;
};

}  // namespace moves_test
