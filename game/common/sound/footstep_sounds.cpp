// The sounds chosen by the ground: a short probe down finds the material of
// the ground, which with the scene's footstep class picks a footstep id; the
// id is sorted into groups for the footstep sounds, turned into the wet and
// the second ground flag, and picks the wet or dry column of a kind actor's
// step sounds.
#include <algorithm>
#include <initializer_list>

#include "footstep_table.h"

namespace game::common::sound {

namespace {

// game_state: the scene number, the player's display object and the ground
// material the last probe found.
constexpr uint32_t kFootstepScene = 0x04;
constexpr uint32_t kFootstepPlayerObject = 0xE0;
// Process, display object and model_animation fields.
constexpr uint32_t kFootstepFirstObject = 0x24, kFootstepObjectModel = 0x2C;
constexpr uint32_t kFootstepAnimation = 0x5C, kFootstepKindWord = 0x0E;

// The kinds of footstep_sound_play, and its sounds by group.
constexpr uint32_t kFootstepKindOwn = 2;
constexpr uint32_t kFootstepOwnSound = 0x30F;
constexpr uint32_t kFootstepSoundA[] = {0x308, 0x30C}, kFootstepSoundB[] = {0x30A, 0x30E};
constexpr uint32_t kFootstepSoundOther[] = {0x309, 0x30D};

// The step sounds: seven rows of a dry and a wet id.
constexpr uint32_t kStepLast = 6;
constexpr float kStepSplashVolume = 1.5f;
constexpr uint32_t kStepWetScene = 0x29, kStepRainScene = 0x38, kStepRainSound = 0x238;
constexpr uint32_t kStepKind29 = 0x29, kStepKind2C = 0x2C, kStepKind50 = 0x50;

bool footstep_in(uint32_t id, std::initializer_list<uint32_t> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
bool footstep_group_a(uint32_t id) {
    return footstep_in(id, {0x661, 0x66E, 0x66F, 0x670, 0x671, 0x676, 0x677, 0x678, 0x679});
}
bool footstep_group_b(uint32_t id) { return id >= 0x672 && id <= 0x675; }
bool footstep_wet(uint32_t id) {
    return footstep_in(id, {0x661, 0x66E, 0x66F, 0x672, 0x673, 0x676, 0x677, 0x67A, 0x67B, 0x67F});
}
bool footstep_flag_b(uint32_t id) { return id >= 0x67A && id <= 0x67F; }

struct FootstepPoint {
    uint32_t x, y, z;  // float bits
};

FootstepPoint footstep_model_point(const Guest& g, uint32_t object) {
    const uint32_t model = g.u32(object + kFootstepObjectModel);
    return {g.u32(model + 4), g.u32(model + 8), g.u32(model + 12)};
}
FootstepPoint footstep_process_point(const Guest& g, uint32_t process) {
    return footstep_model_point(g, g.u32(process + kFootstepFirstObject));
}

// collision_probe_excl1_hit straight down from `above` to 5 below the point.
bool footstep_probe(uint8_t* rdram, MipsContext* ctx, const FootstepPoint& p, double above) {
    const float x = bits_f32(p.x), y = bits_f32(p.y), z = bits_f32(p.z);
    const float top = above == 0.0 ? y : static_cast<float>(static_cast<double>(y) + above);
    GuestCall c(rdram, ctx);
    c.f12(x).f14(top).a(2, p.z).a(3, p.x).stackf(4, static_cast<float>(static_cast<double>(y) - 5.0)).stackf(5, z);
    return c.call(sym::common::collision_probe_excl1_hit).v0() != 0;
}

// The footstep id of the ground material the probe found, in this scene.
uint32_t footstep_id(const Guest& g) { return footstep_table_id(g); }

void footstep_play(uint8_t* rdram, MipsContext* ctx, const FootstepPoint& p, uint32_t sound, float volume) {
    GuestCall c(rdram, ctx);
    c.a(0, p.x).a(1, p.y).a(2, p.z).a(3, sound).stackf(4, volume).call(sym::common::sound_play_at);
}

// ground_material_flags into two bytes on the stack; flag A or B.
uint32_t footstep_flag(uint8_t* rdram, MipsContext* ctx, uint32_t process, bool second) {
    GuestFrame frame(ctx, 8);
    call(rdram, ctx, sym::common::ground_material_flags, process, frame.addr(0), frame.addr(1));
    return Guest(rdram, ctx).u8(frame.addr(second ? 1 : 0));
}

}  // namespace

void footstep_sound_play(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t kind = g.a1() & 0xFF;
    const FootstepPoint p = footstep_process_point(g, process);
    if (kind == kFootstepKindOwn) {
        footstep_play(rdram, ctx, p, kFootstepOwnSound, 1.0f);
        g.ret(0);
        return;
    }
    const FootstepPoint player = footstep_model_point(g, g.u32(sym::game_state + kFootstepPlayerObject));
    if (!footstep_probe(rdram, ctx, player, 0.0)) {
        g.ret(0);
        return;
    }
    const uint32_t id = footstep_id(g);
    const uint32_t column = kind == 0 ? 0 : 1;
    uint32_t sound = kFootstepSoundOther[column];
    if (footstep_group_a(id)) {
        sound = kFootstepSoundA[column];
    } else if (footstep_group_b(id)) {
        sound = kFootstepSoundB[column];
    }
    footstep_play(rdram, ctx, p, sound, 1.0f);
    g.ret(1);
}

void ground_material_flags(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), flag_a = g.a1(), flag_b = g.a2();
    g.w8(flag_a, 0);
    g.w8(flag_b, 0);
    if (!footstep_probe(rdram, ctx, footstep_process_point(g, process), 2.0)) return;
    const uint32_t id = footstep_id(g);
    if (footstep_wet(id)) g.w8(flag_a, 1);
    if (footstep_flag_b(id)) g.w8(flag_b, 1);
}

void ground_flag_a_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.ret(footstep_flag(rdram, ctx, process, false));
}

void ground_flag_b_get(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.ret(footstep_flag(rdram, ctx, process, true));
}

void actor_step_sound_play(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t step = g.a1() & 0xFF;
    // Each table has seven rows: a step past them has no sound.
    if (step > kStepLast) return;
    float volume = kStepSplashVolume;
    uint32_t wet = 0;
    if (step == kStepLast) {
        const uint32_t scene = g.u16(sym::game_state + kFootstepScene);
        if (scene == kStepWetScene) {
            wet = 1;
        } else if (scene == kStepRainScene) {
            wet = call(rdram, ctx, sym::sound_is_playing, kStepRainSound) != 0 ? 1 : 0;
        }
    } else {
        volume = g.F(sym::common::step_sound_volume);
        wet = call(rdram, ctx, sym::common::ground_is_marked_floor, process);
    }
    const uint32_t kind = g.u16(g.u32(process + kFootstepAnimation) + kFootstepKindWord);
    uint32_t table = sym::common::step_sounds_default;
    if (kind == kStepKind29 || kind == kStepKind2C) {
        table = sym::common::step_sounds_kind29;
    } else if (kind == kStepKind50) {
        table = sym::common::step_sounds_kind50;
    }
    footstep_play(rdram, ctx, footstep_process_point(g, process), g.u16(table + 4 * step + 2 * wet), volume);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(footstep_sound_play, 0x208),
    QV_FN(ground_material_flags, 0x154),
    QV_SHARED(ground_is_marked_floor, 0x28, ground_flag_a_get),
    QV_FN(ground_flag_b_get, 0x28),
    QV_FN(actor_step_sound_play, 0x1E4))
// clang-format on

}  // namespace game::common::sound
