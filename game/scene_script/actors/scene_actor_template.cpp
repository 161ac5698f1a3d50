// The common core of the scene actor modules: the kind-actor start, the wait
// for the model, the main handler's gate, set-at-once and blend steps, and the
// members every module answers with.
#include "scene_script/actors/scene_actor_template.h"

#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script::scene_actor_template {

namespace scene_actor_template_detail {

// process_record fields.
constexpr uint32_t kFirstObject = 0x24, kAnimation = 0x5C;
// model_animation: set to 1 whenever a motion is set at once.
constexpr uint32_t kAnimSetAtOnce = 0x76;
// Display object: its model record; the model record's stored motion.
constexpr uint32_t kObjectModel = 0x2C, kModelMotion = 0x5C;
// The position the last model_animate left in game_state.
constexpr uint32_t kAnimatedPosition = sym::game_state + 0x438;
// actor_start_by_kind's third and fourth arguments.
constexpr uint32_t kKindVariant = 0, kKindFlags = 4;

}  // namespace scene_actor_template_detail

MotionRequest read_request(const Guest& g, uint32_t message) {
    return {{g.u32(message), g.u32(message + 4), g.u32(message + 8)}};
}

void start_kind(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t kind, uint32_t wait_handler) {
    using namespace scene_actor_template_detail;
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kind).a(2, kKindVariant).a(3, kKindFlags).stack(4, wait_handler);
    c.call(sym::actor_start_by_kind);
}

void wait_for_model(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t self, uint32_t bind_table,
                    uint32_t next) {
    using namespace scene_actor_template_detail;
    const Guest g(rdram, ctx);
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, self);
        return;
    }
    if (bind_table != 0) call(rdram, ctx, sym::model_bind_word40, process, bind_table, 0);
    call(rdram, ctx, sym::process_goto, process, next);
}

bool main_step(uint8_t* rdram, MipsContext* ctx, const Module& m, uint32_t process, uint32_t objects) {
    using namespace scene_actor_template_detail;
    const Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::scene_script::scene_actors_held) == 1) {
        call(rdram, ctx, sym::process_goto, process, m.main_handler);
        return false;
    }
    const uint32_t anim = g.u32(process + kAnimation);

    if (const uint32_t message = g.u32(m.a_word); message != 0) {
        call(rdram, ctx, sym::process_list_objects, process);
        const MotionRequest r = read_request(g, message);
        GuestCall c(rdram, ctx);
        c.a(0, sym::process_object_list).a(1, r.w[0]).a(2, r.w[1]).a(3, r.w[2]);
        switch (m.set_parts) {
            case SetParts::First18: c.call(sym::model_set_parts_vec3_18); break;
            case SetParts::Masked: c.stack(4, m.part_mask).call(sym::model_set_parts_vec3); break;
            case SetParts::First24: c.call(sym::model_set_parts_vec3_24); break;
        }
        g.w8(anim + kAnimSetAtOnce, 1);
        g.w32(m.a_word, 0);
    }

    if (const uint32_t message = g.u32(m.b_word); message != 0) {
        const MotionRequest r = read_request(g, message);
        const int32_t frames = trunc_to_s32(g.f32(message + 8));
        GuestCall c(rdram, ctx);
        c.a(0, objects).a(1, anim).a(2, r.w[0]).a(3, r.w[1]).stack(4, r.w[2]).stack(5, static_cast<uint32_t>(frames));
        if (c.call(sym::model_animate_ex).v0() != 0) g.w32(m.b_word, 0);
        return true;
    }

    const bool ended = call(rdram, ctx, sym::model_animate, objects, anim) != 0;
    g.w32(m.result_word, ended ? 1 : 0);
    if (m.tag != 0) {
        const uint32_t model = g.u32(g.u32(objects + 4) + kObjectModel);
        for (uint32_t i = 0; i < 3; i++) g.w32(m.tag + 4 * i, g.u32(model + kModelMotion + 4 * i));
    }
    for (uint32_t i = 0; i < 3; i++) g.w32(m.position + 4 * i, g.u32(kAnimatedPosition + 4 * i));
    if (m.objects_word != 0) g.w32(m.objects_word, objects);
    for (const Point& p : {m.point_a, m.point_b}) {
        if (p.address == 0) continue;
        call(rdram, ctx, sym::model_get_point_position, p.address, objects, anim, p.part);
    }
    return true;
}

void is_busy(uint8_t* rdram, MipsContext* ctx, const Module& m) {
    const Guest g(rdram, ctx);
    g.ret(g.u32(m.b_word) != 0 ? 1 : 0);
}

void result(uint8_t* rdram, MipsContext* ctx, const Module& m) {
    const Guest g(rdram, ctx);
    g.ret(g.u32(m.b_word) != 0 || g.u32(m.a_word) != 0 ? 0 : g.u32(m.result_word));
}

void tag_is(uint8_t* rdram, MipsContext* ctx, const Module& m) {
    const Guest g(rdram, ctx);
    g.ret(g.u32(m.tag) == g.a0() && g.u16(m.tag + 4) == (g.a1() & 0xFFFF) ? 1 : 0);
}

void answer_word(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    const Guest g(rdram, ctx);
    g.ret(g.u32(word));
}

void answer_address(uint8_t* rdram, MipsContext* ctx, uint32_t address) { Guest(rdram, ctx).ret(address); }

void answer_word_clear(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    const Guest g(rdram, ctx);
    g.ret(g.u32(word) == 0 ? 1 : 0);
}

void store_a0(uint8_t* rdram, MipsContext* ctx, uint32_t word) {
    const Guest g(rdram, ctx);
    g.w32(word, g.a0());
}

void start_fade(uint8_t* rdram, MipsContext* ctx, uint32_t process_word, uint32_t busy_word, bool second_selector,
                bool clear_part2) {
    const Guest g(rdram, ctx);
    if (g.a0() == 0) {
        g.w32(busy_word, 0);
        return;
    }
    const uint32_t key = g.a1(), duration = g.a2(), from = g.a3() & 0xFF, to = g.arg(4) & 0xFF;
    const uint32_t first = g.arg(5), second = second_selector ? g.arg(6) : 0;
    const uint32_t process = g.u32(process_word);
    call(rdram, ctx, sym::process_list_objects, process);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, key).a(2, duration).a(3, from).stack(4, to).stack(5, clear_part2 ? 1 : 0);
    c.stack(6, first).stack(7, second);
    c.call(sym::scene_script::scene_actor_fade_start);
    g.w32(busy_word, 1);
}

}  // namespace game::scene_script::scene_actor_template
