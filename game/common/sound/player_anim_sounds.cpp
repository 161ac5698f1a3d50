// The sound of one frame of the player's animations: hand-placed sound frames,
// sounds of the wall in front of the actor and of the ground ahead, and the
// ordinary footstep for every other animation.
#include <initializer_list>

#include "anim_frames.h"
#include "footstep_table.h"
#include "game/kit.h"
#include "sym/common.h"

namespace game::common::sound {

namespace {

constexpr uint32_t kPlayerSoundFirst = 0x01680002, kPlayerSoundCount = 81;
// game_state: the player's display object and the wall attribute the last
// probe hit.
constexpr uint32_t kPlayerSoundObject = 0xE0;
constexpr uint32_t kPlayerSoundWall = 0x35A;
constexpr uint32_t kPlayerSoundObjectModel = 0x2C, kPlayerSoundModelYaw = 0x12;
// Flag bit 1 of the request picks the other frames of two animations.
constexpr uint32_t kPlayerSoundFlagAlt = 0x2;

constexpr uint32_t kPlayerSoundWallHard = 0x6A8, kPlayerSoundWallSoft = 0x6A7;
constexpr uint32_t kPlayerSoundLanding = 0x677, kPlayerSoundSlide = 0x118;
constexpr uint32_t kPlayerSoundThudWet = 0x68D, kPlayerSoundThud = 0x68C;

struct PlayerSoundFrame {
    uint8_t* rdram;
    MipsContext* ctx;
    Guest g;
    uint32_t request, sound, volume;
    float x, y, z;

    uint32_t id() const { return g.u32(request); }
    uint32_t frame() const { return g.u16(request + kAnimFrameRequestFrame); }
    bool alt() const { return (g.u16(request + kAnimFrameRequestFlags) & kPlayerSoundFlagAlt) != 0; }
    float scale() const { return g.f32(request + kAnimFrameRequestScale); }

    // The current frame is one of the stored frames, scaled or plain.
    bool scaled(std::initializer_list<uint32_t> frames) const {
        for (uint32_t n : frames) {
            if (anim_scaled_frame(rdram, ctx, n, scale()) == frame()) return true;
        }
        return false;
    }
    bool plain(std::initializer_list<uint32_t> frames) const {
        for (uint32_t n : frames) {
            if (anim_plain_frame(rdram, ctx, n) == frame()) return true;
        }
        return false;
    }

    void set(uint32_t s) const { g.w16(sound, s); }
    void set_volume(uint32_t index) const { g.wf32(volume, g.f32(sym::common::player_anim_sound_volumes + 4 * index)); }

    // The footstep id of the ground the last probe found: the first or the
    // second column of the scene's class.
    uint32_t ground_id(uint32_t column) const { return footstep_table_id(g, column); }
    uint32_t e0() const { return ground_id(0); }
    uint32_t e8() const { return ground_id(kFootstepTableSecondColumn); }

    float trig(uint32_t routine) const {
        const uint32_t model = g.u32(g.u32(sym::game_state + kPlayerSoundObject) + kPlayerSoundObjectModel);
        const uint32_t yaw = static_cast<uint32_t>(static_cast<int32_t>(g.s16(model + kPlayerSoundModelYaw)));
        return GuestCall(rdram, ctx).a(0, yaw).call(routine).f0();
    }
    uint32_t probe(float x0, float y0, float z0, float x1, float y1, float z1) const {
        GuestCall c(rdram, ctx);
        c.f12(x0).f14(y0).a(2, f32_bits(z0)).a(3, f32_bits(x1)).stackf(4, y1).stackf(5, z1);
        return c.call(sym::common::collision_probe_excl1_hit).v0();
    }

