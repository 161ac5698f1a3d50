// Scene actor modules 11, 10 and 07: the common core with a tag record, an
// optional extra display object under the actor's part 12 whose visibility
// follows an option word, and a timed image schedule. Module 07 also steps an
// image-swap record of its own and runs its schedule on image word +0x44.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actors_11_10_07_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;
namespace sch = scene_actor_schedule;

// process_record: first display object.
constexpr uint32_t kFirstObject = 0x24;
// The timed table's entries.
constexpr uint32_t kScheduleEntries = 15;

struct ModuleDef {
    tpl::Module core;
    uint32_t kind, images;  // kind actor; model-table id of the images
    uint32_t init, wait_handler;
    sch::Prop extra;
    sch::Schedule schedule;
};

constexpr ModuleDef kModule11{
    {ss::scene_actor11_process, 0, ss::scene_actor11_a_word, ss::scene_actor11_b_word, ss::scene_actor11_result_word,
     ss::scene_actor11_position_vec, ss::scene_actor11_tag, ss::scene_actor11_main_handler},
    50,
    50,
    ss::scene_actor11_init,
    ss::scene_actor11_wait_handler,
    {ss::scene_actor11_extra_handler, ss::scene_actor11_main_handler, ss::scene_actor11_extra_descriptor,
     ss::scene_actor11_extra_object, ss::scene_actor11_option_a, ss::scene_actor11_option_b, 609, 0, 5.0f},
    sch::consecutive_modes(ss::scene_actor11_process, ss::scene_actor11_timed_word, ss::scene_actor11_timed_start,
                           ss::scene_actor11_timed_index, ss::scene_actor11_timed_table, kScheduleEntries,
                           ss::scene_actor11_time_unit, sym::model_bind_word40, 50, 0)};

constexpr ModuleDef kModule10{
    {ss::scene_actor10_process, 0, ss::scene_actor10_a_word, ss::scene_actor10_b_word, ss::scene_actor10_result_word,
     ss::scene_actor10_position_vec, ss::scene_actor10_tag, ss::scene_actor10_main_handler},
    49,
    49,
    ss::scene_actor10_init,
    ss::scene_actor10_wait_handler,
    {ss::scene_actor10_extra_handler, ss::scene_actor10_main_handler, ss::scene_actor10_extra_descriptor,
     ss::scene_actor10_extra_object, ss::scene_actor10_option_a, ss::scene_actor10_option_b, 1081, 1, 5.0f},
    sch::consecutive_modes(ss::scene_actor10_process, ss::scene_actor10_timed_word, ss::scene_actor10_timed_start,
                           ss::scene_actor10_timed_index, ss::scene_actor10_timed_table, kScheduleEntries,
                           ss::scene_actor10_time_unit, sym::model_bind_word40, 49, 0)};

// Module 07: kind 321; its images come from id 320, word +0x40 from entry 0
// and the schedule's word +0x44 from entries 3 to 5.
constexpr uint32_t kImages07 = 320, kScheduleRest07 = 3;
constexpr ModuleDef kModule07{
    {ss::scene_actor07_process, 0, ss::scene_actor07_a_word, ss::scene_actor07_b_word, ss::scene_actor07_result_word,
     ss::scene_actor07_position_vec, ss::scene_actor07_tag, ss::scene_actor07_main_handler},
    321,
    kImages07,
    ss::scene_actor07_init,
    ss::scene_actor07_wait_handler,
    {ss::scene_actor07_extra_handler, ss::scene_actor07_main_handler, ss::scene_actor07_extra_descriptor,
     ss::scene_actor07_extra_object, ss::scene_actor07_option_a, ss::scene_actor07_option_b, 610, 0, 10.0f},
    sch::consecutive_modes(ss::scene_actor07_process, ss::scene_actor07_timed_word, ss::scene_actor07_timed_start,
                           ss::scene_actor07_timed_index, ss::scene_actor07_timed_table, kScheduleEntries,
                           ss::scene_actor07_time_unit, sym::model_bind_word44, kImages07, kScheduleRest07)};

