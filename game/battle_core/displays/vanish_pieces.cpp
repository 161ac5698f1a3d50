// The pieces of a vanished fighter: each is thrown outward, falls, bounces
// on the height of the fighter's root, tumbles, sheds black smoke and now and
// then a red ember, glows during its last frames and ends in an orange flash.
// Also the battle core's own spawner of the embers.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace vanish_pieces_detail {

namespace rec = records;

// Piece process work area.
inline constexpr uint32_t kLife = 0x3C;      // u16
inline constexpr uint32_t kGravity = 0x3E;   // u8, 1/25 units per frame
inline constexpr uint32_t kVelocity = 0x40;  // three floats
inline constexpr uint32_t kSpin = 0x90;      // s16
inline constexpr uint32_t kPhase = 0x92;     // u8
inline constexpr uint32_t kGlow = 0x94;      // f32
inline constexpr uint32_t kBounce = 0x98;    // f32
// The piece's model record: rotation angles.
inline constexpr uint32_t kAngles = 0x10;  // three s16

inline constexpr double kGravityUnit = 25.0;
inline constexpr uint32_t kBounceSpin = 768, kSpinBase = 256, kSpinDecay = 8;
inline constexpr double kGlowSpan = 255.0;
inline constexpr uint32_t kOpaque = 255, kPuffEvery = 8, kEmberOdds = 5;
inline constexpr uint32_t kEmberRed = 192, kEmberAlpha = 80, kEmberKind = 19;
inline constexpr int32_t kEmberFade = -1;
inline constexpr uint32_t kSmokeAlpha = 176;
inline constexpr int32_t kSmokeFade = -4;
inline constexpr uint32_t kFlashRed = 255, kFlashGreen = 165, kFlashAlpha = 176;
inline constexpr int32_t kFlashFade = -2;

// Ember process work area.
inline constexpr uint32_t kEmberLife = 0x3C;     // u16
inline constexpr uint32_t kEmberGravity = 0x3E;  // u8
inline constexpr uint32_t kEmberKindByte = 0x90, kEmberFlags = 0x91;
inline constexpr uint32_t kEmberStep = 0x92;  // s16
inline constexpr uint32_t kEmberProcFlags = 0x2C;
inline constexpr uint32_t kEmberProcBits = 0x60;
inline constexpr uint32_t kEmberLayer = 4;
inline constexpr uint32_t kSpawnOwner = sym::game_state + 0x3C;  // word handed to the spawner
// Effect table rows.
inline constexpr uint32_t kRowSize = 28;
inline constexpr uint32_t kRowId = 0x02, kRowEntry = 0x04, kRowId2 = 0x06, kRowEntry2 = 0x08, kRowId3 = 0x0A,
                          kRowEntry3 = 0x0C, kRowPriority = 0x10, kRowWord24 = 0x14, kRowWord30 = 0x18;
inline constexpr uint32_t kDescriptorSize = 16, kDescriptorPriority = 0x04;
// An ember's slot record.
inline constexpr uint32_t kObjectSlot = 0x30;
inline constexpr uint32_t kSlotScale = 0x18, kSlotColour = 0x48, kSlotAlpha = 0x4B, kSlotColour2 = 0x4C;
inline constexpr uint32_t kSlotWord24 = 0x24, kSlotWord30 = 0x30, kSlotResolved = 0x40;
inline constexpr uint32_t kDrawTagBit = 0x40000000;

// spawn_positioned_process at p with no velocity or acceleration.
inline void still_puff(uint8_t* rdram, MipsContext* ctx, uint32_t p, uint32_t r, uint32_t gr, uint32_t b, uint32_t r2,
                       uint32_t alpha, int32_t fade, float scale) {
    const Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.f12(g.f32(p)).f14(g.f32(p + 4)).a(2, g.u32(p + 8)).a(3, f32_bits(0.0f));
    c.stackf(4, 0.0f).stackf(5, 0.0f).stackf(6, 0.0f);
    c.stack(7, r).stack(8, gr).stack(9, b).stack(10, r2).stack(11, 0).stack(12, 0);
    c.stack(13, alpha).stack(14, static_cast<uint32_t>(fade)).stackf(15, scale).stack(16, 0).stack(17, 0);
    c.call(sym::spawn_positioned_process);
}

}  // namespace vanish_pieces_detail

