// The vanish process: the fighter taken apart flickers in random colours for
// twelve frames, is hidden and replaced by one piece per present model part,
// then sparks burst around it for one frame and flares for fifteen; the
// process ends, marking the effect finished, once its last piece is gone.
#include "battle_core/records/fighter_records.h"
#include "boot/process/display_object.h"
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace vanish_controller_detail {

namespace rec = records;

inline constexpr uint32_t kEffectState = sym::game_state + 0xB9A;  // u16: 2 once the effect has finished
inline constexpr uint32_t kFinished = 2;
// Vanish process work area.
inline constexpr uint32_t kFrame = 0x90;      // s16
inline constexpr uint32_t kPartCount = 0x94;  // u8
inline constexpr uint32_t kFirstChild = 0x08;
// The fighter's model record: the table of part words (negative: no part).
inline constexpr uint32_t kModelParts = 0x04;
// The clone parameter block.
inline constexpr uint32_t kParamKind = 0x14, kParamResource = 0x18, kParamEntry = 0x1C;
inline constexpr uint32_t kCloneKind = 0x301;
inline constexpr uint32_t kPartResource = 0x00, kPartEntry = 0x28;  // of a part's model record
inline constexpr uint32_t kPriority = 0x24;
inline constexpr uint32_t kClonePriority = game::boot::draw_priority(0x900);
inline constexpr uint32_t kScale = 0x18;  // three floats
inline constexpr uint32_t kDrawTagBit = 0x40000000;

inline constexpr uint32_t kFlickerFrames = 11, kFlareLastFrame = 26, kSparks = 5;
inline constexpr uint32_t kApartSound = 0x139;
inline constexpr uint32_t kFlareSpreadCentre = 50;
inline constexpr uint32_t kYellow = 255, kRed = 255, kSparkAlpha = 128, kFlareAlpha = 80;
inline constexpr int32_t kFlareFade = -2;

inline uint32_t random_below(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::random_below, n);
}

// The fighter's part word i is negative when the part is absent.
inline bool part_present(const Guest& g, uint32_t i) {
    const uint32_t fighter = g.u32(sym::battle_core::silhouette_target);
    const uint32_t parts = g.u32(g.u32(fighter + rec::kProcModel) + kModelParts);
    return g.s32(parts + 4 * i) >= 0;
}

// One particle of the main segment's spawner with no velocity but y and no
// acceleration, yellow fading to red, effect flags 0.
inline void burst(uint8_t* rdram, MipsContext* ctx, float x, float y, float z, float vy, uint32_t alpha, int32_t fade,
                  float scale, uint32_t kind) {
    GuestCall c(rdram, ctx);
    c.f12(x).f14(y).a(2, f32_bits(z)).a(3, f32_bits(0.0f));
    c.stackf(4, vy).stackf(5, 0.0f).stackf(6, 0.0f);
    c.stack(7, kYellow).stack(8, kYellow).stack(9, 0).stack(10, kRed).stack(11, 0).stack(12, 0);
    c.stack(13, alpha).stack(14, static_cast<uint32_t>(fade)).stackf(15, scale).stack(16, kind).stack(17, 0);
    c.call(sym::spawn_positioned_process);
}

}  // namespace vanish_controller_detail

// One colour on every present part but the root.
void vanish_tint_parts(uint8_t* rdram, MipsContext* ctx) {
    namespace d = vanish_controller_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t r = g.a1() & 0xFF, gr = g.a2() & 0xFF, b = g.a3() & 0xFF, a = g.arg(4) & 0xFF;
    call(rdram, ctx, sym::process_list_objects, g.u32(sym::battle_core::silhouette_target));
    for (uint32_t i = 1; i < g.u8(process + d::kPartCount); i++) {
        if (!d::part_present(g, i)) continue;
        GuestCall c(rdram, ctx);
        c.a(0, g.u32(sym::process_object_list + 4 * i)).a(1, r).a(2, gr).a(3, b).stack(4, a);
        c.call(sym::object_set_rgb);
    }
}