// Module 07's image-swap record: id 320 entries 0, 1, 2 and 1 on the frame
// pattern its remaining arguments choose.
constexpr uint32_t kSwapArgs07[11] = {kImages07, 0, kImages07, 1, kImages07, 2, kImages07, 1, 1, 1, 0};

void init(uint8_t* rdram, MipsContext* ctx, const ModuleDef& m) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(m.core.process_word, process);
    g.w32(m.core.a_word, 0);
    g.w32(m.core.b_word, 0);
    g.w32(m.core.result_word, 1);
    g.w32(m.schedule.timed_word, 0);
    tpl::start_kind(rdram, ctx, process, m.kind, m.wait_handler);
}

// Stays until the model exists, binds the rest image and goes to the extra
// handler.
bool wait(uint8_t* rdram, MipsContext* ctx, const ModuleDef& m) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, m.wait_handler);
        return false;
    }
    call(rdram, ctx, sym::model_bind_word40, process, m.images, 0);
    return true;
}

// The core, then the extra object's visibility and the schedule. False when
// the actors are held.
bool main_step(uint8_t* rdram, MipsContext* ctx, const ModuleDef& m, uint32_t timed_step) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, m.core, process, g.a1())) return false;
    sch::prop_byte(rdram, ctx, m.extra);
    if (g.u32(m.schedule.timed_word) != 0) call(rdram, ctx, timed_step, process);
    return true;
}

}  // namespace scene_actors_11_10_07_detail

// Module 07.

void scene_actor07_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(kModule07.core.process_word, process);
    g.w32(kModule07.core.a_word, 0);
    g.w32(kModule07.core.b_word, 0);
    g.w32(kModule07.core.result_word, 1);
    g.w32(kModule07.schedule.timed_word, 0);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kSwapArgs07[0]).a(2, kSwapArgs07[1]).a(3, kSwapArgs07[2]);
    for (uint32_t i = 3; i < 11; i++) c.stack(i + 1, kSwapArgs07[i]);
    g.w32(ss::scene_actor07_swap_number, c.call(ss::scene_image_swap_register).v0());
    tpl::start_kind(rdram, ctx, process, kModule07.kind, kModule07.wait_handler);
}

void scene_actor07_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    if (!wait(rdram, ctx, kModule07)) return;
    const uint32_t process = Guest(rdram, ctx).a0();
    call(rdram, ctx, sym::model_bind_word44, process, kImages07, kScheduleRest07);
    call(rdram, ctx, sym::process_goto, process, kModule07.extra.self);
}

void scene_actor07_extra_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    scene_actor_schedule::prop_handler(rdram, ctx, kModule07.extra);
}

void scene_actor07_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    if (!main_step(rdram, ctx, kModule07, ss::scene_actor07_timed_step)) return;
    call(rdram, ctx, ss::scene_image_swap_step, Guest(rdram, ctx).u32(ss::scene_actor07_swap_number));
}

void scene_actor07_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor07_option_a);
}

void scene_actor07_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor07_option_b);
}

void scene_actor07_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actors_11_10_07_detail::kModule07.core);
}

void scene_actor07_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actors_11_10_07_detail::kModule07.core);
}

void scene_actor07_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor07_position_vec);
}

void scene_actor07_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actors_11_10_07_detail::kModule07.core);
}

void scene_actor07_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    scene_actor_schedule::set_timed(rdram, ctx, kModule07.schedule);
}

void scene_actor07_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    scene_actor_schedule::timed_step(rdram, ctx, kModule07.schedule);
}

// Module 10.

void scene_actor10_init(uint8_t* rdram, MipsContext* ctx) {
    scene_actors_11_10_07_detail::init(rdram, ctx, scene_actors_11_10_07_detail::kModule10);
}

void scene_actor10_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    if (!wait(rdram, ctx, kModule10)) return;
    call(rdram, ctx, sym::process_goto, Guest(rdram, ctx).a0(), kModule10.extra.self);
}

void scene_actor10_extra_handler(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::prop_handler(rdram, ctx, scene_actors_11_10_07_detail::kModule10.extra);
}

void scene_actor10_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    main_step(rdram, ctx, kModule10, ss::scene_actor10_timed_step);
}

