// Scene actor modules 17 and 18: twin characters with a prop object hung
// under part 12, a 15-step timed image schedule and every getter of the
// common core (object list, the tracked points of parts 15 and 18). Module 17
// also takes an image-swap record at init; module 18 sets a motion at once on
// parts 0 to 17, 19 and 20, leaving part 18 alone.
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_17_18_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;
namespace sch = scene_actor_schedule;

// The prop: entry 0 of model-table id 609 at scale 5.0.
constexpr uint32_t kPropTable = 609, kPropEntry = 0;
constexpr float kPropFactor = 5.0f;
constexpr uint32_t kTable17 = 280, kKind17 = 283, kTable18 = 52, kKind18 = 52;
constexpr uint32_t kScheduleSteps = 15;
// Parts 0 to 17, 19 and 20.
constexpr uint32_t kMask18 = 0x1BFFFF;

constexpr tpl::Module kModule17{ss::scene_actor17_process_word,
                                ss::scene_actor17_objects_word,
                                ss::scene_actor17_a_word,
                                ss::scene_actor17_b_word,
                                ss::scene_actor17_result_word,
                                ss::scene_actor17_position_vec,
                                ss::scene_actor17_tag,
                                ss::scene_actor17_main_handler,
                                tpl::SetParts::First18,
                                0,
                                {ss::scene_actor17_point_a_vec, 15},
                                {ss::scene_actor17_point_b_vec, 18}};

constexpr tpl::Module kModule18{ss::scene_actor18_process_word,
                                ss::scene_actor18_objects_word,
                                ss::scene_actor18_a_word,
                                ss::scene_actor18_b_word,
                                ss::scene_actor18_result_word,
                                ss::scene_actor18_position_vec,
                                ss::scene_actor18_tag,
                                ss::scene_actor18_main_handler,
                                tpl::SetParts::Masked,
                                kMask18,
                                {ss::scene_actor18_point_a_vec, 15},
                                {ss::scene_actor18_point_b_vec, 18}};

constexpr sch::Prop kProp17{ss::scene_actor17_prop_handler,
                            ss::scene_actor17_main_handler,
                            ss::scene_actor17_prop_descriptor,
                            ss::scene_actor17_prop_word,
                            ss::scene_actor17_option_a,
                            ss::scene_actor17_option_b,
                            kPropTable,
                            kPropEntry,
                            kPropFactor};
constexpr sch::Prop kProp18{ss::scene_actor18_prop_handler,
                            ss::scene_actor18_main_handler,
                            ss::scene_actor18_prop_descriptor,
                            ss::scene_actor18_prop_word,
                            ss::scene_actor18_option_a,
                            ss::scene_actor18_option_b,
                            kPropTable,
                            kPropEntry,
                            kPropFactor};

constexpr sch::Bind bind40(uint32_t id, uint32_t entry) { return {sym::model_bind_word40, id, entry}; }

constexpr sch::Schedule kSchedule17{ss::scene_actor17_process_word,
                                    ss::scene_actor17_timed_word,
                                    ss::scene_actor17_schedule_start,
                                    ss::scene_actor17_schedule_step,
                                    ss::scene_actor17_schedule,
                                    kScheduleSteps,
                                    ss::scene_actor17_schedule_unit,
                                    {bind40(kTable17, 0), bind40(kTable17, 1), bind40(kTable17, 2)},
                                    bind40(kTable17, 0)};
constexpr sch::Schedule kSchedule18{ss::scene_actor18_process_word,
                                    ss::scene_actor18_timed_word,
                                    ss::scene_actor18_schedule_start,
                                    ss::scene_actor18_schedule_step,
                                    ss::scene_actor18_schedule,
                                    kScheduleSteps,
                                    ss::scene_actor18_schedule_unit,
                                    {bind40(kTable18, 0), bind40(kTable18, 1), bind40(kTable18, 2)},
                                    bind40(kTable18, 0)};

void clear_words(const Guest& g, const tpl::Module& m, uint32_t timed_word) {
    g.w32(m.process_word, g.a0());
    g.w32(m.a_word, 0);
    g.w32(m.b_word, 0);
    g.w32(m.result_word, 1);
    g.w32(timed_word, 0);
}

void main_handler(uint8_t* rdram, MipsContext* ctx, const tpl::Module& m, const sch::Prop& prop, uint32_t timed_word,
                  uint32_t timed_step) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, m, process, g.a1())) return;
    sch::prop_byte(rdram, ctx, prop);
    if (g.u32(timed_word) != 0) call(rdram, ctx, timed_step, process);
}

}  // namespace scene_actor_17_18_detail

void scene_actor17_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    clear_words(g, kModule17, ss::scene_actor17_timed_word);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kTable17).a(2, 0).a(3, kTable17);
    c.stack(4, 3).stack(5, kTable17).stack(6, 0).stack(7, kTable17).stack(8, 3).stack(9, 1).stack(10, 0).stack(11, 0);
    g.w32(ss::scene_actor17_image_swap_number, c.call(ss::scene_image_swap_register).v0());
    tpl::start_kind(rdram, ctx, process, kKind17, ss::scene_actor17_wait_handler);
}

