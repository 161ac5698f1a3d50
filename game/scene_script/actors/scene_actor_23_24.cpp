// Scene actor modules 23 and 24: the template core with a fade of the
// character's parts and a member that gives all parts one alpha at once.
// Module 23 sets parts 0 to 23 at once and its main handler stands still
// while its freeze word is set (the assemble sequence owns the parts then).
#include "scene_script/actors/scene_actor_23_24.h"

#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_23_24_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;

constexpr uint32_t kKind23 = 285, kKind24 = 286;

constexpr tpl::Module kModule23{ss::scene_actor23_process,     0,
                                ss::scene_actor23_a_word,      ss::scene_actor23_b_word,
                                ss::scene_actor23_result_word, ss::scene_actor23_position_vec,
                                ss::scene_actor23_tag,         ss::scene_actor23_main_handler,
                                tpl::SetParts::First24};
constexpr tpl::Module kModule24{ss::scene_actor24_process,     0,
                                ss::scene_actor24_a_word,      ss::scene_actor24_b_word,
                                ss::scene_actor24_result_word, ss::scene_actor24_position_vec,
                                ss::scene_actor24_tag,         ss::scene_actor24_main_handler,
                                tpl::SetParts::First18};

void init_words(const Guest& g, const tpl::Module& m, uint32_t busy_word) {
    g.w32(m.process_word, g.a0());
    g.w32(m.a_word, 0);
    g.w32(m.b_word, 0);
    g.w32(m.result_word, 1);
    g.w32(busy_word, 0);
}

void main_handler(uint8_t* rdram, MipsContext* ctx, const tpl::Module& m, uint32_t busy_word, uint32_t fade_step) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, m, process, g.a1())) return;
    if (g.u32(busy_word) != 0) call(rdram, ctx, fade_step, process);
}

void fade_step(uint8_t* rdram, MipsContext* ctx, uint32_t busy_word) {
    scene_actor_steps::fade_step(rdram, ctx, Guest(rdram, ctx).a0(), busy_word);
}

void set_alpha(uint8_t* rdram, MipsContext* ctx, uint32_t process_word) {
    const Guest g(rdram, ctx);
    const auto alpha = static_cast<uint8_t>(g.a0() & 0xFF);
    const uint32_t process = g.u32(process_word);
    call(rdram, ctx, sym::process_list_objects, process);
    scene_actor_steps::paint_parts(rdram, ctx, process, 255, alpha, ss::scene_actor_alpha_list,
                                   ss::scene_actor_alpha_list);
}

// Module 23.

void scene_actor23_init_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    init_words(g, kModule23, ss::scene_actor23_busy_word);
    g.w32(ss::scene_actor23_option_a, 0);
    g.w32(ss::scene_actor23_option_b, 0);
    g.w32(ss::scene_actor23_freeze, 0);
    tpl::start_kind(rdram, ctx, g.a0(), kKind23, ss::scene_actor23_wait_handler);
}

void scene_actor23_wait_handler_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    scene_actor_template::wait_for_model(rdram, ctx, g.a0(), sym::scene_script::scene_actor23_wait_handler, 0,
                                         sym::scene_script::scene_actor23_main_handler);
}

void scene_actor23_main_handler_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    if (g.u32(ss::scene_actor23_freeze) != 0) return;
    main_handler(rdram, ctx, kModule23, ss::scene_actor23_busy_word, ss::scene_actor23_fade_step);
}

void scene_actor23_is_busy_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_23_24_detail::kModule23);
}
void scene_actor23_result_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_23_24_detail::kModule23);
}
void scene_actor23_position_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor23_position_vec);
}
void scene_actor23_set_option_a_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor23_option_a);
}
void scene_actor23_set_option_b_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor23_option_b);
}
void scene_actor23_start_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::start_fade(rdram, ctx, sym::scene_script::scene_actor23_process,
                                     sym::scene_script::scene_actor23_busy_word, true);
}
void scene_actor23_is_idle_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word_clear(rdram, ctx, sym::scene_script::scene_actor23_busy_word);
}
void scene_actor23_tag_is_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_23_24_detail::kModule23);
}
void scene_actor23_set_alpha_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::set_alpha(rdram, ctx, sym::scene_script::scene_actor23_process);
}
void scene_actor23_fade_step_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::fade_step(rdram, ctx, sym::scene_script::scene_actor23_busy_word);
}

// Module 24.

void scene_actor24_init_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    init_words(g, kModule24, ss::scene_actor24_busy_word);
    tpl::start_kind(rdram, ctx, g.a0(), kKind24, ss::scene_actor24_wait_handler);
}

