// Scene actor module 02: the character of actor kind 45. Besides the common
// core it can carry an extra display object under part 2 (its visibility,
// alpha and set-up list follow the module's words), rebinds its image from
// model-table id 45 on a timed schedule, can keep the first entry of
// model-table id 56 on part 9, and fades its parts.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_schedule.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_02_detail {

namespace tpl = scene_actor_template;
namespace ss = sym::scene_script;

constexpr uint32_t kKind = 45, kImageTable = 45, kAttachTable = 56, kAttachPart = 9;
constexpr uint32_t kExtraTable = 1129, kExtraPart = 2;

// process_record: first display object. display_object: visibility byte,
// model record.
constexpr uint32_t kFirstObject = 0x24, kVisible = 0x22, kObjectModel = 0x2C;
// The extra object's model record.
constexpr uint32_t kFirstResource = 0x00, kPosition = 0x04, kRotation = 0x10, kAngle = 0x14, kScale = 0x18;
constexpr uint32_t kKindWord = 0x24, kEntryWord = 0x28, kSecondResource = 0x2C, kMaterial = 0x30;
constexpr uint32_t kColour = 0x48, kAlpha = 0x4B;
constexpr uint32_t kExtraAngle = 0x800, kExtraKindBits = 0x40300, kMaterialCall = 0x40000000;
constexpr float kExtraScale = 100.0f;

constexpr tpl::Module kModule{ss::scene_actor02_process_word, 0,
                              ss::scene_actor02_a_word,       ss::scene_actor02_b_word,
                              ss::scene_actor02_result_word,  ss::scene_actor02_position_vec,
                              ss::scene_actor02_tag,          ss::scene_actor02_main_handler};

// The timed table's entries.
constexpr uint32_t kScheduleEntries = 15;
constexpr scene_actor_schedule::Schedule kSchedule = scene_actor_schedule::consecutive_modes(
    ss::scene_actor02_process_word, ss::scene_actor02_timed_word, ss::scene_actor02_timed_start,
    ss::scene_actor02_timed_index, ss::scene_actor02_timed_table, kScheduleEntries, ss::scene_actor02_time_unit,
    sym::model_bind_word40, kImageTable, 0);

// The set-up list of the extra object as the extra-variant word chooses it.
uint32_t extra_material(const Guest& g) {
    const uint32_t list = g.u32(ss::scene_actor02_extra_variant) != 0 ? ss::scene_actor02_extra_material_list_b
                                                                      : ss::fx_three_part_material_list;
    return kMaterialCall | list;
}

// The extra object's model record at creation: model-table id 1129's first
// entry and resource ids, at the origin, unturned, at scale 100.
void give_extra_model(const Guest& g, uint32_t model) {
    const uint32_t record = g.u32(sym::model_table + 4 * (kExtraTable - 1));
    const uint32_t header = g.u32(record), entries = g.u32(record + 4);
    g.w16(model + kFirstResource, g.u16(header));
    for (uint32_t i = 0; i < 3; i++) g.wf32(model + kPosition + 4 * i, 0.0f);
    g.w16(model + kRotation, 0);
    g.w16(model + kRotation + 2, 0);
    g.w16(model + kAngle, kExtraAngle);
    for (uint32_t i = 0; i < 3; i++) g.wf32(model + kScale + 4 * i, kExtraScale);
    g.w32(model + kKindWord, kExtraKindBits);
    g.w32(model + kEntryWord, g.u32(entries));
    g.w16(model + kSecondResource, g.u16(header + 2));
    g.w32(model + kMaterial, kMaterialCall | ss::fx_three_part_material_list);
    g.w8(model + kColour, 0);
    for (uint32_t i = 1; i < 8; i++) g.w8(model + kColour + i, 255);
}

}  // namespace scene_actor_02_detail

void scene_actor02_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_02_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor02_process_word, process);
    for (const uint32_t word : {ss::scene_actor02_a_word, ss::scene_actor02_b_word, ss::scene_actor02_timed_word,
                                ss::scene_actor02_attach_word, ss::scene_actor02_start_busy}) {
        g.w32(word, 0);
    }
    g.w32(ss::scene_actor02_result_word, 1);
    tpl::start_kind(rdram, ctx, process, kKind, ss::scene_actor02_wait_handler);
}

void scene_actor02_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_02_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor02_wait_handler, kImageTable,
                        ss::scene_actor02_extra_handler);
}

