// Model animation drivers: play each part's animation one frame further or
// cross-fade the parts into a new animation, then move the model by its root
// motion; and the small routines around them.
#include <cmath>

#include "boot/gfx/gfx.h"

namespace game::boot {

namespace model_anim_detail {

namespace obj = display_object;
namespace mr = model_record;

// model_animation record fields.
inline constexpr uint32_t kCount = 0x0C;      // u16 n
inline constexpr uint32_t kPosition = 0x44;   // 3 x f32
inline constexpr uint32_t kBlendDone = 0x76;  // u8

inline constexpr uint32_t kLastModelPosition = sym::game_state + 0x438;

uint32_t model_of(const Guest& g, uint32_t list, uint32_t index) { return g.u32(g.u32(list + 4 * index) + obj::model); }

void publish_position(const Guest& g, uint32_t rec) {
    for (uint32_t i = 0; i < 12; i += 4) g.w32(kLastModelPosition + i, g.u32(rec + kPosition + i));
}

// anim_state_pose(i, list, n, map, table, pose buffer, two u16 outputs on a scratch frame).
uint32_t fetch(uint8_t* rdram, MipsContext* ctx, uint32_t i, uint32_t list, uint32_t n, uint32_t map, uint32_t table,
               uint32_t buffer) {
    GuestFrame outputs(ctx, 8);
    GuestCall c(rdram, ctx);
    c.a(0, i)
        .a(1, list)
        .a(2, n)
        .a(3, map)
        .stack(4, table)
        .stack(5, buffer)
        .stack(6, outputs.addr())
        .stack(7, outputs.addr(2));
    return c.call(sym::anim_state_pose).v0();
}

}  // namespace model_anim_detail

void model_animate(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_anim_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), rec = g.a1();
    const uint32_t n = g.u16(rec + d::kCount);
    const uint32_t keys =
        call(rdram, ctx, sym::anim_states_collect, list, n, sym::anim_state_table, sym::part_state_map) & 0xFFFF;
    uint32_t result = 0;
    for (uint32_t i = 0; i < keys; i++) {
        const uint32_t r = call(rdram, ctx, sym::anim_state_step, i, list, n);
        if (i == 0) result = r & 0xFFFF;
    }
    call(rdram, ctx, sym::model_root_motion, list, rec);
    d::publish_position(g, rec);
    g.ret(result);
}

void model_animate_masked(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_anim_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), rec = g.a1(), mask = g.a2();
    const uint32_t n = g.u16(rec + d::kCount);
    GuestCall collect(rdram, ctx);
    collect.a(0, list)
        .a(1, n)
        .a(2, sym::anim_state_table)
        .a(3, sym::part_state_map)
        .stack(4, mask)
        .call(sym::anim_states_collect_masked);
    const uint32_t keys = collect.v0() & 0xFFFF;
    if (keys == 0xFFFF || keys == 0) {
        g.ret(0);
        return;
    }
    uint32_t result = 0;
    for (uint32_t i = 0; i < keys; i++) {
        const uint32_t r = call(rdram, ctx, sym::anim_state_step, i, list, n);
        if (i == 0) result = r & 0xFFFF;
    }
    if (mask & 1) {
        call(rdram, ctx, sym::model_root_motion, list, rec);
        d::publish_position(g, rec);
    }
    g.ret(result);
}

// (list, rec, anim_request by value in a2, a3 and sp+16, u16 blend frames, u32 part mask)
void model_animate_blend(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_anim_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), rec = g.a1();
    const uint32_t key0 = g.a2(), key1 = g.a3(), key2 = g.arg(4);
    const uint32_t frames = g.arg(5) & 0xFFFF;
    const uint32_t mask = g.arg(6);
    const uint32_t n = g.u16(rec + d::kCount);
    uint32_t done = 0;

    const uint32_t keys =
        call(rdram, ctx, sym::anim_states_collect, list, n, sym::anim_state_table, sym::part_state_map) & 0xFFFF;
    for (uint32_t i = 0; i < keys; i++)
        d::fetch(rdram, ctx, i, list, n, sym::part_state_map, sym::anim_state_table, sym::part_pose_table);
    {
        GuestCall c(rdram, ctx);
        c.a(0, list)
            .a(1, n)
            .a(2, sym::anim_state_table_b)
            .a(3, sym::part_state_map_b)
            .stack(4, key0)
            .stack(5, key1)
            .stack(6, key2);
        c.call(sym::anim_states_single);
    }
    const uint32_t covered =
        d::fetch(rdram, ctx, 0, list, n, sym::part_state_map_b, sym::anim_state_table_b, sym::part_pose_table_b);

    // The part whose counter measures the fade: only a part the fetch covered
    // counts, so that no list entry past the model is taken for one.
    uint32_t p = 1;
    if (covered >= 2 && (mask & 1) == 0) {
        p = 0;
        for (uint32_t j = 1; j < covered && j <= 24; j++) {
            if (mask & (1u << (j - 1))) {
                p = j;
                break;
            }
        }
    }
    if (p == 0) {  // no covered part selected: nothing to count or blend
        g.ret(0);
        return;
    }
    const uint32_t m = d::model_of(g, list, p);

    float w = 0.0f;
    const float counter_before = g.f32(m + model_record::blend_counter);
    if (frames == 0) {
        done = 1;
    } else {
        w = static_cast<float>((static_cast<double>(counter_before) + 1.0) / (static_cast<double>(frames) + 1.0));
        if (w >= 1.0f) {
            w = 1.0f;
            done = 1;
        }
    }
    if ((g.u16(m + model_record::anim_request + 6) & 1) == 0) {
        const float counter = counter_before + 1.0f;
        g.wf32(m + model_record::blend_counter, counter);
        if (counter >= static_cast<float>(frames)) done = 1;
    }
    const float counter = g.f32(m + model_record::blend_counter);
    const uint32_t counter_int = static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(counter)));

    if (covered >= 2 && mask != 0) {
        uint32_t bits = mask;
        for (uint32_t j = 1; j < covered && bits != 0; j++, bits >>= 1) {
            if ((bits & 1) == 0) continue;
            GuestCall c(rdram, ctx);
            c.a(0, g.u32(list + 4 * j)).a(1, key0).a(2, key1).a(3, key2);
            c.stack(4, frames).stackf(5, w).stack(6, j - 1).stack(7, done).stack(8, counter_int);
            c.call(sym::part_pose_blend);
        }
    }
    if (mask & 1) {
        GuestCall c(rdram, ctx);
        c.a(0, list).a(1, rec).a(2, key0).a(3, key1).stack(4, key2).stack(5, frames);
        c.call(sym::model_root_blend);
        d::publish_position(g, rec);
        if (done) g.w8(rec + d::kBlendDone, 1);
    }
    g.ret(done);
}

