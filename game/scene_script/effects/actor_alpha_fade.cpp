// Fades of a scene actor's model: the start switches the model's visible parts
// (every listed part but part 0) to a translucent material list and a start
// alpha; each step moves that alpha linearly to the end alpha over a duration
// measured on a named scene timer of class 4, and answers 1 once the duration
// is over and the timer is stopped.
#include "boot/anim/anim_math.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace actor_alpha_fade_detail {

namespace ss = sym::scene_script;

// Actor process: model record, then the fade's own fields.
constexpr uint32_t kModel = 0x5C;
constexpr uint32_t kKey = 0x90, kDuration = 0x94, kStartAlpha = 0x98, kEndAlpha = 0x9C, kHidePart2 = 0xA0;
// Model record: part entry array, part count.
constexpr uint32_t kParts = 0x04, kPartCount = 0x0C;
// Display object: model record; a part's model record: draw flags, material
// word, alpha.
constexpr uint32_t kObjModel = 0x2C;
constexpr uint32_t kFlags = 0x24, kMaterial = 0x30, kAlpha = 0x4B;
constexpr uint32_t kPrimColour = 0x100, kMaterialCall = 0x40000000;
constexpr uint32_t kFadeClass = 4;
constexpr uint32_t kPart2 = 2;
// Parts whose draw-flag low byte is this take the first set of lists.
constexpr uint32_t kListSetKind = 21;

// The model record of listed part i.
uint32_t part_record(const Guest& g, uint32_t i) { return g.u32(g.u32(sym::process_object_list + 4 * i) + kObjModel); }

// Calls f(record) for every part from 1 on whose entry word is not negative.
template <typename F>
void for_each_faded_part(const Guest& g, uint32_t actor, F f) {
    const uint32_t model = g.u32(actor + kModel);
    const uint32_t parts = g.u32(model + kParts), count = g.u16(model + kPartCount);
    for (uint32_t i = 1; i < count; i++)
        if (g.s32(parts + 4 * i) >= 0) f(part_record(g, i));
}

}  // namespace actor_alpha_fade_detail

// a0 actor process, a1 timer key, a2 duration (float bits), a3 start alpha;
// stack: end alpha, part-2 flag, selectors A and B of the material lists.
void scene_actor_fade_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_alpha_fade_detail;
    Guest g(rdram, ctx);
    const uint32_t actor = g.a0(), key = g.a1();
    const uint32_t start = g.a3() & 0xFF, end = g.arg(4) & 0xFF;
    const bool a = g.arg(6) != 0, b = g.arg(7) != 0;
    for_each_faded_part(g, actor, [&](uint32_t r) {
        const uint32_t flags = g.u32(r + kFlags) | kPrimColour;
        g.w32(r + kFlags, flags);
        uint32_t list;
        if ((flags & 0xFF) == kListSetKind)
            list = !a   ? ss::actor_fade_materials_21
                   : !b ? ss::actor_fade_materials_21_a
                        : ss::actor_fade_materials_21_ab;
        else
            list = !a ? ss::actor_fade_materials : !b ? ss::actor_fade_materials_a : ss::actor_fade_materials_ab;
        g.w32(r + kMaterial, kMaterialCall | list);
        g.w8(r + kAlpha, start);
    });
    g.w32(actor + kKey, key);
    g.w32(actor + kDuration, g.a2());
    g.wf32(actor + kStartAlpha, static_cast<float>(start));
    g.wf32(actor + kEndAlpha, static_cast<float>(end));
    g.w32(actor + kHidePart2, g.arg(5));
    call(rdram, ctx, ss::scene_timer_start, kFadeClass, key);
}

// a0 actor process. v0 = 1 once the duration is over (the timer is stopped and
// the alpha keeps its last value), else 0 after writing the alpha reached.
void scene_actor_fade_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace actor_alpha_fade_detail;
    Guest g(rdram, ctx);
    const uint32_t actor = g.a0(), key = g.u32(actor + kKey);
    const uint32_t duration_bits = g.u32(actor + kDuration);
    if (call(rdram, ctx, ss::scene_timer_elapsed_at_least, kFadeClass, key, duration_bits) != 0) {
        call(rdram, ctx, ss::scene_timer_stop, kFadeClass, key);
        g.ret(1);
        return;
    }
    GuestCall c(rdram, ctx);
    c.a(0, kFadeClass).a(1, key).call(ss::scene_timer_elapsed_us);
    const uint64_t us = c.v64();
    const double elapsed = c.a64(0, us).call(sym::u64_to_double).d0();
    const float t = static_cast<float>(elapsed / g.f64(ss::actor_fade_time_unit));
    const float start = g.f32(actor + kStartAlpha), end = g.f32(actor + kEndAlpha);
    const float alpha = start + (t / bits_f32(duration_bits)) * (end - start);
    const uint32_t byte = boot::anim::to_u32(alpha) & 0xFF;
    for_each_faded_part(g, actor, [&](uint32_t r) { g.w8(r + kAlpha, byte); });
    if (g.u32(actor + kHidePart2) != 0) g.w8(part_record(g, kPart2) + kAlpha, 0);
    g.ret(0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor_fade_start, 0x1DC),
    QV_FN(scene_actor_fade_step, 0x1CC))
// clang-format on

}  // namespace game::scene_script
