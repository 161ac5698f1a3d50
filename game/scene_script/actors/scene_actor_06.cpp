// Scene actor module 06: the second module for actor kind 87. Beside the
// common core (without a tag record) it has an option that gives parts 12
// and 9 their alternative images and lets the area hide or show them, a state
// word through which the area asks for the actor's one-off glow sequence, and
// a timed image schedule on model-table id 87.
#include "game/kit.h"
#include "main/object_api/model_table.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_06_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;

constexpr uint32_t kKind = 87;
// process_record: first display object.
constexpr uint32_t kFirstObject = 0x24;
// Display object: visibility byte.
constexpr uint32_t kVisible = 0x22;
// The parts that take alternative images, and their entries of id 87.
constexpr uint32_t kPartA = 12, kPartAEntry = 6, kPartB = 9, kPartBEntry = 7;
// The glow sequence's phase halfword, and its arguments.
constexpr uint32_t kGlowPhase = sym::game_state + 0xB9A;
constexpr uint32_t kGlowAlpha = 255, kGlowRate = 64;

// The common core without a tag record.
constexpr tpl::Module kModule{ss::scene_actor06_process,
                              0,
                              ss::scene_actor06_a_word,
                              ss::scene_actor06_b_word,
                              ss::scene_actor06_result_word,
                              ss::scene_actor06_position_vec,
                              0,
                              ss::scene_actor06_main_handler};

// The timed table's entries.
constexpr uint32_t kScheduleEntries = 15;
constexpr scene_actor_schedule::Schedule kSchedule = scene_actor_schedule::consecutive_modes(
    ss::scene_actor06_process, ss::scene_actor06_timed_word, ss::scene_actor06_timed_start,
    ss::scene_actor06_timed_index, ss::scene_actor06_timed_table, kScheduleEntries, ss::scene_actor06_time_unit,
    sym::model_bind_word40, kKind, 0);

}  // namespace scene_actor_06_detail

void scene_actor06_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor06_process, process);
    g.w32(ss::scene_actor06_a_word, 0);
    g.w32(ss::scene_actor06_b_word, 0);
    g.w32(ss::scene_actor06_state_word, 0);
    g.w32(ss::scene_actor06_timed_word, 0);
    g.w32(ss::scene_actor06_result_word, 1);
    tpl::start_kind(rdram, ctx, process, kKind, ss::scene_actor06_wait_handler);
    // The glow sequence starts again from its first phase.
    g.w16(kGlowPhase, 0);
}

void scene_actor06_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, ss::scene_actor06_wait_handler);
        return;
    }
    call(rdram, ctx, sym::model_bind_word40, process, kKind, 0);
    if (g.u32(ss::scene_actor06_option_word) != 0) {
        call(rdram, ctx, sym::process_list_objects, process);
        scene_actor_steps::give_part_entry(rdram, ctx, kPartA, kKind, kPartAEntry);
        scene_actor_steps::give_part_entry(rdram, ctx, kPartB, kKind, kPartBEntry);
    }
    call(rdram, ctx, sym::process_goto, process, ss::scene_actor06_main_handler);
}

void scene_actor06_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, kModule, process, g.a1())) return;
    if (g.u32(ss::scene_actor06_state_word) != 0 &&
        call(rdram, ctx, sym::func_80129554_1021D24, process, kGlowAlpha, kGlowRate) != 0) {
        g.w32(ss::scene_actor06_state_word, 0);
    }
    if (g.u32(ss::scene_actor06_timed_word) != 0) call(rdram, ctx, ss::scene_actor06_timed_step, process);
}

void scene_actor06_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_06_detail::kModule);
}

// Only a pending blend holds the answer back; a motion set at once does not.
void scene_actor06_result(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    const Guest g(rdram, ctx);
    g.ret(g.u32(ss::scene_actor06_b_word) != 0 ? 0 : g.u32(ss::scene_actor06_result_word));
}

void scene_actor06_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor06_position_vec);
}

void scene_actor06_set_option(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor06_option_word);
}

// With the option set, a0 non-zero hides parts 12 and 9 (and what hangs under
// them), a0 = 0 shows them.
void scene_actor06_set_parts_hidden(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    const Guest g(rdram, ctx);
    if (g.u32(ss::scene_actor06_option_word) == 0) return;
    const uint32_t shown = g.a0() != 0 ? 0 : 1;
    call(rdram, ctx, sym::process_list_objects, g.u32(ss::scene_actor06_process));
    g.w8(main::model_table_detail::listed_object(g, kPartA) + kVisible, shown);
    g.w8(main::model_table_detail::listed_object(g, kPartB) + kVisible, shown);
}

void scene_actor06_set_state(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor06_state_word);
}

void scene_actor06_get_state(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word(rdram, ctx, sym::scene_script::scene_actor06_state_word);
}

void scene_actor06_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    scene_actor_schedule::set_timed(rdram, ctx, kSchedule);
}

void scene_actor06_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    scene_actor_schedule::timed_step(rdram, ctx, kSchedule);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor06_init, 0x70),
    QV_FN(scene_actor06_wait_handler, 0x118),
    QV_FN(scene_actor06_main_handler, 0x20C),
    QV_FN(scene_actor06_is_busy, 0x10),
    QV_FN(scene_actor06_result, 0x28),
    QV_FN(scene_actor06_position, 0xC),
    QV_FN(scene_actor06_set_option, 0xC),
    QV_FN(scene_actor06_set_parts_hidden, 0x78),
    QV_FN(scene_actor06_set_state, 0xC),
    QV_FN(scene_actor06_get_state, 0xC),
    QV_FN(scene_actor06_set_timed, 0x60),
    QV_FN(scene_actor06_timed_step, 0x16C))
// clang-format on

}  // namespace game::scene_script
