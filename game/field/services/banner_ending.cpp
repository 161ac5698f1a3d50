// The banner's ending: after a pause the controller's auto-repeat is armed
// for up and down; after a second pause a sound plays, the auto-repeat is
// reset and the change to the next scene is requested, again every frame
// until the scene changes.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace banner_ending {

// process_record work area: built flag and frame counter.
constexpr uint32_t kBuilt = 0x90, kCounter = 0xB0;
constexpr int32_t kArmPause = 30, kChangePause = 50;
// Up and down of the D-pad (low half) and of the second direction set (high
// half), first delay, interval, controller.
constexpr uint32_t kRepeatMask = 0x0C000C00, kRepeatDelay = 10, kRepeatInterval = 3, kRepeatController = 0;
constexpr uint32_t kSound = 10;
constexpr uint32_t kTransition = 14, kScene = 115, kFadeIn = 1, kFadeOut = 1;
// The u16 that follows the frame hold word.
constexpr uint32_t kHoldFollower = sym::frame_hold_word + 2;

// Counts one frame; returns the counter before it.
int32_t count(const Guest& g, uint32_t process) {
    const int32_t c = g.s16(process + kCounter);
    g.w16(process + kCounter, static_cast<uint32_t>(c + 1));
    return c;
}

}  // namespace banner_ending

void field_banner_arm_repeat(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_ending;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (count(g, process) <= kArmPause) return;
    call(rdram, ctx, sym::pad_set_auto_repeat, kRepeatMask, kRepeatDelay, kRepeatInterval, kRepeatController);
    g.w16(process + kCounter, 0);
    g.w8(process + kBuilt, 0);
    call(rdram, ctx, sym::process_goto, process, sym::field::field_banner_change_scene);
}

void field_banner_change_scene(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_ending;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (count(g, process) <= kChangePause) return;
    call(rdram, ctx, sym::sound_play, kSound);
    g.w16(kHoldFollower, 0);
    call(rdram, ctx, sym::pad_reset_auto_repeat_all);
    GuestCall c(rdram, ctx);
    c.a(0, kTransition).a(1, kScene).a(2, kFadeIn).a(3, kFadeOut).stack(4, 0).call(sym::func_8012FE50_1028620);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_banner_arm_repeat, 0x70),
    QV_FN(field_banner_change_scene, 0x60))
// clang-format on

}  // namespace game::field
