// Scene actor module 01: the character of actor kind 41. Besides the common
// core it fades its parts, rebinds its image from model-table id 40 on a timed
// schedule (two image sets chosen by its option word), can keep the first
// entry of model-table id 55 on part 12, and tracks parts 15 and 18 for
// effects that follow the character.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_01_detail {

namespace tpl = scene_actor_template;
namespace ss = sym::scene_script;

constexpr uint32_t kKind = 41, kImageTable = 40, kAttachTable = 55, kAttachPart = 12;
// The timed table: 15 entries of a float due time and an s32 mode.
constexpr uint32_t kScheduleEntries = 15;
// Image entries of id 40: at rest and for the schedule's modes 0 and 1, in
// the plain set (option word 0) and in the other set.
constexpr uint32_t kRestPlain = 0, kRestOther = 4;
constexpr uint32_t kMode1Plain = 2, kMode1Other = 5;
// The image-swap record: id 40 entries 0 and 1 in both sets, bind mode 1,
// pattern 0, set 0.
constexpr uint32_t kSwapMode = 1, kSwapPattern = 0, kSwapSet = 0;

// A part's model record: draw flags, material word, alpha.
constexpr uint32_t kFlags = 0x24, kMaterial = 0x30, kAlpha = 0x4B;
constexpr uint32_t kMaterialCall = 0x40000000, kListSetKind = 21, kOpaque = 255;

constexpr tpl::Module kModule{ss::scene_actor01_process_word,
                              ss::scene_actor01_objects_word,
                              ss::scene_actor01_a_word,
                              ss::scene_actor01_b_word,
                              ss::scene_actor01_result_word,
                              ss::scene_actor01_position_vec,
                              ss::scene_actor01_tag,
                              ss::scene_actor01_main_handler,
                              tpl::SetParts::First18,
                              0,
                              {ss::scene_actor01_point_a_vec, 15},
                              {ss::scene_actor01_point_b_vec, 18}};

// The timed schedules of the two image sets: modes 0 and 1 bind the set's
// rest and mode-1 entries of id 40, mode 2 binds nothing, and switching the
// schedule off binds the rest entry of the set the option word chooses.
constexpr scene_actor_schedule::Schedule schedule_of_set(uint32_t rest, uint32_t mode1) {
    return {ss::scene_actor01_process_word,
            ss::scene_actor01_timed_word,
            ss::scene_actor01_timed_start,
            ss::scene_actor01_timed_index,
            ss::scene_actor01_timed_table,
            kScheduleEntries,
            ss::scene_actor01_time_unit,
            {{sym::model_bind_word40, kImageTable, rest}, {sym::model_bind_word40, kImageTable, mode1}, {}},
            {sym::model_bind_word40, kImageTable, rest}};
}
constexpr scene_actor_schedule::Schedule kSchedulePlain = schedule_of_set(kRestPlain, kMode1Plain);
constexpr scene_actor_schedule::Schedule kScheduleOther = schedule_of_set(kRestOther, kMode1Other);

const scene_actor_schedule::Schedule& schedule(const Guest& g) {
    return g.u32(ss::scene_actor01_option_word) != 0 ? kScheduleOther : kSchedulePlain;
}

}  // namespace scene_actor_01_detail

void scene_actor01_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_01_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor01_process_word, process);
    for (const uint32_t word :
         {ss::scene_actor01_a_word, ss::scene_actor01_b_word, ss::scene_actor01_start_busy,
          ss::scene_actor01_timed_word, ss::scene_actor01_option_word, ss::scene_actor01_attach_word}) {
        g.w32(word, 0);
    }
    g.w32(ss::scene_actor01_result_word, 1);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, kImageTable).a(2, 0).a(3, kImageTable);
    c.stack(4, 1).stack(5, kImageTable).stack(6, 0).stack(7, kImageTable).stack(8, 1);
    c.stack(9, kSwapMode).stack(10, kSwapPattern).stack(11, kSwapSet);
    g.w32(ss::scene_actor01_image_swap, c.call(ss::scene_image_swap_register).v0());
    tpl::start_kind(rdram, ctx, process, kKind, ss::scene_actor01_wait_handler);
}

void scene_actor01_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_01_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor01_wait_handler, kImageTable,
                        ss::scene_actor01_main_handler);
}

