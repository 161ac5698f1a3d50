// Scene actor module 03: the character of actor kind 48, whose image is
// rebound from model-table id 48 by two independent timed schedules, with a
// fade of its parts.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_03_detail {

namespace tpl = scene_actor_template;
namespace sched = scene_actor_schedule;
namespace ss = sym::scene_script;

constexpr uint32_t kKind = 48, kImageTable = 48;

constexpr tpl::Module kModule{ss::scene_actor03_process_word, 0,
                              ss::scene_actor03_a_word,       ss::scene_actor03_b_word,
                              ss::scene_actor03_result_word,  ss::scene_actor03_position_vec,
                              ss::scene_actor03_tag,          ss::scene_actor03_main_handler};

// Both schedules bind entries 0 to 2 of id 48 and put entry 0 back when
// switched off; A takes 15 entries a pass, B 5.
constexpr sched::Bind kBind0{sym::model_bind_word40, kImageTable, 0};
constexpr sched::Bind kBind1{sym::model_bind_word40, kImageTable, 1};
constexpr sched::Bind kBind2{sym::model_bind_word40, kImageTable, 2};
constexpr sched::Schedule kScheduleA{
    ss::scene_actor03_process_word, ss::scene_actor03_timed_word,  ss::scene_actor03_timed_start,
    ss::scene_actor03_timed_index,  ss::scene_actor03_timed_table, 15,
    ss::scene_actor03_time_unit,    {kBind0, kBind1, kBind2},      kBind0};
constexpr sched::Schedule kScheduleB{
    ss::scene_actor03_process_word,  ss::scene_actor03_timed_word_b,  ss::scene_actor03_timed_start_b,
    ss::scene_actor03_timed_index_b, ss::scene_actor03_timed_table_b, 5,
    ss::scene_actor03_time_unit_b,   {kBind0, kBind1, kBind2},        kBind0};

}  // namespace scene_actor_03_detail

void scene_actor03_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_03_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor03_process_word, process);
    for (const uint32_t word : {ss::scene_actor03_a_word, ss::scene_actor03_b_word, ss::scene_actor03_timed_word,
                                ss::scene_actor03_timed_word_b, ss::scene_actor03_busy_word}) {
        g.w32(word, 0);
    }
    g.w32(ss::scene_actor03_result_word, 1);
    tpl::start_kind(rdram, ctx, process, kKind, ss::scene_actor03_wait_handler);
}

void scene_actor03_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_03_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor03_wait_handler, kImageTable,
                        ss::scene_actor03_main_handler);
}

void scene_actor03_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_03_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, kModule, process, g.a1())) return;
    if (g.u32(ss::scene_actor03_timed_word) != 0) call(rdram, ctx, ss::scene_actor03_timed_step, process);
    if (g.u32(ss::scene_actor03_timed_word_b) != 0) call(rdram, ctx, ss::scene_actor03_timed_step_b, process);
    if (g.u32(ss::scene_actor03_busy_word) != 0) call(rdram, ctx, ss::scene_actor03_fade_step, process);
}

void scene_actor03_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_03_detail::kModule);
}

void scene_actor03_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_03_detail::kModule);
}

void scene_actor03_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor03_position_vec);
}

void scene_actor03_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_03_detail::kModule);
}

void scene_actor03_set_timed(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::set_timed(rdram, ctx, scene_actor_03_detail::kScheduleA);
}

void scene_actor03_set_timed_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::set_timed(rdram, ctx, scene_actor_03_detail::kScheduleB);
}

void scene_actor03_start(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::start_fade(rdram, ctx, sym::scene_script::scene_actor03_process_word,
                                     sym::scene_script::scene_actor03_busy_word, false);
}

void scene_actor03_is_idle(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word_clear(rdram, ctx, sym::scene_script::scene_actor03_busy_word);
}

void scene_actor03_timed_step(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::timed_step(rdram, ctx, scene_actor_03_detail::kScheduleA);
}

void scene_actor03_timed_step_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::timed_step(rdram, ctx, scene_actor_03_detail::kScheduleB);
}

void scene_actor03_fade_step(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_steps::fade_step(rdram, ctx, Guest(rdram, ctx).a0(), sym::scene_script::scene_actor03_busy_word);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor03_init, 0x74),
    QV_FN(scene_actor03_wait_handler, 0x5C),
    QV_FN(scene_actor03_main_handler, 0x23C),
    QV_FN(scene_actor03_is_busy, 0x10),
    QV_FN(scene_actor03_result, 0x40),
    QV_FN(scene_actor03_position, 0xC),
    QV_FN(scene_actor03_tag_is, 0x38),
    QV_FN(scene_actor03_set_timed, 0x60),
    QV_FN(scene_actor03_set_timed_b, 0x64),
    QV_FN(scene_actor03_start, 0x7C),
    QV_FN(scene_actor03_is_idle, 0x10),
    QV_FN(scene_actor03_timed_step, 0x160),
    QV_FN(scene_actor03_timed_step_b, 0x160),
    QV_FN(scene_actor03_fade_step, 0x30))
// clang-format on

}  // namespace game::scene_script
