// Scene actor modules 20, 21 and 22: characters whose model changes image on
// timed schedules (module 20 has two). Module 21 also runs a main-segment
// effect on its character when asked and fades its parts; module 22 steps an
// image-swap record every frame and selects its image set.
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_20_22_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;

namespace sch = scene_actor_schedule;

constexpr uint32_t kKind20 = 54, kTable20 = 54;
constexpr uint32_t kKind21 = 44, kTable21 = 40;
constexpr uint32_t kKind22 = 322, kTable22 = 320;
constexpr uint32_t kFirstObject = 0x24;
// The step of the effect module 21 runs; cleared so that it starts afresh.
constexpr uint32_t kEffectStep = sym::game_state + 0xB9A;
constexpr uint32_t kEffectAlpha = 255, kEffectLength = 110;

constexpr tpl::Module kModule20{ss::scene_actor20_process_word, 0,
                                ss::scene_actor20_a_word,       ss::scene_actor20_b_word,
                                ss::scene_actor20_result_word,  ss::scene_actor20_position_vec,
                                0 /* no tag record */,          ss::scene_actor20_main_handler};
constexpr tpl::Module kModule21{ss::scene_actor21_process_word, 0,
                                ss::scene_actor21_a_word,       ss::scene_actor21_b_word,
                                ss::scene_actor21_result_word,  ss::scene_actor21_position_vec,
                                ss::scene_actor21_tag,          ss::scene_actor21_main_handler};
constexpr tpl::Module kModule22{ss::scene_actor22_process_word, 0,
                                ss::scene_actor22_a_word,       ss::scene_actor22_b_word,
                                ss::scene_actor22_result_word,  ss::scene_actor22_position_vec,
                                ss::scene_actor22_tag,          ss::scene_actor22_main_handler};

constexpr sch::Bind bind40(uint32_t id, uint32_t entry) { return {sym::model_bind_word40, id, entry}; }
constexpr sch::Bind bind44(uint32_t id, uint32_t entry) { return {sym::model_bind_word44, id, entry}; }

constexpr sch::Schedule kSchedule20A{ss::scene_actor20_process_word,
                                     ss::scene_actor20_timed_word_a,
                                     ss::scene_actor20_schedule_start_a,
                                     ss::scene_actor20_schedule_step_a,
                                     ss::scene_actor20_schedule_a,
                                     15,
                                     ss::scene_actor20_schedule_unit_a,
                                     {bind40(kTable20, 0), bind40(kTable20, 1), {}},
                                     bind40(kTable20, 0),
                                     ss::scene_actor20_last_started,
                                     0};
constexpr sch::Schedule kSchedule20B{ss::scene_actor20_process_word,
                                     ss::scene_actor20_timed_word_b,
                                     ss::scene_actor20_schedule_start_b,
                                     ss::scene_actor20_schedule_step_b,
                                     ss::scene_actor20_schedule_b,
                                     5,
                                     ss::scene_actor20_schedule_unit_b,
                                     {bind40(kTable20, 0), bind40(kTable20, 1), {}},
                                     bind40(kTable20, 0),
                                     ss::scene_actor20_last_started,
                                     1};
constexpr sch::Schedule kSchedule21{ss::scene_actor21_process_word,
                                    ss::scene_actor21_timed_word,
                                    ss::scene_actor21_schedule_start,
                                    ss::scene_actor21_schedule_step,
                                    ss::scene_actor21_schedule,
                                    16,
                                    ss::scene_actor21_schedule_unit,
                                    {bind40(kTable21, 4), bind40(kTable21, 5), {}},
                                    bind40(kTable21, 4),
                                    ss::scene_actor21_last_started,
                                    0};
constexpr sch::Schedule kSchedule22{ss::scene_actor22_process_word,
                                    ss::scene_actor22_timed_word,
                                    ss::scene_actor22_schedule_start,
                                    ss::scene_actor22_schedule_step,
                                    ss::scene_actor22_schedule,
                                    16,
                                    ss::scene_actor22_schedule_unit,
                                    {bind44(kTable22, 6), bind44(kTable22, 4), bind44(kTable22, 5)},
                                    bind44(kTable22, 6),
                                    ss::scene_actor22_last_started,
                                    0};

void clear_words(const Guest& g, const tpl::Module& m) {
    g.w32(m.process_word, g.a0());
    g.w32(m.a_word, 0);
    g.w32(m.b_word, 0);
    g.w32(m.result_word, 1);
}

