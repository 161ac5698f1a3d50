// The scene transition request: what a process wants of the next scene is
// recorded in game_state; the scene manager carries it out on a later frame.
#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace scene_request_detail {

inline constexpr uint32_t kSceneIndex = sym::game_state + 0x04;           // u16
inline constexpr uint32_t kFadeInStyle = sym::game_state + 0x165;         // u8
inline constexpr uint32_t kFadeOutStyle = sym::game_state + 0x166;        // u8
inline constexpr uint32_t kTransitionKind = sym::game_state + 0x17C;      // u8
inline constexpr uint32_t kTransitionPending = sym::game_state + 0x17D;   // u8
inline constexpr uint32_t kSceneClass = sym::game_state + 0x17F;          // u8
inline constexpr uint32_t kTransitionLoadMode = sym::game_state + 0x180;  // u8
inline constexpr uint32_t kStagedLoading = sym::staged_load_state;        // u8: staged loading on
inline constexpr uint32_t kLocationNumber = sym::game_state + 0x2E;       // u16
inline constexpr uint32_t kStateByte16 = sym::game_state + 0x16;          // u8
inline constexpr uint32_t kDemoInputSource = 2;
inline constexpr uint32_t kLastKind = 36;
inline constexpr int kClassUnchanged = -1;

// What the scene manager does with the old scene, by transition kind.
constexpr int scene_class(uint32_t kind) {
    switch (kind) {
        case 7: return 2;
        case 9: return 1;
        case 10:
        case 30: return 4;
        case 13: return kClassUnchanged;
        case 17: return 3;
        case 22: return 5;
        default: return 0;
    }
}

}  // namespace scene_request_detail

// (kind, scene index, fade-in style, fade-out style, load mode on the stack)
// -> 1 when the request was taken with a class change, else 0. A request is
// refused while another is pending or while staged loading is on; a stored
// request of kind 0, 13 or above 36 returns 0 but is pending all the same.
void func_8012FE50_1028620(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_request_detail;
    Guest g(rdram, ctx);
    const uint32_t kind = g.a0() & 0xFF;
    const uint32_t scene = g.a1() & 0xFFFF;
    const uint32_t fade_in = g.a2() & 0xFF;
    const uint32_t fade_out = g.a3() & 0xFF;
    const uint32_t load_mode = g.arg(4) & 0xFF;
    if (g.u8(kTransitionPending) != 0 || g.u8(kStagedLoading) != 0) {
        g.ret(0);
        return;
    }
    g.w16(kSceneIndex, scene);
    g.w8(kFadeInStyle, fade_in);
    g.w8(kFadeOutStyle, fade_out);
    g.w8(kTransitionKind, kind);
    g.w8(kTransitionPending, 1);
    g.w8(kTransitionLoadMode, load_mode);
    const int cls = (kind == 0 || kind > kLastKind) ? kClassUnchanged : scene_class(kind);
    if (cls == kClassUnchanged) {
        g.ret(0);
        return;
    }
    g.w8(kSceneClass, static_cast<uint32_t>(cls));
    g.ret(1);
}

// () -> the kind of the last stored request.
void scene_transition_kind(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(scene_request_detail::kTransitionKind));
}

// () -> the number that keys the saved actors of the location: fixed numbers
// for the demonstrations, else the scene index of the last scene start.
void location_number_get(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_request_detail;
    Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::input_source_get) == kDemoInputSource) {
        const uint32_t demo = call(rdram, ctx, sym::demo_number_get);
        if (demo == 1 || demo == 103) {
            g.ret(3);
            return;
        }
        if (demo == 2) {
            g.ret(50);
            return;
        }
    }
    g.ret(g.u16(kLocationNumber));
}

// () -> the byte game_state +0x16.
void state_byte_16_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(g.u8(scene_request_detail::kStateByte16));
}

// (value) Stores the low byte in game_state +0x16.
void state_byte_16_put(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.w8(scene_request_detail::kStateByte16, g.a0());
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_8012FE50_1028620, 0xF0),
    QV_FN(scene_transition_kind, 0xC),
    QV_FN(location_number_get, 0x68),
    QV_FN(state_byte_16_get, 0xC),
    QV_FN(state_byte_16_put, 0x10))
// clang-format on

}  // namespace game::main
