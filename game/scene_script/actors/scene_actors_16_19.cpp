// Scene actor modules 16 (kind 48) and 19 (kind 45): the common core keeping
// only the result word and the position, and a timed schedule that rebinds the
// model's image word +0x40 to the table's entry as each of its 15 entries
// falls due on the scene clock. Module 16 also fades the actor's parts from
// its start member and, switched off, puts image (48, 0) back; module 19 keeps
// no process word, so switched off it leaves the last bound image in place.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actors_16_19_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;

constexpr uint32_t kKind16 = 48, kKind19 = 45;
constexpr uint32_t kAnimation = 0x5C, kAnimSetAtOnce = 0x76;
constexpr uint32_t kAnimatedPosition = sym::game_state + 0x438;
constexpr uint32_t kScheduleSteps = 15;

struct Words {
    uint32_t a_word, b_word, result_word, position, main_handler;
};
constexpr Words kWords16{ss::scene_actor16_a_word, ss::scene_actor16_b_word, ss::scene_actor16_result_word,
                         ss::scene_actor16_position_vec, ss::scene_actor16_main_handler};
constexpr Words kWords19{ss::scene_actor19_a_word, ss::scene_actor19_b_word, ss::scene_actor19_result_word,
                         ss::scene_actor19_position_vec, ss::scene_actor19_main_handler};

// The common core's member answers read only the A-, B- and result words.
constexpr tpl::Module module_of(const Words& w) {
    return tpl::Module{0, 0, w.a_word, w.b_word, w.result_word, w.position, 0, w.main_handler};
}

namespace sched = scene_actor_schedule;
constexpr uint32_t kBind = sym::model_bind_word40;
// Modes 0 to 2 bind entries 0 to 2 of the module's kind on word +0x40; module
// 16 puts entry 0 back when switched off. Module 19 keeps no process word and
// binds nothing when switched off.
constexpr sched::Schedule kSchedule16{ss::scene_actor16_process,
                                      ss::scene_actor16_timed_word,
                                      ss::scene_actor16_timed_start,
                                      ss::scene_actor16_timed_index,
                                      ss::scene_actor16_timed_table,
                                      kScheduleSteps,
                                      ss::scene_actor16_time_unit,
                                      {{kBind, kKind16, 0}, {kBind, kKind16, 1}, {kBind, kKind16, 2}},
                                      {kBind, kKind16, 0}};
constexpr sched::Schedule kSchedule19{0,
                                      ss::scene_actor19_timed_word,
                                      ss::scene_actor19_timed_start,
                                      ss::scene_actor19_timed_index,
                                      ss::scene_actor19_timed_table,
                                      kScheduleSteps,
                                      ss::scene_actor19_time_unit,
                                      {{kBind, kKind19, 0}, {kBind, kKind19, 1}, {kBind, kKind19, 2}},
                                      {}};

// The common main-handler core without the tag record: the hold gate, the
// motion set at once on parts 0 to 17, then the blend or the plain step that
// records the result and the position. False in a held frame.
bool core_step(uint8_t* rdram, MipsContext* ctx, const Words& w, uint32_t process, uint32_t objects) {
    const Guest g(rdram, ctx);
    if (call(rdram, ctx, ss::scene_actors_held) == 1) {
        call(rdram, ctx, sym::process_goto, process, w.main_handler);
        return false;
    }
    const uint32_t anim = g.u32(process + kAnimation);
    if (const uint32_t message = g.u32(w.a_word); message != 0) {
        call(rdram, ctx, sym::process_list_objects, process);
        const tpl::MotionRequest r = tpl::read_request(g, message);
        call(rdram, ctx, sym::model_set_parts_vec3_18, sym::process_object_list, r.w[0], r.w[1], r.w[2]);
        g.w8(anim + kAnimSetAtOnce, 1);
        g.w32(w.a_word, 0);
    }
    if (const uint32_t message = g.u32(w.b_word); message != 0) {
        const tpl::MotionRequest r = tpl::read_request(g, message);
        const int32_t frames = trunc_to_s32(g.f32(message + 8));
        GuestCall c(rdram, ctx);
        c.a(0, objects).a(1, anim).a(2, r.w[0]).a(3, r.w[1]).stack(4, r.w[2]).stack(5, static_cast<uint32_t>(frames));
        if (c.call(sym::model_animate_ex).v0() != 0) g.w32(w.b_word, 0);
        return true;
    }
    const bool ended = call(rdram, ctx, sym::model_animate, objects, anim) != 0;
    g.w32(w.result_word, ended ? 1 : 0);
    for (uint32_t i = 0; i < 3; i++) g.w32(w.position + 4 * i, g.u32(kAnimatedPosition + 4 * i));
    return true;
}