// One particle under the layer-4 parent, with its velocity, gravity, colours,
// alpha and fade, scale, kind and flags, drawn with the kind's effect-table
// row; answers 1 when it was made.
void vanish_ember_spawn(uint8_t* rdram, MipsContext* ctx) {
    namespace d = vanish_pieces_detail;
    const Guest g(rdram, ctx);
    const float x = g.f12(), y = g.f14();
    const uint32_t z = g.a2(), vx = g.a3(), vy = g.arg(4), vz = g.arg(5);
    const float gravity = bits_f32(g.arg(6));
    uint32_t colours[6];
    for (uint32_t i = 0; i < 6; i++) colours[i] = g.arg(7 + i) & 0xFF;
    const uint32_t alpha = g.arg(13) & 0xFF;
    const int32_t step = static_cast<int8_t>(g.arg(14));
    const uint32_t scale = g.arg(15), kind = g.arg(16) & 0xFF, flags = g.arg(17) & 0xFF;

    const uint32_t ember_desc = sym::battle_core::vanish_ember_descriptor;
    GuestCall spawn(rdram, ctx);
    spawn.a(0, g.u32(d::kSpawnOwner)).a(1, g.u32(ember_desc)).a(2, g.u32(ember_desc + 4)).a(3, g.u32(ember_desc + 8));
    spawn.stack(4, g.u32(ember_desc + 12)).stack(5, g.u32(ember_desc + 16)).stack(6, d::kEmberLayer);
    const uint32_t p = spawn.call(sym::process_spawn).v0();
    if (p == 0) {
        g.ret(0);
        return;
    }
    g.w32(p + 0x40, vx);
    g.w32(p + 0x44, vy);
    g.w32(p + 0x48, vz);
    g.w8(p + d::kEmberGravity, static_cast<uint32_t>(trunc_to_s32(gravity)));
    g.w16(p + d::kEmberStep, static_cast<uint32_t>(step));
    g.w8(p + d::kEmberKindByte, kind);
    g.w16(p + d::kEmberLife, 0);
    g.w32(p + d::kEmberProcFlags, g.u32(p + d::kEmberProcFlags) | d::kEmberProcBits);
    g.w8(p + d::kEmberFlags, flags);

    const uint32_t row = sym::particle_style_table + d::kRowSize * kind;
    uint32_t object = 0;
    {
        const GuestFrame copy(ctx, d::kDescriptorSize);
        for (uint32_t i = 0; i < d::kDescriptorSize; i += 4)
            g.w32(copy.addr(i), g.u32(sym::spawn_slot_object_descriptor + i));
        g.w32(copy.addr(d::kDescriptorPriority), g.u32(row + d::kRowPriority));
        object = call(rdram, ctx, sym::object_create, p, copy.addr());
    }
    if (object == 0) {
        // An ember without its object would have nothing to draw.
        call(rdram, ctx, sym::process_destroy, p);
        g.ret(0);
        return;
    }
    call(rdram, ctx, sym::process_list_objects, p);
    const uint32_t slot = g.u32(g.u32(sym::process_object_list) + d::kObjectSlot);
    g.wf32(slot + records::kRootX, x);
    g.wf32(slot + records::kRootY, y);
    g.w32(slot + records::kRootZ, z);
    for (uint32_t k = 0; k < 3; k++) g.w32(slot + d::kSlotScale + 4 * k, scale);
    for (uint32_t k = 0; k < 3; k++) g.w8(slot + d::kSlotColour + k, colours[k]);
    g.w8(slot + d::kSlotAlpha, alpha);
    for (uint32_t k = 0; k < 3; k++) g.w8(slot + d::kSlotColour2 + k, colours[3 + k]);

    call(rdram, ctx, sym::object_set_model_entry, p, 0, g.u16(row + d::kRowId), g.u16(row + d::kRowEntry));
    if (g.u16(row + d::kRowId2) != 0) {
        GuestCall c(rdram, ctx);
        c.a(0, p).a(1, g.u16(row + d::kRowId2)).a(2, g.u16(row + d::kRowEntry2)).a(3, f32_bits(1.0f));
        c.stack(4, flags & 1).call(sym::model_sequence_start_first);
    }
    if (g.u16(row + d::kRowId3) != 0)
        call(rdram, ctx, sym::model_table_resolve_entry, 0, slot + d::kSlotResolved, g.u16(row + d::kRowId3),
             g.u16(row + d::kRowEntry3));
    g.w32(slot + d::kSlotWord24, g.u32(row + d::kRowWord24));
    g.w32(slot + d::kSlotWord30, g.u32(row + d::kRowWord30) | d::kDrawTagBit);
    call(rdram, ctx, sym::process_set_pausable, p);
    g.ret(1);
}