bool step(uint8_t* rdram, MipsContext* ctx, const tpl::Module& m) {
    const Guest g(rdram, ctx);
    return tpl::main_step(rdram, ctx, m, g.a0(), g.a1());
}

}  // namespace scene_actor_20_22_detail

// ---- Module 20 ----

void scene_actor20_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    clear_words(g, kModule20);
    g.w32(ss::scene_actor20_timed_word_a, 0);
    g.w32(ss::scene_actor20_timed_word_b, 0);
    tpl::start_kind(rdram, ctx, g.a0(), kKind20, ss::scene_actor20_wait_handler);
}

void scene_actor20_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor20_wait_handler, kTable20,
                        ss::scene_actor20_main_handler);
}

void scene_actor20_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!step(rdram, ctx, kModule20)) return;
    if (g.u32(ss::scene_actor20_timed_word_a) != 0) call(rdram, ctx, ss::scene_actor20_timed_step, process);
    if (g.u32(ss::scene_actor20_timed_word_b) != 0) call(rdram, ctx, ss::scene_actor20_timed_step_b, process);
}

void scene_actor20_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::is_busy(rdram, ctx, kModule20);
}
void scene_actor20_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::result(rdram, ctx, kModule20);
}
void scene_actor20_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor20_position_vec);
}
void scene_actor20_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::set_timed(rdram, ctx, kSchedule20A);
}
void scene_actor20_set_timed_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::set_timed(rdram, ctx, kSchedule20B);
}
void scene_actor20_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::timed_step(rdram, ctx, kSchedule20A);
}
void scene_actor20_timed_step_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::timed_step(rdram, ctx, kSchedule20B);
}

// ---- Module 21 ----

void scene_actor21_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    clear_words(g, kModule21);
    g.w32(ss::scene_actor21_option_word, 0);
    g.w32(ss::scene_actor21_start_busy, 0);
    g.w32(ss::scene_actor21_timed_word, 0);
    g.w32(ss::scene_actor21_spare_word, 0);
    tpl::start_kind(rdram, ctx, g.a0(), kKind21, ss::scene_actor21_wait_handler);
    g.w16(kEffectStep, 0);
}

void scene_actor21_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, ss::scene_actor21_wait_handler);
        return;
    }
    call(rdram, ctx, sym::model_bind_word40, process, kTable21, 4);
    call(rdram, ctx, sym::process_goto, process, ss::scene_actor21_main_handler);
}

void scene_actor21_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!step(rdram, ctx, kModule21)) return;
    if (g.u32(ss::scene_actor21_option_word) != 0 &&
        call(rdram, ctx, sym::func_80129554_1021D24, process, kEffectAlpha, kEffectLength) != 0)
        g.w32(ss::scene_actor21_option_word, 0);
    if (g.u32(ss::scene_actor21_start_busy) != 0) call(rdram, ctx, ss::scene_actor21_fade_step, process);
    if (g.u32(ss::scene_actor21_timed_word) != 0) call(rdram, ctx, ss::scene_actor21_timed_step, process);
}

void scene_actor21_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::is_busy(rdram, ctx, kModule21);
}
void scene_actor21_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::result(rdram, ctx, kModule21);
}
void scene_actor21_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor21_position_vec);
}
void scene_actor21_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::tag_is(rdram, ctx, kModule21);
}
void scene_actor21_set_option(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::store_a0(rdram, ctx, ss::scene_actor21_option_word);
}
void scene_actor21_get_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::answer_word(rdram, ctx, ss::scene_actor21_option_word);
}

// a0 on/off; a1 timer key, a2 duration (float bits), a3 start alpha, sp+16 end
// alpha, sp+20 the first selector of the parts' set-up list. Every step of
// this fade keeps display object 2 fully transparent.
void scene_actor21_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::start_fade(rdram, ctx, ss::scene_actor21_process_word, ss::scene_actor21_start_busy, false, true);
}

void scene_actor21_is_idle(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::answer_word_clear(rdram, ctx, ss::scene_actor21_start_busy);
}
void scene_actor21_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::set_timed(rdram, ctx, kSchedule21);
}

void scene_actor21_fade_step(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_steps::fade_step(rdram, ctx, Guest(rdram, ctx).a0(), sym::scene_script::scene_actor21_start_busy);
}

void scene_actor21_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::timed_step(rdram, ctx, kSchedule21);
}

// ---- Module 22 ----

