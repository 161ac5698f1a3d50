// The hold that the field companion runs for its modes 40 to 49: the player
// turns to the wall it last touched, loops a holding animation that the stick
// mirrors at each loop's end, and finishes on the companion's trigger before
// standing up in free control. Mode 42 has a set of animations of its own.
#include "hold_steps.h"

namespace game::field {

namespace player_steps {
namespace {

constexpr uint32_t kCompanionHoldModeOwn = 42;
// The animations: entry, loop and finish, of mode 42 and of the others.
constexpr uint32_t kCompanionHoldEntryOwn = 0x01680018, kCompanionHoldLoopOwn = 0x01680019;
constexpr uint32_t kCompanionHoldFinishOwn = 0x0168001A;
constexpr uint32_t kCompanionHoldEntry = 0x0168001B, kCompanionHoldLoopAlt = 0x0168001C;
constexpr uint32_t kCompanionHoldFinish = 0x0168001D, kCompanionHoldLoop = 0x01680030;
constexpr uint32_t kCompanionHoldTrigger = 3;
constexpr uint32_t kCompanionHoldFlagLoopEnd = 0x01, kCompanionHoldFlagMirror = 0x10;
constexpr double kCompanionHoldStepIn = 5.0;

struct CompanionHold {
    const PlayerStep& s;
    uint32_t code;
    bool own;  // mode 42

    uint32_t pick(uint32_t own_id, uint32_t other_id) const { return own ? own_id : other_id; }
    void set_id(uint32_t id) const {
        s.g.w32(s.anim + free_control::kRequest, id);
        s.g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, 0);
    }
    void toggle_mirror() const { s.g.w16(s.flags_addr(), s.flags() ^ kCompanionHoldFlagMirror); }

    void entry() const {
        s.set(pick(kCompanionHoldEntryOwn, kCompanionHoldEntry), 0, kCompanionHoldFlagMirror,
              s.g.f32(sym::field::companion_hold_entry_rate));
        s.apply();
        if (!own) {
            const uint32_t model = s.model();
            const double sin = s.sin();
            s.g.wf32(model + free_control::kModelX,
                     static_cast<float>(static_cast<double>(s.g.f32(model + free_control::kModelX)) +
                                        kCompanionHoldStepIn * sin));
            const double cos = s.cos();
            s.g.wf32(model + free_control::kModelZ,
                     static_cast<float>(static_cast<double>(s.g.f32(model + free_control::kModelZ)) +
                                        kCompanionHoldStepIn * cos));
        }
        s.work_clear(kStepWorkGround);
        s.work_set(kStepWorkStill);
        hold_stop_all(s);
        s.g.w16(s.model() + free_control::kModelYaw, (hold_wall_atan(s) + 0x1800) & 0x1FFF);
        s.animate();
    }

    void loop(uint32_t ended) const {
        if (ended == 0 && (s.flags() & kCompanionHoldFlagLoopEnd) == 0) {
            if (code == kCompanionHoldTrigger)
                call(s.rdram, s.ctx, sym::model_flags_clear_0300, s.list, s.flags_addr());
            return;
        }
        if (code == kCompanionHoldTrigger) {
            set_id(pick(kCompanionHoldFinishOwn, kCompanionHoldFinish));
        } else {
            s.g.w16(s.anim + free_control::kRequest + free_control::kRequestFrame, 0);
            call(s.rdram, s.ctx, sym::model_flags_clear_0001, s.list, s.flags_addr());
        }
        toggle_mirror();
        s.apply();
    }
};

}  // namespace
}  // namespace player_steps

void func_801ED2D4_10B7394(uint8_t* rdram, MipsContext* ctx) {
    using namespace player_steps;
    const PlayerStep s(rdram, ctx);
    const CompanionHold h{s, s.result & 0xFF, hold_mode(s) == kCompanionHoldModeOwn};
    const uint32_t ended = hold_animate_in_place(s);
    switch (s.id()) {
        case kCompanionHoldEntryOwn:
        case kCompanionHoldEntry:
            if (ended != 0) {
                h.set_id(h.pick(kCompanionHoldLoopOwn, kCompanionHoldLoop));
                s.apply();
            }
            break;
        case kCompanionHoldLoopOwn:
        case kCompanionHoldLoopAlt:
        case kCompanionHoldLoop: h.loop(ended); break;
        case kCompanionHoldFinishOwn:
        case kCompanionHoldFinish:
            if (ended != 0) hold_stand_up(s, true);
            break;
        default: h.entry(); break;
    }
    hold_end(s);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(func_801ED2D4_10B7394, 0x458))
// clang-format on

}  // namespace game::field
