// Scene actor module 09: a kind-43 actor on the common core, with a state
// word that runs the main segment's visual sequence on the actor every frame
// until the sequence reports its end (the scene engine's skip test reads the
// same word), and a fade of the actor's parts started by its start member.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_steps.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actor_09_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;

constexpr uint32_t kKind = 43, kImageTable = 40;
// The visual sequence's arguments and its phase word (0 = not started), which
// the sequence itself never resets.
constexpr uint32_t kSequenceBound = 255, kSequenceFrames = 110;
constexpr uint32_t kSequencePhase = sym::game_state + 0xB9A;

constexpr tpl::Module kModule{ss::scene_actor09_process,     0,
                              ss::scene_actor09_a_word,      ss::scene_actor09_b_word,
                              ss::scene_actor09_result_word, ss::scene_actor09_position_vec,
                              ss::scene_actor09_tag,         ss::scene_actor09_main_handler};

}  // namespace scene_actor_09_detail

void scene_actor09_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(ss::scene_actor09_process, process);
    g.w32(ss::scene_actor09_a_word, 0);
    g.w32(ss::scene_actor09_b_word, 0);
    g.w32(ss::scene_actor09_result_word, 1);
    g.w32(ss::scene_actor09_state_word, 0);
    g.w32(ss::scene_actor09_start_busy, 0);
    tpl::start_kind(rdram, ctx, process, kKind, ss::scene_actor09_wait_handler);
    g.w16(kSequencePhase, 0);
}

void scene_actor09_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor09_wait_handler, kImageTable,
                        ss::scene_actor09_main_handler);
}

// The common core, then the visual sequence while the state word is set (the
// word clears in the frame the sequence ends), then the fade step while the
// start member's fade runs. A held frame does none of them.
void scene_actor09_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (!tpl::main_step(rdram, ctx, kModule, process, g.a1())) return;
    if (g.u32(ss::scene_actor09_state_word) != 0 &&
        call(rdram, ctx, sym::func_80129554_1021D24, process, kSequenceBound, kSequenceFrames) != 0)
        g.w32(ss::scene_actor09_state_word, 0);
    if (g.u32(ss::scene_actor09_start_busy) != 0) call(rdram, ctx, ss::scene_actor09_fade_step, process);
}

void scene_actor09_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::is_busy(rdram, ctx, kModule);
}

void scene_actor09_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::result(rdram, ctx, kModule);
}

void scene_actor09_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor09_position_vec);
}

void scene_actor09_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::tag_is(rdram, ctx, kModule);
}

void scene_actor09_set_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::store_a0(rdram, ctx, ss::scene_actor09_state_word);
}

void scene_actor09_get_state(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::answer_word(rdram, ctx, ss::scene_actor09_state_word);
}

// a0 non-zero fades the actor's parts: a1 timer key, a2 duration in seconds
// (float bits), a3 start alpha and sp+16 end alpha (low bytes), sp+20 the first
// render-mode selector; the fade also clears the alpha of display object 2.
// a0 = 0 only stops stepping a running fade.
void scene_actor09_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::start_fade(rdram, ctx, ss::scene_actor09_process, ss::scene_actor09_start_busy, false, true);
}

void scene_actor09_is_idle(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    tpl::answer_word_clear(rdram, ctx, ss::scene_actor09_start_busy);
}

// a0 process: one step of the parts fade; the start-busy word drops to 0 when
// the fade reports its end.
void scene_actor09_fade_step(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actor_09_detail;
    scene_actor_steps::fade_step(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor09_start_busy);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor09_init, 0x70),
    QV_FN(scene_actor09_wait_handler, 0x5C),
    QV_FN(scene_actor09_main_handler, 0x238),
    QV_FN(scene_actor09_is_busy, 0x10),
    QV_FN(scene_actor09_result, 0x40),
    QV_FN(scene_actor09_position, 0xC),
    QV_FN(scene_actor09_tag_is, 0x38),
    QV_FN(scene_actor09_set_state, 0xC),
    QV_FN(scene_actor09_get_state, 0xC),
    QV_FN(scene_actor09_start, 0x80),
    QV_FN(scene_actor09_is_idle, 0x10),
    QV_FN(scene_actor09_fade_step, 0x30))
// clang-format on

}  // namespace game::scene_script