void scene_actor17_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor17_wait_handler, kTable17,
                        ss::scene_actor17_prop_handler);
}

void scene_actor17_prop_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    sch::prop_handler(rdram, ctx, kProp17);
}

void scene_actor17_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    main_handler(rdram, ctx, kModule17, kProp17, ss::scene_actor17_timed_word, ss::scene_actor17_timed_step);
}

void scene_actor17_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::store_a0(rdram, ctx, ss::scene_actor17_option_a);
}
void scene_actor17_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::store_a0(rdram, ctx, ss::scene_actor17_option_b);
}
void scene_actor17_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::is_busy(rdram, ctx, kModule17);
}
void scene_actor17_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::result(rdram, ctx, kModule17);
}
void scene_actor17_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor17_position_vec);
}
void scene_actor17_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    sch::set_timed(rdram, ctx, kSchedule17);
}
void scene_actor17_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::tag_is(rdram, ctx, kModule17);
}
void scene_actor17_get_process(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_word(rdram, ctx, ss::scene_actor17_process_word);
}
void scene_actor17_get_objects(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_word(rdram, ctx, ss::scene_actor17_objects_word);
}
void scene_actor17_point_a(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor17_point_a_vec);
}
void scene_actor17_point_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor17_point_b_vec);
}
void scene_actor17_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    sch::timed_step(rdram, ctx, kSchedule17);
}

void scene_actor18_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    const Guest g(rdram, ctx);
    clear_words(g, kModule18, ss::scene_actor18_timed_word);
    tpl::start_kind(rdram, ctx, g.a0(), kKind18, ss::scene_actor18_wait_handler);
}

void scene_actor18_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor18_wait_handler, kTable18,
                        ss::scene_actor18_prop_handler);
}

void scene_actor18_prop_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    sch::prop_handler(rdram, ctx, kProp18);
}

void scene_actor18_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    main_handler(rdram, ctx, kModule18, kProp18, ss::scene_actor18_timed_word, ss::scene_actor18_timed_step);
}

void scene_actor18_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::store_a0(rdram, ctx, ss::scene_actor18_option_a);
}
void scene_actor18_set_option(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::store_a0(rdram, ctx, ss::scene_actor18_option_b);
}
void scene_actor18_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::is_busy(rdram, ctx, kModule18);
}
void scene_actor18_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::result(rdram, ctx, kModule18);
}
void scene_actor18_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor18_position_vec);
}
void scene_actor18_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    sch::set_timed(rdram, ctx, kSchedule18);
}
void scene_actor18_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::tag_is(rdram, ctx, kModule18);
}
void scene_actor18_get_process(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_word(rdram, ctx, ss::scene_actor18_process_word);
}
void scene_actor18_get_objects(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_word(rdram, ctx, ss::scene_actor18_objects_word);
}
void scene_actor18_point_a(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor18_point_a_vec);
}
void scene_actor18_point_b(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor18_point_b_vec);
}
void scene_actor18_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_17_18_detail;
    sch::timed_step(rdram, ctx, kSchedule18);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor17_init, 0xB8),
    QV_FN(scene_actor17_wait_handler, 0x5C),
    QV_FN(scene_actor17_prop_handler, 0x178),
    QV_FN(scene_actor17_main_handler, 0x260),
    QV_FN(scene_actor17_set_option_a, 0xC),
    QV_FN(scene_actor17_set_option_b, 0xC),
    QV_FN(scene_actor17_is_busy, 0x10),
    QV_FN(scene_actor17_result, 0x40),
    QV_FN(scene_actor17_position, 0xC),
    QV_FN(scene_actor17_set_timed, 0x60),
    QV_FN(scene_actor17_tag_is, 0x38),
    QV_FN(scene_actor17_get_process, 0xC),
    QV_FN(scene_actor17_get_objects, 0xC),
    QV_FN(scene_actor17_point_a, 0xC),
    QV_FN(scene_actor17_point_b, 0xC),
    QV_FN(scene_actor17_timed_step, 0x168),
    QV_FN(scene_actor18_init, 0x64),
    QV_FN(scene_actor18_wait_handler, 0x5C),
    QV_FN(scene_actor18_prop_handler, 0x178),
    QV_FN(scene_actor18_main_handler, 0x26C),
    QV_FN(scene_actor18_set_option_a, 0xC),
    QV_FN(scene_actor18_set_option, 0xC),
    QV_FN(scene_actor18_is_busy, 0x10),
    QV_FN(scene_actor18_result, 0x40),
    QV_FN(scene_actor18_position, 0xC),
    QV_FN(scene_actor18_set_timed, 0x60),
    QV_FN(scene_actor18_tag_is, 0x38),
    QV_FN(scene_actor18_get_process, 0xC),
    QV_FN(scene_actor18_get_objects, 0xC),
    QV_FN(scene_actor18_point_a, 0xC),
    QV_FN(scene_actor18_point_b, 0xC),
    QV_FN(scene_actor18_timed_step, 0x160))
// clang-format on

}  // namespace game::scene_script