// a0 process, a1 object list: the common core, then the fade, the schedule
// and the attach copy, each while its word is set.
void scene_actor01_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_01_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, kModule, process, g.a1())) return;
    if (g.u32(ss::scene_actor01_start_busy) != 0) call(rdram, ctx, ss::scene_actor01_fade_step, process);
    if (g.u32(ss::scene_actor01_timed_word) != 0) call(rdram, ctx, ss::scene_actor01_timed_step, process);
    if (g.u32(ss::scene_actor01_attach_word) != 0) {
        call(rdram, ctx, sym::process_list_objects, process);
        scene_actor_steps::give_part_entry(rdram, ctx, kAttachPart, kAttachTable, 0);
    }
}

void scene_actor01_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_01_detail::kModule);
}

void scene_actor01_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_01_detail::kModule);
}

void scene_actor01_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor01_position_vec);
}

void scene_actor01_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_01_detail::kModule);
}

// a0 on/off, a1 timer key, a2 duration, a3 start alpha, sp+16 end alpha,
// sp+20 the render-mode selector.
void scene_actor01_start(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    scene_actor_template::start_fade(rdram, ctx, ss::scene_actor01_process_word, ss::scene_actor01_start_busy, false);
}

void scene_actor01_is_idle(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word_clear(rdram, ctx, sym::scene_script::scene_actor01_start_busy);
}

void scene_actor01_get_process(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word(rdram, ctx, sym::scene_script::scene_actor01_process_word);
}

void scene_actor01_get_objects(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word(rdram, ctx, sym::scene_script::scene_actor01_objects_word);
}

void scene_actor01_point_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor01_point_a_vec);
}

void scene_actor01_point_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor01_point_b_vec);
}

void scene_actor01_set_option(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor01_option_word);
}

// a0 non-zero starts the schedule from entry 0; a0 = 0 stops it and puts the
// rest image of the option's set back at once.
void scene_actor01_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_01_detail;
    scene_actor_schedule::set_timed(rdram, ctx, schedule(Guest(rdram, ctx)));
}

void scene_actor01_set_attach(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor01_attach_word);
}

// a0 the render-mode selector: every listed part from 1 on whose part-table
// word is not negative gets the opaque material list of its kind and alpha
// 255.
void scene_actor01_set_opaque(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_01_detail;
    const Guest g(rdram, ctx);
    const bool selected = g.a0() != 0;
    const uint32_t process = g.u32(ss::scene_actor01_process_word);
    call(rdram, ctx, sym::process_list_objects, process);
    scene_actor_steps::for_each_drawn_part(g, process, [&](uint32_t model) {
        uint32_t list;
        if ((g.u32(model + kFlags) & 0xFF) == kListSetKind)
            list = selected ? ss::actor_fade_materials_21_a : ss::actor_fade_materials_21;
        else
            list = selected ? ss::actor_fade_materials_a : ss::actor_fade_materials;
        g.w32(model + kMaterial, kMaterialCall | list);
        g.w8(model + kAlpha, kOpaque);
    });
}

void scene_actor01_fade_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_01_detail;
    scene_actor_steps::fade_step(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor01_start_busy);
}

void scene_actor01_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_01_detail;
    scene_actor_schedule::timed_step(rdram, ctx, schedule(Guest(rdram, ctx)));
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor01_init, 0xD0),
    QV_FN(scene_actor01_wait_handler, 0x5C),
    QV_FN(scene_actor01_main_handler, 0x2C8),
    QV_FN(scene_actor01_is_busy, 0x10),
    QV_FN(scene_actor01_result, 0x40),
    QV_FN(scene_actor01_position, 0xC),
    QV_FN(scene_actor01_tag_is, 0x38),
    QV_FN(scene_actor01_start, 0x7C),
    QV_FN(scene_actor01_is_idle, 0x10),
    QV_FN(scene_actor01_get_process, 0xC),
    QV_FN(scene_actor01_get_objects, 0xC),
    QV_FN(scene_actor01_point_a, 0xC),
    QV_FN(scene_actor01_point_b, 0xC),
    QV_FN(scene_actor01_set_option, 0xC),
    QV_FN(scene_actor01_set_timed, 0xB8),
    QV_FN(scene_actor01_set_attach, 0xC),
    QV_FN(scene_actor01_set_opaque, 0x114),
    QV_FN(scene_actor01_fade_step, 0x30),
    QV_FN(scene_actor01_timed_step, 0x188))
// clang-format on

}  // namespace game::scene_script