// Twelve frames of random tints; on the twelfth the fighter is hidden and
// each present part but the root becomes a piece of its own at the part's
// place and the root's scale. A piece whose process or display object cannot
// be had is left out.
void vanish_flicker(uint8_t* rdram, MipsContext* ctx) {
    namespace d = vanish_controller_detail;
    namespace rec = records;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    uint32_t colour[4];
    for (uint32_t& c : colour) c = d::random_below(rdram, ctx, 256);
    {
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, colour[0]).a(2, colour[1]).a(3, colour[2]).stack(4, colour[3]);
        c.call(sym::battle_core::vanish_tint_parts);
    }
    const int32_t frame = g.s16(process + d::kFrame);
    g.w16(process + d::kFrame, static_cast<uint32_t>(frame + 1));
    if (frame < static_cast<int32_t>(d::kFlickerFrames)) return;

    const uint32_t fighter = g.u32(sym::battle_core::silhouette_target);
    const uint32_t root = g.u32(fighter + rec::kProcFirstObject);
    g.w8(root + rec::kObjectShown, 0);
    call(rdram, ctx, sym::process_list_objects, fighter);
    for (uint32_t i = 1; i < g.u8(process + d::kPartCount); i++) {
        if (!d::part_present(g, i)) continue;
        const uint32_t child =
            call(rdram, ctx, sym::process_create_child, process, sym::battle_core::vanish_piece_descriptor);
        if (child == 0) continue;
        const uint32_t part = g.u32(g.u32(sym::process_object_list + 4 * i) + rec::kObjectModel);
        const uint32_t params = sym::battle_core::vanish_clone_params;
        g.w32(params + d::kParamKind, d::kCloneKind);
        g.w16(params + d::kParamResource, g.u16(part + d::kPartResource));
        g.w32(params + d::kParamEntry, g.u32(part + d::kPartEntry));
        const uint32_t object = call(rdram, ctx, sym::object_create, child, sym::battle_core::vanish_piece_object);
        if (object == 0) {
            // A piece without its object would have nothing to move.
            call(rdram, ctx, sym::process_destroy, child);
            continue;
        }
        g.w32(object + d::kPriority, d::kClonePriority);
        const uint32_t model = g.u32(object + rec::kObjectModel);
        const uint32_t root_model = g.u32(root + rec::kObjectModel);
        for (uint32_t k = 0; k < 3; k++) g.w32(model + d::kScale + 4 * k, g.u32(root_model + d::kScale + 4 * k));
        g.w32(model + rec::kPartDrawTag, sym::battle_core::fragment_display_list | d::kDrawTagBit);
        const GuestFrame at(ctx, 12);
        call(rdram, ctx, sym::model_point_get, at.addr(), fighter, i);
        for (uint32_t k = 0; k < 3; k++) g.w32(model + rec::kRootX + 4 * k, g.u32(at.addr(4 * k)));
    }
    call(rdram, ctx, sym::sound_play, d::kApartSound);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::vanish_sparks);
}

// Five sparks at random parts of the fighter, in one frame.
void vanish_sparks(uint8_t* rdram, MipsContext* ctx) {
    namespace d = vanish_controller_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t fighter = g.u32(sym::battle_core::silhouette_target);
    for (uint32_t k = 0; k < d::kSparks; k++) {
        const uint32_t p = d::random_below(rdram, ctx, g.u8(process + d::kPartCount));
        const GuestFrame at(ctx, 12);
        call(rdram, ctx, sym::model_point_get, at.addr(), fighter, p);
        const int32_t r = static_cast<int32_t>(d::random_below(rdram, ctx, 10));
        d::burst(rdram, ctx, g.f32(at.addr(0)), g.f32(at.addr(4)), g.f32(at.addr(8)),
                 g.F(sym::battle_core::vanish_spark_speed), d::kSparkAlpha + 4 * r, -r,
                 static_cast<float>(r * g.D(sym::battle_core::vanish_spark_scale)), 1);
    }
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::vanish_flares);
}

// One flare a frame at a random point about the fighter's root, for 15 frames.
void vanish_flares(uint8_t* rdram, MipsContext* ctx) {
    namespace d = vanish_controller_detail;
    namespace rec = records;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t r = static_cast<int8_t>(d::random_below(rdram, ctx, 10));
    const int32_t a = static_cast<int32_t>(d::random_below(rdram, ctx, 100));
    const int32_t b = static_cast<int32_t>(d::random_below(rdram, ctx, 100));
    const int32_t dz = static_cast<int32_t>(d::random_below(rdram, ctx, 100));
    const uint32_t root = g.u32(g.u32(sym::battle_core::silhouette_target_object) + rec::kObjectModel);
    const double k = g.D(sym::battle_core::vanish_flare_spread);
    const int32_t centre = static_cast<int32_t>(d::kFlareSpreadCentre);
    const float x = static_cast<float>(g.f32(root + rec::kRootX) + (a - centre) * k);
    const float y = static_cast<float>(g.f32(root + rec::kRootY) + b * k);
    const float z = static_cast<float>(g.f32(root + rec::kRootZ) + (dz - centre) * k);
    d::burst(rdram, ctx, x, y, z, 0.0f, d::kFlareAlpha + 4 * r, d::kFlareFade,
             static_cast<float>(g.D(sym::battle_core::vanish_flare_scale) * r), 0);
    const int32_t frame = g.s16(process + d::kFrame);
    g.w16(process + d::kFrame, static_cast<uint32_t>(frame + 1));
    if (frame >= static_cast<int32_t>(d::kFlareLastFrame))
        call(rdram, ctx, sym::process_goto, process, sym::battle_core::vanish_wait_end);
}

// Ends the effect once every piece is gone.
void vanish_wait_end(uint8_t* rdram, MipsContext* ctx) {
    namespace d = vanish_controller_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(process + d::kFirstChild) != 0) return;
    call(rdram, ctx, sym::process_destroy, process);
    g.w16(d::kEffectState, d::kFinished);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(vanish_tint_parts, 0xE4),
    QV_SHARED(fragment_spawner, 0x238, vanish_flicker),
    QV_FN(vanish_sparks, 0x154),
    QV_FN(vanish_flares, 0x1C8),
    QV_FN(vanish_wait_end, 0x3C))
// clang-format on

}  // namespace game::battle_core
