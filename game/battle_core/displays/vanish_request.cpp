// The vanish effect request of the enemy kinds that leave a lost fight by
// coming apart: the first call starts the vanish process under the fighter
// and names the fighter for it; every call answers whether the effect has
// finished (the vanish process moves the state from running to finished).
// When no process can be had the fighter leaves at once: the state is marked
// finished and the call answers 1.
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"

namespace game::battle_core {

namespace vanish_request_detail {

inline constexpr uint32_t kState = sym::game_state + 0xB9A;  // u16: 0 idle, 1 running, 2 finished
inline constexpr uint32_t kIdle = 0, kRunning = 1, kFinished = 2;
inline constexpr uint32_t kFighter = sym::battle_core::silhouette_target;  // word: the fighter taken apart

}  // namespace vanish_request_detail

void vanish_effect_request(uint8_t* rdram, MipsContext* ctx) {
    using namespace vanish_request_detail;
    const Guest g(rdram, ctx);
    const uint32_t fighter = g.a0();
    const uint32_t state = g.u16(kState);
    if (state == kIdle) {
        const uint32_t process =
            call(rdram, ctx, sym::process_create_child, fighter, sym::battle_core::vanish_process_descriptor);
        if (process == 0) {
            g.w16(kState, kFinished);
            g.ret(1);
            return;
        }
        g.w32(kFighter, fighter);
        g.w16(kState, kRunning);
        g.ret(0);
        return;
    }
    g.ret(state == kFinished ? 1 : 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_SHARED(battle_core_defeat_effect, 0x6C, vanish_effect_request))
// clang-format on

}  // namespace game::battle_core