    // A probe 10 ahead along the player's facing; the wall it finds gives the
    // sound.
    void wall() const {
        const double s = trig(sym::angle_sin), c = trig(sym::angle_cos);
        probe(x, y, z, static_cast<float>(static_cast<double>(x) + 10.0 * s), y,
              static_cast<float>(static_cast<double>(z) + 10.0 * c));
        const uint32_t attribute = g.u8(sym::game_state + kPlayerSoundWall);
        if (attribute == 3) {
            set(kPlayerSoundWallHard);
        } else if (attribute == 4 || attribute == 10) {
            set(kPlayerSoundWallSoft);
        }
    }
    // Ground d ahead, probed from 20 above to 10 below.
    bool ground_ahead(double d) const {
        const float x0 = static_cast<float>(static_cast<double>(x) + d * trig(sym::angle_sin));
        const float z0 = static_cast<float>(static_cast<double>(z) + d * trig(sym::angle_cos));
        const float x1 = static_cast<float>(static_cast<double>(x) + d * trig(sym::angle_sin));
        const float z1 = static_cast<float>(static_cast<double>(z) + d * trig(sym::angle_cos));
        return probe(x0, static_cast<float>(static_cast<double>(y) + 20.0), z0, x1,
                     static_cast<float>(static_cast<double>(y) - 10.0), z1) != 0;
    }

    void footstep() const { call(rdram, ctx, sym::common::footstep_select_player, request, sound, volume); }
};

bool player_sound_thud_wet(uint32_t id) { return id >= 0x672 && id <= 0x675; }

}  // namespace

void func_801DCDBC_10A790C(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const PlayerSoundFrame p{
        rdram, ctx, g, g.a0(), g.a1(), g.a2(), bits_f32(g.a3()), bits_f32(g.arg(4)), bits_f32(g.arg(5))};
    const uint32_t index = p.id() - kPlayerSoundFirst;
    if (index >= kPlayerSoundCount) {
        p.footstep();
        return;
    }
    switch (p.id()) {
        case 0x01680002:
            if (p.scaled({13})) p.set(p.e8());
            break;
        case 0x01680015:
            if (p.scaled({10, 30})) p.set(player_sound_thud_wet(p.e0()) ? kPlayerSoundThudWet : kPlayerSoundThud);
            break;
        case 0x01680018:
        case 0x0168001A:
        case 0x0168001B:
        case 0x0168001D:
            if (p.scaled({20, 40})) p.set(kPlayerSoundLanding);
            break;
        case 0x01680019:
        case 0x01680030:
            if (p.scaled({22})) p.set(kPlayerSoundLanding);
            break;
        case 0x0168001C:
            if (p.scaled({12}) || p.scaled({p.alt() ? 1u : 23u})) p.set(kPlayerSoundLanding);
            break;
        case 0x0168001E:
            if (p.plain({8})) p.wall();
            break;
        case 0x0168001F:
            if (p.plain({1, 9})) p.wall();
            break;
        case 0x0168002F:
            if (p.plain({4, 15})) p.wall();
            break;
        case 0x01680020:
            if (p.alt()) {
                if (p.plain({2, 18})) p.wall();
            } else if (p.plain({20, 24})) {
                p.set(p.e8());
            }
            break;
        case 0x01680023:
            if (p.plain({22, 34}) && p.ground_ahead(3.0)) p.set(p.e8());
            break;
        case 0x01680026:
            if (p.plain({16, 36, 50})) {
                p.set(p.e8());
                if (p.ground_ahead(5.0)) p.set(p.e8());
            }
            break;
        case 0x0168002B:
            if (p.plain({5})) p.set(kPlayerSoundSlide);
            break;
        case 0x01680031:
            if (p.plain({27, 42, 57})) p.set(kPlayerSoundThud);
            break;
        case 0x0168003E:
            if (p.scaled({10, 28})) p.set(p.e8());
            break;
        case 0x0168003F:
            if (p.scaled({9, 21})) p.set(p.e8());
            p.set_volume(0);
            break;
        case 0x01680040:
            if (p.scaled({9, 18})) p.set(p.e0());
            p.set_volume(1);
            break;
        case 0x0168004C:
            if (p.plain({1})) p.set(p.e0());
            p.set_volume(2);
            break;
        case 0x0168004D:
            if (p.plain({1})) p.set(p.e0());
            p.set_volume(3);
            break;
        case 0x0168004E:
            if (p.plain({12})) p.set(p.e0());
            p.set_volume(4);
            break;
        case 0x01680051:
        case 0x01680052:
            if (p.plain({2})) p.set(p.e0());
            p.set_volume(5);
            break;
        default: p.footstep(); break;
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(func_801DCDBC_10A790C, 0x16A8))
// clang-format on

}  // namespace game::common::sound