void scene_actor10_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    scene_actor_schedule::set_timed(rdram, ctx, kModule10.schedule);
}

void scene_actor10_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor10_option_a);
}

void scene_actor10_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor10_option_b);
}

void scene_actor10_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actors_11_10_07_detail::kModule10.core);
}

void scene_actor10_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actors_11_10_07_detail::kModule10.core);
}

void scene_actor10_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor10_position_vec);
}

void scene_actor10_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actors_11_10_07_detail::kModule10.core);
}

void scene_actor10_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    scene_actor_schedule::timed_step(rdram, ctx, kModule10.schedule);
}

// Module 11.

void scene_actor11_init(uint8_t* rdram, MipsContext* ctx) {
    scene_actors_11_10_07_detail::init(rdram, ctx, scene_actors_11_10_07_detail::kModule11);
}

void scene_actor11_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    if (!wait(rdram, ctx, kModule11)) return;
    call(rdram, ctx, sym::process_goto, Guest(rdram, ctx).a0(), kModule11.extra.self);
}

void scene_actor11_extra_handler(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::prop_handler(rdram, ctx, scene_actors_11_10_07_detail::kModule11.extra);
}

void scene_actor11_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    main_step(rdram, ctx, kModule11, ss::scene_actor11_timed_step);
}

void scene_actor11_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor11_option_a);
}

void scene_actor11_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor11_option_b);
}

void scene_actor11_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    scene_actor_schedule::set_timed(rdram, ctx, kModule11.schedule);
}

void scene_actor11_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actors_11_10_07_detail::kModule11.core);
}

void scene_actor11_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actors_11_10_07_detail::kModule11.core);
}

void scene_actor11_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor11_position_vec);
}

void scene_actor11_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actors_11_10_07_detail::kModule11.core);
}

void scene_actor11_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_11_10_07_detail;
    scene_actor_schedule::timed_step(rdram, ctx, kModule11.schedule);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor07_init, 0xC0),
    QV_FN(scene_actor07_wait_handler, 0x6C),
    QV_FN(scene_actor07_extra_handler, 0x178),
    QV_FN(scene_actor07_main_handler, 0x238),
    QV_FN(scene_actor07_set_option_a, 0xC),
    QV_FN(scene_actor07_set_option_b, 0xC),
    QV_FN(scene_actor07_is_busy, 0x10),
    QV_FN(scene_actor07_result, 0x40),
    QV_FN(scene_actor07_position, 0xC),
    QV_FN(scene_actor07_tag_is, 0x38),
    QV_FN(scene_actor07_set_timed, 0x60),
    QV_FN(scene_actor07_timed_step, 0x168),
    QV_FN(scene_actor10_init, 0x64),
    QV_FN(scene_actor10_wait_handler, 0x5C),
    QV_FN(scene_actor10_extra_handler, 0x178),
    QV_FN(scene_actor10_main_handler, 0x22C),
    QV_FN(scene_actor10_set_timed, 0x60),
    QV_FN(scene_actor10_set_option_a, 0xC),
    QV_FN(scene_actor10_set_option_b, 0xC),
    QV_FN(scene_actor10_is_busy, 0x10),
    QV_FN(scene_actor10_result, 0x40),
    QV_FN(scene_actor10_position, 0xC),
    QV_FN(scene_actor10_tag_is, 0x38),
    QV_FN(scene_actor10_timed_step, 0x160),
    QV_FN(scene_actor11_init, 0x64),
    QV_FN(scene_actor11_wait_handler, 0x5C),
    QV_FN(scene_actor11_extra_handler, 0x178),
    QV_FN(scene_actor11_main_handler, 0x22C),
    QV_FN(scene_actor11_set_option_a, 0xC),
    QV_FN(scene_actor11_set_option_b, 0xC),
    QV_FN(scene_actor11_set_timed, 0x60),
    QV_FN(scene_actor11_is_busy, 0x10),
    QV_FN(scene_actor11_result, 0x40),
    QV_FN(scene_actor11_position, 0xC),
    QV_FN(scene_actor11_tag_is, 0x38),
    QV_FN(scene_actor11_timed_step, 0x160))
// clang-format on

}  // namespace game::scene_script
