// Scene actor module 15: a scripted character whose actor kind is chosen by
// its option word. Besides the shared core it fades its parts, bobs the whole
// actor up and down, and can be frozen for the rest of the scene by its
// converge sequence (scene_actor_15_converge.cpp).
#include "game/kit.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_15_detail {

namespace tpl = scene_actor_template;
namespace ss = sym::scene_script;

constexpr tpl::Module kModule{ss::scene_actor15_process,     0,
                              ss::scene_actor15_a_word,      ss::scene_actor15_b_word,
                              ss::scene_actor15_result_word, ss::scene_actor15_position_vec,
                              ss::scene_actor15_tag,         ss::scene_actor15_main_handler};

// The two actor kinds: option word 0 and option word non-zero.
constexpr uint32_t kKindDefault = 328, kKindOption = 47;
// process_record: first display object; display object: model record; model
// record: its y position.
constexpr uint32_t kFirstObject = 0x24, kObjectModel = 0x2C, kModelY = 0x08;

uint32_t first_model(const Guest& g, uint32_t process) { return g.u32(g.u32(process + kFirstObject) + kObjectModel); }

}  // namespace scene_actor_15_detail

void scene_actor15_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor15_process, process);
    g.w32(ss::scene_actor15_a_word, 0);
    g.w32(ss::scene_actor15_b_word, 0);
    g.w32(ss::scene_actor15_result_word, 1);
    g.w32(ss::scene_actor15_start_busy, 0);
    g.w32(ss::scene_actor15_freeze, 0);
    g.w32(ss::scene_actor15_bob_word, 0);
    const uint32_t kind = g.u32(ss::scene_actor15_option) != 0 ? kKindOption : kKindDefault;
    tpl::start_kind(rdram, ctx, process, kind, ss::scene_actor15_wait_handler);
}

void scene_actor15_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_detail;
    const Guest g(rdram, ctx);
    tpl::wait_for_model(rdram, ctx, g.a0(), ss::scene_actor15_wait_handler, 0, ss::scene_actor15_main_handler);
}

void scene_actor15_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_detail;
    const Guest g(rdram, ctx);
    if (g.u32(ss::scene_actor15_freeze) != 0) return;
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, kModule, process, g.a1())) return;
    if (g.u32(ss::scene_actor15_start_busy) != 0) call(rdram, ctx, ss::scene_actor15_fade_step, process);
    if (g.u32(ss::scene_actor15_bob_word) != 0) call(rdram, ctx, ss::scene_actor15_bob_step, process);
}

void scene_actor15_is_busy(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::is_busy(rdram, ctx, scene_actor_15_detail::kModule);
}

void scene_actor15_result(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::result(rdram, ctx, scene_actor_15_detail::kModule);
}

void scene_actor15_position(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_address(rdram, ctx, sym::scene_script::scene_actor15_position_vec);
}

void scene_actor15_set_option(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::store_a0(rdram, ctx, sym::scene_script::scene_actor15_option);
}

void scene_actor15_start(uint8_t* rdram, MipsContext* ctx) {
    namespace ss = sym::scene_script;
    scene_actor_template::start_fade(rdram, ctx, ss::scene_actor15_process, ss::scene_actor15_start_busy, true);
}

void scene_actor15_is_idle(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::answer_word_clear(rdram, ctx, sym::scene_script::scene_actor15_start_busy);
}

void scene_actor15_tag_is(uint8_t* rdram, MipsContext* ctx) {
    scene_actor_template::tag_is(rdram, ctx, scene_actor_15_detail::kModule);
}

// a0 non-zero starts the bob (from the first part's current height) and keeps
// a0 as the bob word; a0 = 0 stops it where it is.
void scene_actor15_run_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_detail;
    const Guest g(rdram, ctx);
    const uint32_t on = g.a0();
    if (on != 0) call(rdram, ctx, ss::scene_actor15_bob_start, g.u32(ss::scene_actor15_process), on);
    g.w32(ss::scene_actor15_bob_word, on);
}

void scene_actor15_fade_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_detail;
    const Guest g(rdram, ctx);
    const uint32_t done = call(rdram, ctx, ss::scene_actor_fade_step, g.a0());
    g.w32(ss::scene_actor15_start_busy, done == 0 ? 1 : 0);
}

void scene_actor15_bob_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::process_list_objects, process);
    g.wf32(ss::scene_actor15_bob_base, g.f32(first_model(g, process) + kModelY));
    g.wf32(ss::scene_actor15_bob_offset, 0.0f);
    g.wf32(ss::scene_actor15_bob_velocity, g.f32(ss::scene_actor15_bob_start_velocity));
    g.wf32(ss::scene_actor15_bob_decrement, g.f32(ss::scene_actor15_bob_start_decrement));
}

// One frame of the bob: the offset moves by the velocity, which falls by the
// decrement; when the offset changes sign the pair of the new side takes over.
void scene_actor15_bob_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_15_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const float old = g.f32(ss::scene_actor15_bob_offset);
    const float v = g.f32(ss::scene_actor15_bob_velocity);
    const float offset = old + v;
    g.wf32(ss::scene_actor15_bob_offset, offset);
    g.wf32(ss::scene_actor15_bob_velocity, v - g.f32(ss::scene_actor15_bob_decrement));
    if (old * offset < 0.0f) {
        const bool below = offset < 0.0f;
        g.wf32(ss::scene_actor15_bob_velocity,
               g.f32(below ? ss::scene_actor15_bob_down_velocity : ss::scene_actor15_bob_up_velocity));
        g.wf32(ss::scene_actor15_bob_decrement,
               g.f32(below ? ss::scene_actor15_bob_down_decrement : ss::scene_actor15_bob_up_decrement));
    }
    call(rdram, ctx, sym::process_list_objects, process);
    g.wf32(first_model(g, process) + kModelY, g.f32(ss::scene_actor15_bob_base) + offset);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor15_init, 0xA4),
    QV_FN(scene_actor15_wait_handler, 0x48),
    QV_FN(scene_actor15_main_handler, 0x234),
    QV_FN(scene_actor15_is_busy, 0x10),
    QV_FN(scene_actor15_result, 0x40),
    QV_FN(scene_actor15_position, 0xC),
    QV_FN(scene_actor15_set_option, 0xC),
    QV_FN(scene_actor15_start, 0x80),
    QV_FN(scene_actor15_is_idle, 0x10),
    QV_FN(scene_actor15_tag_is, 0x38),
    QV_FN(scene_actor15_run_step, 0x38),
    QV_FN(scene_actor15_fade_step, 0x30),
    QV_FN(scene_actor15_bob_start, 0x60),
    QV_FN(scene_actor15_bob_step, 0xE0))
// clang-format on

}  // namespace game::scene_script
