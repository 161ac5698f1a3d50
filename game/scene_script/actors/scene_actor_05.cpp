// Scene actor module 05: the character of actor kind 87, its image bound and
// rebound on a timed schedule from model-table id 87, with three option words
// read when the model is ready, an optional extra display object under part
// 12 and a member that hides part 19.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_05_detail {

namespace tpl = scene_actor_template;
namespace sched = scene_actor_schedule;
namespace ss = sym::scene_script;

constexpr uint32_t kKind = 87, kImageTable = 87;
constexpr float kExtraScale = 5.0f;
constexpr uint32_t kExtraTable = 1081;
// Option word c: parts 12 and 9 take entries 6 and 7 of id 87.
constexpr uint32_t kAltPartA = 12, kAltEntryA = 6, kAltPartB = 9, kAltEntryB = 7;
constexpr uint32_t kHiddenPart = 19, kVisible = 0x22;
constexpr uint32_t kFirstObject = 0x24;

constexpr tpl::Module kModule{ss::scene_actor05_process_word, 0,
                              ss::scene_actor05_a_word,       ss::scene_actor05_b_word,
                              ss::scene_actor05_result_word,  ss::scene_actor05_position_vec,
                              ss::scene_actor05_tag,          ss::scene_actor05_main_handler};

// The extra object hangs under part 12 and shows entry 0 of id 1081.
constexpr sched::Prop kExtra{ss::scene_actor05_extra_handler,
                             ss::scene_actor05_main_handler,
                             ss::scene_actor05_extra_descriptor,
                             ss::scene_actor05_extra_object,
                             ss::scene_actor05_option_a,
                             ss::scene_actor05_option_b,
                             kExtraTable,
                             0,
                             kExtraScale};

constexpr sched::Bind kBind0{sym::model_bind_word40, kImageTable, 0};
constexpr sched::Bind kBind1{sym::model_bind_word40, kImageTable, 1};
constexpr sched::Bind kBind2{sym::model_bind_word40, kImageTable, 2};
constexpr sched::Schedule kSchedule{
    ss::scene_actor05_process_word, ss::scene_actor05_timed_word,  ss::scene_actor05_timed_start,
    ss::scene_actor05_timed_index,  ss::scene_actor05_timed_table, 15,
    ss::scene_actor05_time_unit,    {kBind0, kBind1, kBind2},      kBind0};

}  // namespace scene_actor_05_detail

void scene_actor05_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_05_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor05_process_word, process);
    g.w32(ss::scene_actor05_a_word, 0);
    g.w32(ss::scene_actor05_b_word, 0);
    g.w32(ss::scene_actor05_timed_word, 0);
    g.w32(ss::scene_actor05_result_word, 1);
    tpl::start_kind(rdram, ctx, process, kKind, ss::scene_actor05_wait_handler);
}

void scene_actor05_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_05_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, ss::scene_actor05_wait_handler);
        return;
    }
    call(rdram, ctx, sym::model_bind_word40, process, kImageTable, 0);
    if (g.u32(ss::scene_actor05_option_c) != 0) {
        call(rdram, ctx, sym::process_list_objects, process);
        scene_actor_steps::give_part_entry(rdram, ctx, kAltPartA, kImageTable, kAltEntryA);
        scene_actor_steps::give_part_entry(rdram, ctx, kAltPartB, kImageTable, kAltEntryB);
    }
    call(rdram, ctx, sym::process_goto, process, ss::scene_actor05_extra_handler);
}

void scene_actor05_extra_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_05_detail;
    sched::prop_handler(rdram, ctx, kExtra);
}

void scene_actor05_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_05_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, kModule, process, g.a1())) return;
    sched::prop_byte(rdram, ctx, kExtra);
    if (g.u32(ss::scene_actor05_timed_word) != 0) call(rdram, ctx, ss::scene_actor05_timed_step, process);
}

void scene_actor05_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor05_option_a);
}

void scene_actor05_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor05_option_b);
}

void scene_actor05_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_05_detail::kModule);
}

void scene_actor05_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_05_detail::kModule);
}

void scene_actor05_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor05_position_vec);
}

void scene_actor05_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_05_detail::kModule);
}

void scene_actor05_set_option_c(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor05_option_c);
}

void scene_actor05_set_timed(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::set_timed(rdram, ctx, scene_actor_05_detail::kSchedule);
}

void scene_actor05_hide_part(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_05_detail;
    const Guest g(rdram, ctx);
    call(rdram, ctx, sym::process_list_objects, g.u32(ss::scene_actor05_process_word));
    g.w8(g.u32(sym::process_object_list + 4 * kHiddenPart) + kVisible, 0);
}

void scene_actor05_timed_step(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_schedule::timed_step(rdram, ctx, scene_actor_05_detail::kSchedule);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor05_init, 0x64),
    QV_FN(scene_actor05_wait_handler, 0x118),
    QV_FN(scene_actor05_extra_handler, 0x178),
    QV_FN(scene_actor05_main_handler, 0x22C),
    QV_FN(scene_actor05_set_option_a, 0xC),
    QV_FN(scene_actor05_set_option_b, 0xC),
    QV_FN(scene_actor05_is_busy, 0x10),
    QV_FN(scene_actor05_result, 0x40),
    QV_FN(scene_actor05_position, 0xC),
    QV_FN(scene_actor05_tag_is, 0x38),
    QV_FN(scene_actor05_set_option_c, 0xC),
    QV_FN(scene_actor05_set_timed, 0x60),
    QV_FN(scene_actor05_hide_part, 0x30),
    QV_FN(scene_actor05_timed_step, 0x168))
// clang-format on

}  // namespace game::scene_script