// One frame of a piece.
void vanish_piece_step(uint8_t* rdram, MipsContext* ctx) {
    namespace d = vanish_pieces_detail;
    namespace rec = records;
    const Guest g(rdram, ctx);
    const uint32_t piece = g.a0();
    const uint32_t object = g.u32(piece + rec::kProcFirstObject);
    const uint32_t m = g.u32(object + rec::kObjectModel);
    const uint32_t vel = piece + d::kVelocity;

    float vy = static_cast<float>(static_cast<double>(g.f32(vel + 4)) -
                                  static_cast<double>(g.u8(piece + d::kGravity)) / d::kGravityUnit);
    g.wf32(vel + 4, vy);
    const uint32_t root = g.u32(g.u32(sym::battle_core::silhouette_target_object) + rec::kObjectModel);
    if (g.f32(m + rec::kRootY) + vy < g.f32(root + rec::kRootY)) {
        const int32_t drawn = static_cast<int32_t>(call(rdram, ctx, sym::random_below, d::kBounceSpin));
        g.w16(piece + d::kSpin, static_cast<uint32_t>(drawn - g.s16(piece + d::kSpin) + d::kSpinBase));
        const float bounce =
            static_cast<float>(g.f32(piece + d::kBounce) * g.D(sym::battle_core::vanish_bounce_factor));
        g.wf32(piece + d::kBounce, bounce);
        vy = bounce;
        g.wf32(vel + 4, vy);
    }
    for (uint32_t k = 0; k < 3; k++)
        g.wf32(m + rec::kRootX + 4 * k, g.f32(m + rec::kRootX + 4 * k) + g.f32(vel + 4 * k));

    int32_t spin = g.s16(piece + d::kSpin) - static_cast<int32_t>(d::kSpinDecay);
    if (spin < 0) spin = 0;
    g.w16(piece + d::kSpin, static_cast<uint32_t>(spin));
    for (uint32_t k = 0; k < 3; k++)
        g.w16(m + d::kAngles + 2 * k, static_cast<uint32_t>(g.s16(m + d::kAngles + 2 * k) + spin));

    const int32_t life = g.u16(piece + d::kLife);
    const float glow = g.f32(piece + d::kGlow);
    if (static_cast<float>(life) <= glow) {
        const uint32_t level = static_cast<uint32_t>(
            trunc_to_s32(static_cast<double>(glow - static_cast<float>(life)) * d::kGlowSpan / glow));
        const uint32_t red = static_cast<uint32_t>(trunc_to_s32(level * g.D(sym::battle_core::vanish_glow_red))) & 0xFF;
        GuestCall c1(rdram, ctx);
        c1.a(0, object).a(1, red).a(2, 0).a(3, 0).stack(4, d::kOpaque).call(sym::object_set_rgb);
        GuestCall c2(rdram, ctx);
        c2.a(0, object).a(1, level).a(2, level).a(3, level).stack(4, d::kOpaque).call(sym::object_set_rgb2);
    }
    const int32_t left = static_cast<int16_t>(life - 1);
    g.w16(piece + d::kLife, static_cast<uint32_t>(left));

    const uint32_t pos = m + rec::kRootX;
    if (left % static_cast<int32_t>(d::kPuffEvery) == static_cast<int32_t>(g.u8(piece + d::kPhase))) {
        const float evx = static_cast<float>(g.f32(vel) * g.D(sym::battle_core::vanish_ember_vx));
        const float evy = static_cast<float>(g.f32(vel + 4) * g.D(sym::battle_core::vanish_ember_vy));
        const float evz = static_cast<float>(g.f32(vel + 8) * g.D(sym::battle_core::vanish_ember_vx));
        if (call(rdram, ctx, sym::random_below, d::kEmberOdds) == 0) {
            GuestCall c(rdram, ctx);
            c.f12(g.f32(pos)).f14(g.f32(pos + 4)).a(2, g.u32(pos + 8)).a(3, f32_bits(evx));
            c.stackf(4, evy).stackf(5, evz).stackf(6, 1.0f);
            c.stack(7, d::kEmberRed).stack(8, 0).stack(9, 0).stack(10, 0).stack(11, 0).stack(12, 0);
            c.stack(13, d::kEmberAlpha).stack(14, static_cast<uint32_t>(d::kEmberFade));
            c.stackf(15, g.F(sym::battle_core::vanish_ember_scale)).stack(16, d::kEmberKind).stack(17, 0);
            c.call(sym::battle_core::vanish_ember_spawn);
        } else {
            d::still_puff(rdram, ctx, pos, 0, 0, 0, 0, d::kSmokeAlpha, d::kSmokeFade,
                          g.F(sym::battle_core::vanish_smoke_scale));
        }
    }
    if (left == 0) {
        d::still_puff(rdram, ctx, pos, d::kFlashRed, d::kFlashGreen, 0, d::kFlashRed, d::kFlashAlpha, d::kFlashFade,
                      g.F(sym::battle_core::vanish_flash_scale));
        g.w8(sym::battle_core::vanish_pieces_done, g.u8(sym::battle_core::vanish_pieces_done) + 1);
        call(rdram, ctx, sym::process_destroy, piece);
    }
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(vanish_ember_spawn, 0x33C),
    QV_SHARED(fragment_update, 0x558, vanish_piece_step))
// clang-format on

}  // namespace game::battle_core
