// The silhouette and fragment effect: the target fighter's model turns black
// part by part, then fragments with a random scale, drift, spin, life and grey
// level fly apart from it.
#include "battle_core/records/fighter_records.h"
#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle_core {

namespace silhouette_detail {

namespace rec = records;

// Effect process work area.
inline constexpr uint32_t kSilhouetteCleared = 0x90;  // u16
inline constexpr uint32_t kSilhouetteParts = 0x94;    // u8: the target's part count
// The target's animation record: the part array, one word per part (a
// negative word leaves the part alone).
inline constexpr uint32_t kAnimParts = 0x04;
// Fragment process work area.
inline constexpr uint32_t kFragmentStarted = 0x3E;                        // u8
inline constexpr uint32_t kFragmentLife = 0x3C;                           // u16
inline constexpr uint32_t kDriftX = 0x40, kScale = 0x44, kDriftZ = 0x48;  // f32
inline constexpr uint32_t kSpin = 0x90;                                   // u16
inline constexpr uint32_t kPick = 0x92;                                   // u8
inline constexpr uint32_t kLifeRate = 0x94, kScaleCopy = 0x98;            // f32

inline constexpr uint32_t kSilhouetteSound = 312;
inline constexpr uint32_t kPartDarkened = 0x100;  // bit 8 of the part's flag word
inline constexpr uint32_t kDrawTagBit = 0x40000000;

inline uint32_t random_below(uint8_t* rdram, MipsContext* ctx, uint32_t n) {
    return call(rdram, ctx, sym::random_below, n);
}

}  // namespace silhouette_detail

// Darkens every part of the target's model but the first whose part word is
// not negative, plays the effect's sound and hands over to the spawner of the
// fragments.
void silhouette_effect_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = silhouette_detail;
    namespace rec = records;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t target = g.u32(sym::battle_core::silhouette_target);
    const uint32_t anim = g.u32(target + rec::kProcModel);
    g.w32(sym::battle_core::silhouette_target_object, g.u32(target + rec::kProcFirstObject));
    g.w16(process + d::kSilhouetteCleared, 0);
    const uint32_t count = g.u16(anim + rec::kModelPartCount);
    g.w8(process + d::kSilhouetteParts, count);
    call(rdram, ctx, sym::process_list_objects, target);
    const uint32_t parts = g.u32(anim + d::kAnimParts);
    for (uint32_t i = 1; i < count; i++) {
        if (g.s32(parts + 4 * i) < 0) continue;
        const uint32_t model = g.u32(g.u32(list + 4 * i) + rec::kObjectModel);
        g.w32(model + rec::kPartFlagsWord, g.u32(model + rec::kPartFlagsWord) | d::kPartDarkened);
        g.w32(model + rec::kPartDrawTag, sym::battle_core::silhouette_display_list | d::kDrawTagBit);
        for (uint32_t c = 0; c < 3; c++) g.w8(model + rec::kPartColour + c, 0);
        g.w8(model + rec::kPartAlpha, 255);
    }
    call(rdram, ctx, sym::sound_play, d::kSilhouetteSound);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::fragment_spawner);
}

// A fragment's first frame: its scale, drift away from the target, spin,
// life and grey level, drawn at random in a fixed order.
void fragment_start(uint8_t* rdram, MipsContext* ctx) {
    namespace d = silhouette_detail;
    namespace rec = records;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(process + d::kFragmentStarted, 1);

    const uint32_t r = d::random_below(rdram, ctx, 80);
    const float scale = static_cast<float>(
        static_cast<double>(static_cast<int32_t>(r)) * g.D(sym::battle_core::fragment_scale_step) + 1.0);
    g.wf32(process + d::kScaleCopy, scale);
    g.wf32(process + d::kScale, scale);

    const uint32_t first = g.u32(process + rec::kProcFirstObject);
    const uint32_t own = g.u32(first + rec::kObjectModel);
    g.w32(own + rec::kPartDrawTag, sym::battle_core::fragment_display_list | d::kDrawTagBit);

    const uint32_t target = g.u32(g.u32(sym::battle_core::silhouette_target_object) + rec::kObjectModel);
    const double drift = g.D(sym::battle_core::fragment_drift_factor);
    const float dx = g.f32(own + rec::kRootX) - g.f32(target + rec::kRootX);
    const float dz = g.f32(own + rec::kRootZ) - g.f32(target + rec::kRootZ);
    g.wf32(process + d::kDriftX, static_cast<float>(static_cast<double>(dx) * drift));
    g.wf32(process + d::kDriftZ, static_cast<float>(static_cast<double>(dz) * drift));

    g.w16(process + d::kSpin, d::random_below(rdram, ctx, 768) + 256);
    const uint32_t life = d::random_below(rdram, ctx, 60) + 30;
    g.w16(process + d::kFragmentLife, life);
    g.wf32(process + d::kLifeRate, static_cast<float>(static_cast<double>(static_cast<int32_t>(life & 0xFFFF)) *
                                                      g.D(sym::battle_core::fragment_life_factor)));
    g.w8(process + d::kPick, d::random_below(rdram, ctx, 8));

    const uint32_t grey = d::random_below(rdram, ctx, 60) + 140;
    call(rdram, ctx, sym::object_set_rgb, first, 0, 0, 0);
    call(rdram, ctx, sym::object_set_rgb2, first, grey, grey, grey);
    call(rdram, ctx, sym::process_goto, process, sym::battle_core::fragment_update);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_57,
    QV_FN(silhouette_effect_start, 0x124),
    QV_FN(fragment_start, 0x1A8))
// clang-format on

}  // namespace game::battle_core
