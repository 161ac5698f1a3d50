// Scene actor module 06: the second module for actor kind 87. Beside the
// common core (without a tag record) it has an option that gives parts 12
// and 9 their alternative images and lets the area hide or show them, a state
// word through which the area asks for the actor's one-off glow sequence, and
// a timed image schedule on model-table id 87.
#include "game/kit.h"
#include "main/object_api/model_table.h"
#include "scene_script/actors/scene_actor_template.h"
#include "scene_script/actors/scene_actor_timed_schedule.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_06_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;

constexpr uint32_t kKind = 87;
// process_record: first display object and model_animation record.
constexpr uint32_t kFirstObject = 0x24, kAnimation = 0x5C;
constexpr uint32_t kAnimSetAtOnce = 0x76;
// Display object: visibility byte and model record. Model record: resource
// ids and entry word.
constexpr uint32_t kVisible = 0x22, kObjectModel = 0x2C;
constexpr uint32_t kFirstResource = 0x00, kEntryWord = 0x28, kSecondResource = 0x2C;
// The parts that take alternative images, and their entries of id 87.
constexpr uint32_t kPartA = 12, kPartAEntry = 6, kPartB = 9, kPartBEntry = 7;
// The position the last model_animate left in game_state.
constexpr uint32_t kAnimatedPosition = sym::game_state + 0x438;
// The glow sequence's phase halfword, and its arguments.
constexpr uint32_t kGlowPhase = sym::game_state + 0xB9A;
constexpr uint32_t kGlowAlpha = 255, kGlowRate = 64;

constexpr scene_actor_timed_schedule::Schedule kSchedule{ss::scene_actor06_timed_word,
                                                         ss::scene_actor06_timed_table,
                                                         ss::scene_actor06_time_unit,
                                                         ss::scene_actor06_timed_start,
                                                         ss::scene_actor06_timed_index,
                                                         sym::model_bind_word40,
                                                         kKind,
                                                         0};

// The part's model record gets entry `entry` of id 87 and the header's ids.
void give_part_entry(const Guest& g, uint32_t part, uint32_t entry) {
    const uint32_t record = main::model_table_detail::table_record(g, kKind);
    const uint32_t header = g.u32(record);
    const uint32_t model = g.u32(main::model_table_detail::listed_object(g, part) + kObjectModel);
    g.w32(model + kEntryWord, main::model_table_detail::record_entry(g, record, entry));
    g.w16(model + kFirstResource, g.u16(header));
    g.w16(model + kSecondResource, g.u16(header + 2));
}

// The common core without the tag record: hold gate, motion set at once,
// blend, or the plain step with the result word and the position.
bool core_step(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t objects) {
    const Guest g(rdram, ctx);
    if (call(rdram, ctx, ss::scene_actors_held) == 1) {
        call(rdram, ctx, sym::process_goto, process, ss::scene_actor06_main_handler);
        return false;
    }
    const uint32_t anim = g.u32(process + kAnimation);
    if (const uint32_t message = g.u32(ss::scene_actor06_a_word); message != 0) {
        call(rdram, ctx, sym::process_list_objects, process);
        const tpl::MotionRequest r = tpl::read_request(g, message);
        call(rdram, ctx, sym::model_set_parts_vec3_18, sym::process_object_list, r.w[0], r.w[1], r.w[2]);
        g.w8(anim + kAnimSetAtOnce, 1);
        g.w32(ss::scene_actor06_a_word, 0);
    }
    if (const uint32_t message = g.u32(ss::scene_actor06_b_word); message != 0) {
        const tpl::MotionRequest r = tpl::read_request(g, message);
        const int32_t frames = trunc_to_s32(g.f32(message + 8));
        GuestCall c(rdram, ctx);
        c.a(0, objects).a(1, anim).a(2, r.w[0]).a(3, r.w[1]).stack(4, r.w[2]).stack(5, static_cast<uint32_t>(frames));
        if (c.call(sym::model_animate_ex).v0() != 0) g.w32(ss::scene_actor06_b_word, 0);
        return true;
    }
    const bool ended = call(rdram, ctx, sym::model_animate, objects, anim) != 0;
    g.w32(ss::scene_actor06_result_word, ended ? 1 : 0);
    for (uint32_t i = 0; i < 3; i++) g.w32(ss::scene_actor06_position_vec + 4 * i, g.u32(kAnimatedPosition + 4 * i));
    return true;
}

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
        give_part_entry(g, kPartA, kPartAEntry);
        give_part_entry(g, kPartB, kPartBEntry);
    }
    call(rdram, ctx, sym::process_goto, process, ss::scene_actor06_main_handler);
}

void scene_actor06_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!core_step(rdram, ctx, process, g.a1())) return;
    if (g.u32(ss::scene_actor06_state_word) != 0 &&
        call(rdram, ctx, sym::func_80129554_1021D24, process, kGlowAlpha, kGlowRate) != 0) {
        g.w32(ss::scene_actor06_state_word, 0);
    }
    if (g.u32(ss::scene_actor06_timed_word) != 0) call(rdram, ctx, ss::scene_actor06_timed_step, process);
}

void scene_actor06_is_busy(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    g.ret(g.u32(sym::scene_script::scene_actor06_b_word) != 0 ? 1 : 0);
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
    scene_actor_timed_schedule::set_timed(rdram, ctx, kSchedule, ss::scene_actor06_process);
}

void scene_actor06_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_06_detail;
    scene_actor_timed_schedule::timed_step(rdram, ctx, kSchedule, Guest(rdram, ctx).a0());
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