// a0 process, a1 object list: makes the extra object under part 2 when option
// word a is set (else clears option word b), then goes to the main handler.
void scene_actor02_extra_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_02_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (g.u32(process + kFirstObject) == 0) {
        call(rdram, ctx, sym::process_goto, process, ss::scene_actor02_extra_handler);
        return;
    }
    if (g.u32(ss::scene_actor02_option_a) == 0) {
        g.w32(ss::scene_actor02_extra_object, 0);
        g.w32(ss::scene_actor02_option_b, 0);
    } else {
        const uint32_t parent = g.u32(objects + 4 * kExtraPart);
        const uint32_t object =
            call(rdram, ctx, sym::object_create_under, process, parent, ss::scene_actor02_extra_descriptor);
        g.w32(ss::scene_actor02_extra_object, object);
        // No display object was free: the module goes on without its extra
        // object.
        if (object != 0) give_extra_model(g, g.u32(object + kObjectModel));
        g.w8(ss::scene_actor02_extra_alpha, 255);
        if (object != 0) g.w8(object + kVisible, g.u32(ss::scene_actor02_option_b) & 0xFF);
        g.w32(ss::scene_actor02_extra_variant, 0);
    }
    call(rdram, ctx, sym::process_goto, process, ss::scene_actor02_main_handler);
}

// a0 process, a1 object list: the common core, then the schedule, the attach
// copy, the fade and the extra object's refresh, each while its word is set.
void scene_actor02_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_02_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), objects = g.a1();
    if (!tpl::main_step(rdram, ctx, kModule, process, objects)) return;
    if (g.u32(ss::scene_actor02_timed_word) != 0) call(rdram, ctx, ss::scene_actor02_timed_step, process);
    if (g.u32(ss::scene_actor02_attach_word) != 0) {
        const uint32_t model = g.u32(g.u32(objects + 4 * kAttachPart) + kObjectModel);
        const uint32_t record = g.u32(sym::model_table + 4 * (kAttachTable - 1));
        const uint32_t header = g.u32(record);
        g.w32(model + kEntryWord, g.u32(g.u32(record + 4)));
        g.w16(model + kFirstResource, g.u16(header));
        g.w16(model + kSecondResource, g.u16(header + 2));
    }
    if (g.u32(ss::scene_actor02_start_busy) != 0) call(rdram, ctx, ss::scene_actor02_fade_step, process);
    if (g.u32(ss::scene_actor02_option_a) != 0) {
        // Option word a set after the extra handler made no object: there is
        // nothing to refresh.
        if (const uint32_t object = g.u32(ss::scene_actor02_extra_object); object != 0) {
            const uint32_t model = g.u32(object + kObjectModel);
            g.w8(object + kVisible, g.u32(ss::scene_actor02_option_b) & 0xFF);
            g.w8(model + kAlpha, g.u8(ss::scene_actor02_extra_alpha));
            g.w32(model + kMaterial, extra_material(g));
        }
    }
}

// a0 non-zero starts the schedule from entry 0; a0 = 0 stops it and binds
// entry 0 at once.
void scene_actor02_set_timed(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_02_detail;
    scene_actor_schedule::set_timed(rdram, ctx, kSchedule);
}

void scene_actor02_set_option_a(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor02_option_a);
}

void scene_actor02_set_option_b(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor02_option_b);
}

void scene_actor02_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_02_detail::kModule);
}

void scene_actor02_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_02_detail::kModule);
}

void scene_actor02_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor02_position_vec);
}

void scene_actor02_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_02_detail::kModule);
}

void scene_actor02_set_attach(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor02_attach_word);
}

// a0 on/off, a1 timer key, a2 duration, a3 start alpha, sp+16 end alpha,
// sp+20 and sp+24 the two render-mode selectors.
void scene_actor02_start(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    scene_actor_template::start_fade(rdram, ctx, ss::scene_actor02_process_word, ss::scene_actor02_start_busy, true);
}

void scene_actor02_is_idle(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word_clear(rdram, ctx, sym::scene_script::scene_actor02_start_busy);
}

void scene_actor02_set_extra_variant(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor02_extra_variant);
}

void scene_actor02_set_extra_alpha(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    g.w8(sym::scene_script::scene_actor02_extra_alpha, g.a0() & 0xFF);
}

void scene_actor02_timed_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_02_detail;
    scene_actor_schedule::timed_step(rdram, ctx, kSchedule);
}

void scene_actor02_fade_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_02_detail;
    scene_actor_steps::fade_step(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor02_start_busy);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor02_init, 0x74),
    QV_FN(scene_actor02_wait_handler, 0x5C),
    QV_FN(scene_actor02_extra_handler, 0x220),
    QV_FN(scene_actor02_main_handler, 0x30C),
    QV_FN(scene_actor02_set_timed, 0x60),
    QV_FN(scene_actor02_set_option_a, 0xC),
    QV_FN(scene_actor02_set_option_b, 0xC),
    QV_FN(scene_actor02_is_busy, 0x10),
    QV_FN(scene_actor02_result, 0x40),
    QV_FN(scene_actor02_position, 0xC),
    QV_FN(scene_actor02_tag_is, 0x38),
    QV_FN(scene_actor02_set_attach, 0xC),
    QV_FN(scene_actor02_start, 0x80),
    QV_FN(scene_actor02_is_idle, 0x10),
    QV_FN(scene_actor02_set_extra_variant, 0xC),
    QV_FN(scene_actor02_set_extra_alpha, 0x10),
    QV_FN(scene_actor02_timed_step, 0x160),
    QV_FN(scene_actor02_fade_step, 0x30))
// clang-format on

}  // namespace game::scene_script