void scene_actor24_wait_handler_body(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    scene_actor_template::wait_for_model(rdram, ctx, g.a0(), sym::scene_script::scene_actor24_wait_handler, 0,
                                         sym::scene_script::scene_actor24_main_handler);
}

void scene_actor24_main_handler_body(uint8_t* rdram, MipsContext* ctx) {
    main_handler(rdram, ctx, kModule24, ss::scene_actor24_busy_word, ss::scene_actor24_fade_step);
}

void scene_actor24_is_busy_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_23_24_detail::kModule24);
}
void scene_actor24_result_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_23_24_detail::kModule24);
}
void scene_actor24_position_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor24_position_vec);
}
void scene_actor24_start_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::start_fade(rdram, ctx, sym::scene_script::scene_actor24_process,
                                     sym::scene_script::scene_actor24_busy_word, true);
}
void scene_actor24_is_idle_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word_clear(rdram, ctx, sym::scene_script::scene_actor24_busy_word);
}
void scene_actor24_tag_is_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_23_24_detail::kModule24);
}
void scene_actor24_set_alpha_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::set_alpha(rdram, ctx, sym::scene_script::scene_actor24_process);
}
void scene_actor24_fade_step_body(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::fade_step(rdram, ctx, sym::scene_script::scene_actor24_busy_word);
}

}  // namespace scene_actor_23_24_detail

void scene_actor23_init(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_init_body(rdram, ctx);
}
void scene_actor23_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_wait_handler_body(rdram, ctx);
}
void scene_actor23_main_handler(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_main_handler_body(rdram, ctx);
}
void scene_actor23_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_is_busy_body(rdram, ctx);
}
void scene_actor23_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_result_body(rdram, ctx);
}
void scene_actor23_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_position_body(rdram, ctx);
}
void scene_actor23_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_set_option_a_body(rdram, ctx);
}
void scene_actor23_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_set_option_b_body(rdram, ctx);
}
void scene_actor23_start(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_start_body(rdram, ctx);
}
void scene_actor23_is_idle(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_is_idle_body(rdram, ctx);
}
void scene_actor23_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_tag_is_body(rdram, ctx);
}
void scene_actor23_set_alpha(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_set_alpha_body(rdram, ctx);
}
void scene_actor23_fade_step(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor23_fade_step_body(rdram, ctx);
}
void scene_actor24_init(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_init_body(rdram, ctx);
}
void scene_actor24_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_wait_handler_body(rdram, ctx);
}
void scene_actor24_main_handler(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_main_handler_body(rdram, ctx);
}
void scene_actor24_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_is_busy_body(rdram, ctx);
}
void scene_actor24_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_result_body(rdram, ctx);
}
void scene_actor24_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_position_body(rdram, ctx);
}
void scene_actor24_start(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_start_body(rdram, ctx);
}
void scene_actor24_is_idle(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_is_idle_body(rdram, ctx);
}
void scene_actor24_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_tag_is_body(rdram, ctx);
}
void scene_actor24_set_alpha(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_set_alpha_body(rdram, ctx);
}
void scene_actor24_fade_step(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_23_24_detail::scene_actor24_fade_step_body(rdram, ctx);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor23_init, 0x7C),
    QV_FN(scene_actor23_wait_handler, 0x48),
    QV_FN(scene_actor23_main_handler, 0x21C),
    QV_FN(scene_actor23_is_busy, 0x10),
    QV_FN(scene_actor23_result, 0x40),
    QV_FN(scene_actor23_position, 0xC),
    QV_FN(scene_actor23_set_option_a, 0xC),
    QV_FN(scene_actor23_set_option_b, 0xC),
    QV_FN(scene_actor23_start, 0x80),
    QV_FN(scene_actor23_is_idle, 0x10),
    QV_FN(scene_actor23_tag_is, 0x38),
    QV_FN(scene_actor23_set_alpha, 0xF4),
    QV_FN(scene_actor23_fade_step, 0x30),
    QV_FN(scene_actor24_init, 0x64),
    QV_FN(scene_actor24_wait_handler, 0x48),
    QV_FN(scene_actor24_main_handler, 0x20C),
    QV_FN(scene_actor24_is_busy, 0x10),
    QV_FN(scene_actor24_result, 0x40),
    QV_FN(scene_actor24_position, 0xC),
    QV_FN(scene_actor24_start, 0x80),
    QV_FN(scene_actor24_is_idle, 0x10),
    QV_FN(scene_actor24_tag_is, 0x38),
    QV_FN(scene_actor24_set_alpha, 0xF4),
    QV_FN(scene_actor24_fade_step, 0x30))
// clang-format on

}  // namespace game::scene_script
