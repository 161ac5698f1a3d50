// Scene actor module 04: the character of actor kind 284, its image bound
// from model-table id 280, with the object-list word, the tracked positions of
// parts 15 and 18, an optional extra display object under part 12 and a fade
// of its parts.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_04_detail {

namespace tpl = scene_actor_template;
namespace sched = scene_actor_schedule;
namespace ss = sym::scene_script;

constexpr uint32_t kKind = 284, kImageTable = 280;
constexpr float kExtraScale = 5.0f;
constexpr uint32_t kExtraTable = 609;
constexpr uint32_t kPointPartA = 15, kPointPartB = 18;

constexpr tpl::Module kModule{ss::scene_actor04_process_word,
                              ss::scene_actor04_objects_word,
                              ss::scene_actor04_a_word,
                              ss::scene_actor04_b_word,
                              ss::scene_actor04_result_word,
                              ss::scene_actor04_position_vec,
                              ss::scene_actor04_tag,
                              ss::scene_actor04_main_handler,
                              tpl::SetParts::First18,
                              0,
                              {ss::scene_actor04_point_a_vec, kPointPartA},
                              {ss::scene_actor04_point_b_vec, kPointPartB}};

// The extra object hangs under part 12 and shows entry 0 of id 609.
constexpr sched::Prop kExtra{ss::scene_actor04_extra_handler,
                             ss::scene_actor04_main_handler,
                             ss::scene_actor04_extra_descriptor,
                             ss::scene_actor04_extra_object,
                             ss::scene_actor04_option_a,
                             ss::scene_actor04_option_b,
                             kExtraTable,
                             0,
                             kExtraScale};

}  // namespace scene_actor_04_detail

void scene_actor04_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_04_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor04_process_word, process);
    g.w32(ss::scene_actor04_a_word, 0);
    g.w32(ss::scene_actor04_b_word, 0);
    g.w32(ss::scene_actor04_result_word, 1);
    g.w32(ss::scene_actor04_busy_word, 0);
    tpl::start_kind(rdram, ctx, process, kKind, ss::scene_actor04_wait_handler);
}

void scene_actor04_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_04_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor04_wait_handler, kImageTable,
                        ss::scene_actor04_extra_handler);
}

void scene_actor04_extra_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_04_detail;
    sched::prop_handler(rdram, ctx, kExtra);
}

void scene_actor04_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_04_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, kModule, process, g.a1())) return;
    sched::prop_byte(rdram, ctx, kExtra);
    if (g.u32(ss::scene_actor04_busy_word) != 0) call(rdram, ctx, ss::scene_actor04_fade_step, process);
}

void scene_actor04_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor04_option_a);
}

void scene_actor04_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor04_option_b);
}

void scene_actor04_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_04_detail::kModule);
}

void scene_actor04_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_04_detail::kModule);
}

void scene_actor04_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor04_position_vec);
}

void scene_actor04_start(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::start_fade(rdram, ctx, sym::scene_script::scene_actor04_process_word,
                                     sym::scene_script::scene_actor04_busy_word, false);
}

void scene_actor04_is_idle(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word_clear(rdram, ctx, sym::scene_script::scene_actor04_busy_word);
}

void scene_actor04_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_04_detail::kModule);
}

void scene_actor04_get_process(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word(rdram, ctx, sym::scene_script::scene_actor04_process_word);
}

void scene_actor04_get_objects(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word(rdram, ctx, sym::scene_script::scene_actor04_objects_word);
}

void scene_actor04_point_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor04_point_a_vec);
}

void scene_actor04_point_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor04_point_b_vec);
}

void scene_actor04_fade_step(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_steps::fade_step(rdram, ctx, Guest(rdram, ctx).a0(), sym::scene_script::scene_actor04_busy_word);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor04_init, 0x64),
    QV_FN(scene_actor04_wait_handler, 0x5C),
    QV_FN(scene_actor04_extra_handler, 0x178),
    QV_FN(scene_actor04_main_handler, 0x260),
    QV_FN(scene_actor04_set_option_a, 0xC),
    QV_FN(scene_actor04_set_option_b, 0xC),
    QV_FN(scene_actor04_is_busy, 0x10),
    QV_FN(scene_actor04_result, 0x40),
    QV_FN(scene_actor04_position, 0xC),
    QV_FN(scene_actor04_start, 0x7C),
    QV_FN(scene_actor04_is_idle, 0x10),
    QV_FN(scene_actor04_tag_is, 0x38),
    QV_FN(scene_actor04_get_process, 0xC),
    QV_FN(scene_actor04_get_objects, 0xC),
    QV_FN(scene_actor04_point_a, 0xC),
    QV_FN(scene_actor04_point_b, 0xC),
    QV_FN(scene_actor04_fade_step, 0x30))
// clang-format on

}  // namespace game::scene_script