void scene_actor22_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    clear_words(g, kModule22);
    g.w32(ss::scene_actor22_timed_word, 0);
    // Set 0 shows entries 0 and 1 of the table, set 1 entries 2 and 1, bound
    // into word +0x40 on pattern list 1, starting with set 0.
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kTable22).a(2, 0).a(3, kTable22);
    c.stack(4, 1).stack(5, kTable22).stack(6, 2).stack(7, kTable22).stack(8, 1).stack(9, 1).stack(10, 1).stack(11, 0);
    g.w32(ss::scene_actor22_image_swap_number, c.call(ss::scene_image_swap_register).v0());
    tpl::start_kind(rdram, ctx, process, kKind22, ss::scene_actor22_wait_handler);
}

void scene_actor22_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    // Without its model the handler simply stays as it is set.
    if (g.u32(process + kFirstObject) == 0) return;
    call(rdram, ctx, sym::model_bind_word40, process, kTable22, 0);
    call(rdram, ctx, sym::model_bind_word44, process, kTable22, 3);
    call(rdram, ctx, sym::process_goto, process, ss::scene_actor22_main_handler);
}

void scene_actor22_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!step(rdram, ctx, kModule22)) return;
    if (g.u32(ss::scene_actor22_timed_word) != 0) call(rdram, ctx, ss::scene_actor22_timed_step, process);
    call(rdram, ctx, ss::scene_image_swap_step, g.u32(ss::scene_actor22_image_swap_number));
}

void scene_actor22_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::is_busy(rdram, ctx, kModule22);
}
void scene_actor22_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::result(rdram, ctx, kModule22);
}
void scene_actor22_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor22_position_vec);
}
void scene_actor22_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    tpl::tag_is(rdram, ctx, kModule22);
}
void scene_actor22_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::set_timed(rdram, ctx, kSchedule22);
}

void scene_actor22_select_image_set(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    const Guest g(rdram, ctx);
    const uint32_t set = g.a0();
    if (set != 0) {
        const uint32_t process = g.u32(ss::scene_actor22_process_word);
        call(rdram, ctx, sym::model_bind_word40, process, kTable22, 2);
        call(rdram, ctx, sym::model_bind_word44, process, kTable22, 6);
    }
    call(rdram, ctx, ss::scene_image_swap_select, g.u32(ss::scene_actor22_image_swap_number), set);
}

void scene_actor22_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_20_22_detail;
    sch::timed_step(rdram, ctx, kSchedule22);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor20_init, 0x6C),
    QV_FN(scene_actor20_wait_handler, 0x5C),
    QV_FN(scene_actor20_main_handler, 0x1F8),
    QV_FN(scene_actor20_is_busy, 0x10),
    QV_FN(scene_actor20_result, 0x40),
    QV_FN(scene_actor20_position, 0xC),
    QV_FN(scene_actor20_set_timed, 0x60),
    QV_FN(scene_actor20_set_timed_b, 0x64),
    QV_FN(scene_actor20_timed_step, 0x134),
    QV_FN(scene_actor20_timed_step_b, 0x13C),
    QV_FN(scene_actor21_init, 0x80),
    QV_FN(scene_actor21_wait_handler, 0x5C),
    QV_FN(scene_actor21_main_handler, 0x250),
    QV_FN(scene_actor21_is_busy, 0x10),
    QV_FN(scene_actor21_result, 0x40),
    QV_FN(scene_actor21_position, 0xC),
    QV_FN(scene_actor21_tag_is, 0x38),
    QV_FN(scene_actor21_set_option, 0xC),
    QV_FN(scene_actor21_get_state, 0xC),
    QV_FN(scene_actor21_start, 0x80),
    QV_FN(scene_actor21_is_idle, 0x10),
    QV_FN(scene_actor21_set_timed, 0x60),
    QV_FN(scene_actor21_fade_step, 0x30),
    QV_FN(scene_actor21_timed_step, 0x138),
    QV_FN(scene_actor22_init, 0xC0),
    QV_FN(scene_actor22_wait_handler, 0x58),
    QV_FN(scene_actor22_main_handler, 0x218),
    QV_FN(scene_actor22_is_busy, 0x10),
    QV_FN(scene_actor22_result, 0x40),
    QV_FN(scene_actor22_position, 0xC),
    QV_FN(scene_actor22_tag_is, 0x38),
    QV_FN(scene_actor22_set_timed, 0x60),
    QV_FN(scene_actor22_select_image_set, 0x58),
    QV_FN(scene_actor22_timed_step, 0x154))
// clang-format on

}  // namespace game::scene_script
