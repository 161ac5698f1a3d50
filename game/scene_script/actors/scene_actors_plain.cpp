// The plain scene actor modules: 12, 13 and 14 (three independent copies of
// one kind-47 actor, so a scene can run up to three side by side) and 08
// (kind 42, whose wait handler binds image (40, 0) before going on). Each has
// only the common words, handlers and answers: a motion set at once from its
// A-word, a blend from its B-word, the plain step's result, tag and position.
// They keep no process word: their handlers use the process they are given.
#include "game/kit.h"
#include "scene_script/actors/scene_actor_template.h"
#include "sym/scene_script.h"

namespace game::scene_script {

namespace scene_actors_plain_detail {

namespace ss = sym::scene_script;
namespace tpl = scene_actor_template;

constexpr uint32_t kKind08 = 42, kKind12to14 = 47;
constexpr uint32_t kImageTable08 = 40;

constexpr tpl::Module kModule08{0,
                                0,
                                ss::scene_actor08_a_word,
                                ss::scene_actor08_b_word,
                                ss::scene_actor08_result_word,
                                ss::scene_actor08_position_vec,
                                ss::scene_actor08_tag,
                                ss::scene_actor08_main_handler};
constexpr tpl::Module kModule12{0,
                                0,
                                ss::scene_actor12_a_word,
                                ss::scene_actor12_b_word,
                                ss::scene_actor12_result_word,
                                ss::scene_actor12_position_vec,
                                ss::scene_actor12_tag,
                                ss::scene_actor12_main_handler};
constexpr tpl::Module kModule13{0,
                                0,
                                ss::scene_actor13_a_word,
                                ss::scene_actor13_b_word,
                                ss::scene_actor13_result_word,
                                ss::scene_actor13_position_vec,
                                ss::scene_actor13_tag,
                                ss::scene_actor13_main_handler};
constexpr tpl::Module kModule14{0,
                                0,
                                ss::scene_actor14_a_word,
                                ss::scene_actor14_b_word,
                                ss::scene_actor14_result_word,
                                ss::scene_actor14_position_vec,
                                ss::scene_actor14_tag,
                                ss::scene_actor14_main_handler};

// Init: no request pending, result 1, then the kind actor builds the model.
void init(uint8_t* rdram, MipsContext* ctx, const tpl::Module& m, uint32_t kind, uint32_t wait_handler) {
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(m.a_word, 0);
    g.w32(m.b_word, 0);
    g.w32(m.result_word, 1);
    tpl::start_kind(rdram, ctx, process, kind, wait_handler);
}

void main_handler(uint8_t* rdram, MipsContext* ctx, const tpl::Module& m) {
    const Guest g(rdram, ctx);
    tpl::main_step(rdram, ctx, m, g.a0(), g.a1());
}

}  // namespace scene_actors_plain_detail

// Module 08.
void scene_actor08_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    init(rdram, ctx, kModule08, kKind08, ss::scene_actor08_wait_handler);
}
void scene_actor08_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor08_wait_handler, kImageTable08,
                        ss::scene_actor08_main_handler);
}
void scene_actor08_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    main_handler(rdram, ctx, kModule08);
}
void scene_actor08_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::is_busy(rdram, ctx, kModule08);
}
void scene_actor08_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::result(rdram, ctx, kModule08);
}
void scene_actor08_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor08_position_vec);
}
void scene_actor08_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::tag_is(rdram, ctx, kModule08);
}

// Module 12 (13 and 14 below are the same actor on their own words).
void scene_actor12_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    init(rdram, ctx, kModule12, kKind12to14, ss::scene_actor12_wait_handler);
}
void scene_actor12_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor12_wait_handler, 0,
                        ss::scene_actor12_main_handler);
}
void scene_actor12_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    main_handler(rdram, ctx, kModule12);
}
void scene_actor12_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::is_busy(rdram, ctx, kModule12);
}
void scene_actor12_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::result(rdram, ctx, kModule12);
}
void scene_actor12_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor12_position_vec);
}
void scene_actor12_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::tag_is(rdram, ctx, kModule12);
}

// Module 13.
void scene_actor13_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    init(rdram, ctx, kModule13, kKind12to14, ss::scene_actor13_wait_handler);
}
void scene_actor13_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor13_wait_handler, 0,
                        ss::scene_actor13_main_handler);
}
void scene_actor13_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    main_handler(rdram, ctx, kModule13);
}
void scene_actor13_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::is_busy(rdram, ctx, kModule13);
}
void scene_actor13_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::result(rdram, ctx, kModule13);
}
void scene_actor13_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor13_position_vec);
}
void scene_actor13_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::tag_is(rdram, ctx, kModule13);
}

// Module 14.
void scene_actor14_init(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    init(rdram, ctx, kModule14, kKind12to14, ss::scene_actor14_wait_handler);
}
void scene_actor14_wait_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::wait_for_model(rdram, ctx, Guest(rdram, ctx).a0(), ss::scene_actor14_wait_handler, 0,
                        ss::scene_actor14_main_handler);
}
void scene_actor14_main_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    main_handler(rdram, ctx, kModule14);
}
void scene_actor14_is_busy(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::is_busy(rdram, ctx, kModule14);
}
void scene_actor14_result(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::result(rdram, ctx, kModule14);
}
void scene_actor14_position(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::answer_address(rdram, ctx, ss::scene_actor14_position_vec);
}
void scene_actor14_tag_is(uint8_t* rdram, MipsContext* ctx) {
    using namespace scene_actors_plain_detail;
    tpl::tag_is(rdram, ctx, kModule14);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_25,
    QV_FN(scene_actor08_init, 0x54),
    QV_FN(scene_actor08_wait_handler, 0x5C),
    QV_FN(scene_actor08_main_handler, 0x1F4),
    QV_FN(scene_actor08_is_busy, 0x10),
    QV_FN(scene_actor08_result, 0x40),
    QV_FN(scene_actor08_position, 0xC),
    QV_FN(scene_actor08_tag_is, 0x40),
    QV_FN(scene_actor12_init, 0x54),
    QV_FN(scene_actor12_wait_handler, 0x48),
    QV_FN(scene_actor12_main_handler, 0x1F4),
    QV_FN(scene_actor12_is_busy, 0x10),
    QV_FN(scene_actor12_result, 0x40),
    QV_FN(scene_actor12_position, 0xC),
    QV_FN(scene_actor12_tag_is, 0x44),
    QV_FN(scene_actor13_init, 0x54),
    QV_FN(scene_actor13_wait_handler, 0x48),
    QV_FN(scene_actor13_main_handler, 0x1F4),
    QV_FN(scene_actor13_is_busy, 0x10),
    QV_FN(scene_actor13_result, 0x40),
    QV_FN(scene_actor13_position, 0xC),
    QV_FN(scene_actor13_tag_is, 0x44),
    QV_FN(scene_actor14_init, 0x54),
    QV_FN(scene_actor14_wait_handler, 0x48),
    QV_FN(scene_actor14_main_handler, 0x1F4),
    QV_FN(scene_actor14_is_busy, 0x10),
    QV_FN(scene_actor14_result, 0x40),
    QV_FN(scene_actor14_position, 0xC),
    QV_FN(scene_actor14_tag_is, 0x44))
// clang-format on

}  // namespace game::scene_script
