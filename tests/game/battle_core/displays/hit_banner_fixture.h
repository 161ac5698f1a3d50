// A hit banner process with its parent, its two bars in the object list and
// fakes for the services its states call.
#pragma once

#include <cstdint>

#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace game::battle_core {
void hit_banner_init(uint8_t* rdram, MipsContext* ctx);
void hit_banner_bar_create(uint8_t* rdram, MipsContext* ctx);
void hit_banner_label_text(uint8_t* rdram, MipsContext* ctx);
void hit_banner_label_style(uint8_t* rdram, MipsContext* ctx);
void hit_banner_bar_grey(uint8_t* rdram, MipsContext* ctx);
void hit_banner_watch(uint8_t* rdram, MipsContext* ctx);
void hit_banner_fade_in(uint8_t* rdram, MipsContext* ctx);
void hit_banner_blink(uint8_t* rdram, MipsContext* ctx);
void hit_banner_hold(uint8_t* rdram, MipsContext* ctx);
void hit_banner_flash(uint8_t* rdram, MipsContext* ctx);
void hit_banner_knock_off(uint8_t* rdram, MipsContext* ctx);
void hit_banner_knock_off_fade(uint8_t* rdram, MipsContext* ctx);
void hit_banner_fade_out(uint8_t* rdram, MipsContext* ctx);
}  // namespace game::battle_core

namespace hit_banner_test {

constexpr uint32_t kProcess = 0x80302000, kParent = 0x80302200, kList = 0x80303000;
constexpr uint32_t kGameMode = sym::game_state + 0x2C;
constexpr uint32_t kCounter = 0xB0, kDone = 0xAE;
inline uint32_t bar(uint32_t k) { return 0x80304000 + 0x100 * k; }
inline uint32_t slot(uint32_t k) { return bar(k) + 0x80; }

class HitBannerTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x0C, kParent);
        for (uint32_t k = 0; k < 2; k++) {
            put32(kList + 4 * k, bar(k));
            put32(bar(k) + 0x30, slot(k));
        }
        put8(kProcess + 0xA8, 3);  // both bars made
        compose_ = &fake(sym::text_slot_compose).records_stack(3);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
    }
    void state(dirura::GuestFn* fn) {
        args({kProcess, kList});
        run(fn);
    }
    int16_t counter() const { return static_cast<int16_t>(get16(kProcess + kCounter)); }
    testkit::Fake *compose_ = nullptr, *goto_ = nullptr, *destroy_ = nullptr;
};

}  // namespace hit_banner_test