// Init, first words: no request pending, result 1, schedule off.
void clear_words(const Guest& g, const Words& w, uint32_t flag) {
    g.w32(w.a_word, 0);
    g.w32(w.b_word, 0);
    g.w32(w.result_word, 1);
    g.w32(flag, 0);
}

}  // namespace scene_actors_16_19_detail

// Module 16.
void scene_actor16_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor16_process, process);
    clear_words(g, kWords16, ss::scene_actor16_timed_word);
    g.w32(ss::scene_actor16_start_busy, 0);
    tpl::start_kind(rdram, ctx, process, kKind16, ss::scene_actor16_wait_handler);
}

void scene_actor16_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor16_wait_handler, kKind16,
                        ss::scene_actor16_main_handler);
}

// The core, then the schedule's step, then the fade's step.
void scene_actor16_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!core_step(rdram, ctx, kWords16, process, g.a1())) return;
    if (g.u32(ss::scene_actor16_timed_word) != 0) call(rdram, ctx, ss::scene_actor16_timed_step, process);
    if (g.u32(ss::scene_actor16_start_busy) != 0) call(rdram, ctx, ss::scene_actor16_fade_step, process);
}

void scene_actor16_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::is_busy(rdram, ctx, module_of(kWords16));
}

void scene_actor16_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::result(rdram, ctx, module_of(kWords16));
}

void scene_actor16_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor16_position_vec);
}

// a0 on or off; off puts image (48, 0) back on the module's process.
void scene_actor16_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    sched::set_timed(rdram, ctx, kSchedule16);
}

// a0 non-zero fades the actor's parts: a1 timer key, a2 duration in seconds
// (float bits), a3 start alpha and sp+16 end alpha (low bytes), sp+20 the first
// render-mode selector (the second is 0). a0 = 0 only stops stepping the fade.
void scene_actor16_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::start_fade(rdram, ctx, ss::scene_actor16_process, ss::scene_actor16_start_busy, false);
}

void scene_actor16_is_idle(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::answer_word_clear(rdram, ctx, ss::scene_actor16_start_busy);
}

void scene_actor16_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    sched::timed_step(rdram, ctx, kSchedule16);
}

// a0 process: one step of the parts fade; the start-busy word drops to 0 when
// the fade reports its end.
void scene_actor16_fade_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    const Guest g(rdram, ctx);
    const bool ended = call(rdram, ctx, ss::scene_actor_fade_step, g.a0()) != 0;
    g.w32(ss::scene_actor16_start_busy, ended ? 0 : 1);
}

// Module 19.
void scene_actor19_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    const Guest g(rdram, ctx);
    clear_words(g, kWords19, ss::scene_actor19_timed_word);
    tpl::start_kind(rdram, ctx, g.a0(), kKind19, ss::scene_actor19_wait_handler);
}

void scene_actor19_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor19_wait_handler, kKind19,
                        ss::scene_actor19_main_handler);
}

// The core, then the schedule's step.
void scene_actor19_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!core_step(rdram, ctx, kWords19, process, g.a1())) return;
    if (g.u32(ss::scene_actor19_timed_word) != 0) call(rdram, ctx, ss::scene_actor19_timed_step, process);
}

// a0 on or off; off binds nothing, so the last bound image stays.
void scene_actor19_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    if (Guest(rdram, ctx).a0() == 0) {
        tpl::store_a0(rdram, ctx, ss::scene_actor19_timed_word);
        return;
    }
    sched::set_timed(rdram, ctx, kSchedule19);
}

void scene_actor19_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::is_busy(rdram, ctx, module_of(kWords19));
}

void scene_actor19_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::result(rdram, ctx, module_of(kWords19));
}

void scene_actor19_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor19_position_vec);
}

void scene_actor19_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_16_19_detail;
    sched::timed_step(rdram, ctx, kSchedule19);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor16_init, 0x6C),
    QV_FN(scene_actor16_wait_handler, 0x5C),
    QV_FN(scene_actor16_main_handler, 0x1F8),
    QV_FN(scene_actor16_is_busy, 0x10),
    QV_FN(scene_actor16_result, 0x40),
    QV_FN(scene_actor16_position, 0xC),
    QV_FN(scene_actor16_set_timed, 0x60),
    QV_FN(scene_actor16_start, 0x7C),
    QV_FN(scene_actor16_is_idle, 0x10),
    QV_FN(scene_actor16_timed_step, 0x160),
    QV_FN(scene_actor16_fade_step, 0x38),
    QV_FN(scene_actor19_init, 0x5C),
    QV_FN(scene_actor19_wait_handler, 0x5C),
    QV_FN(scene_actor19_main_handler, 0x1E0),
    QV_FN(scene_actor19_set_timed, 0x48),
    QV_FN(scene_actor19_is_busy, 0x10),
    QV_FN(scene_actor19_result, 0x40),
    QV_FN(scene_actor19_position, 0xC),
    QV_FN(scene_actor19_timed_step, 0x164))
// clang-format on

}  // namespace game::scene_script