void model_animate_ex(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, g.a0())
        .a(1, g.a1())
        .a(2, g.a2())
        .a(3, g.a3())
        .stack(4, g.arg(4))
        .stack(5, g.arg(5) & 0xFFFF)
        .stack(6, 0xFFFFFF);
    g.ret(c.call(sym::model_animate_blend).v0());
}

void model_blend_reset(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_anim_detail;
    Guest g(rdram, ctx);
    const uint32_t list = g.a0(), rec = g.a1();
    const uint32_t n = g.u16(rec + d::kCount);
    for (uint32_t i = 0; i < n; i++) g.wf32(d::model_of(g, list, i) + model_record::blend_counter, 0.0f);
    g.w8(rec + d::kBlendDone, 1);
}

namespace model_anim_detail {

constexpr uint32_t kSet = 1, kClear = 2;

}  // namespace model_anim_detail

// The flag routines: (first display object, address of a u16 flag word). When
// the word's Test bits are clear (Set routines) or any is set (Clear routines),
// the word loses ClearBits and gains SetBits, and the same two operations are
// applied to the flag bits of every model of the object's tree. The clearing
// routines return whether they changed anything.
template <uint16_t Test, uint16_t ClearBits, uint16_t SetBits, bool Returns>
void model_flags_change(uint8_t* rdram, MipsContext* ctx) {
    namespace d = model_anim_detail;
    Guest g(rdram, ctx);
    const uint32_t object = g.a0(), f = g.a1();
    const uint16_t flags = g.u16(f);
    const bool applies = SetBits != 0 ? (flags & Test) == 0 : (flags & Test) != 0;
    if (applies) {
        g.w16(f, static_cast<uint16_t>((flags & ~ClearBits) | SetBits));
        if (ClearBits != 0) call(rdram, ctx, sym::object_tree_model_flags, object, ClearBits, d::kClear, 0);
        if (SetBits != 0) call(rdram, ctx, sym::object_tree_model_flags, object, SetBits, d::kSet, 0);
    }
    if constexpr (Returns) g.ret(applies ? 1 : 0);
}

// (v x 1.0 + 0.5) in double, truncated, cut to 16 bits: v itself.
void frame_count_scale(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const double v = static_cast<double>(g.a0() & 0xFFFF) * 1.0 + 0.5;
    g.ret(static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFFF);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(model_animate_masked, 0xFC),
    QV_FN(model_animate, 0xCC),
    QV_FN(model_animate_blend, 0x438),
    QV_FN(model_animate_ex, 0x58),
    QV_FN(model_blend_reset, 0x48),
    QV_SHARED(model_flags_set_0100, 0x78, model_flags_change<0x0100, 0x0200, 0x0100, false>),
    QV_SHARED(model_flags_clear_0300, 0x58, model_flags_change<0x0300, 0x0300, 0, true>),
    QV_SHARED(model_flags_set_0002, 0x78, model_flags_change<0x0002, 0x0200, 0x0002, false>),
    QV_SHARED(model_flags_clear_0002, 0x58, model_flags_change<0x0002, 0x0002, 0, true>),
    QV_SHARED(model_flags_set_0001, 0x50, model_flags_change<0x0001, 0, 0x0001, false>),
    QV_SHARED(model_flags_clear_0001, 0x58, model_flags_change<0x0001, 0x0001, 0, true>),
    QV_FN(frame_count_scale, 0x40))
// clang-format on

}  // namespace game::boot
