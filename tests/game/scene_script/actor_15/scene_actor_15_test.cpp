// Scene actor module 15: the kind chosen by the option word, the freeze word,
// the hold gate, the fade and the bob; and the converge sequence with the
// table arctangent and the matrix decomposition.
#include <gtest/gtest.h>

#include <cmath>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/scene_script.h"
#include "testkit/guest.h"

namespace game::scene_script {
void scene_actor15_init(uint8_t*, MipsContext*);
void scene_actor15_main_handler(uint8_t*, MipsContext*);
void scene_actor15_is_busy(uint8_t*, MipsContext*);
void scene_actor15_result(uint8_t*, MipsContext*);
void scene_actor15_start(uint8_t*, MipsContext*);
void scene_actor15_is_idle(uint8_t*, MipsContext*);
void scene_actor15_run_step(uint8_t*, MipsContext*);
void scene_actor15_bob_start(uint8_t*, MipsContext*);
void scene_actor15_bob_step(uint8_t*, MipsContext*);
void scene_actor15_converge_setup(uint8_t*, MipsContext*);
void func_801D38B4_11DDED4(uint8_t*, MipsContext*);
void scene_actor15_matrix_decompose(uint8_t*, MipsContext*);
void scene_actor15_matrix_angles(uint8_t*, MipsContext*);
void scene_actor15_table_atan2(uint8_t*, MipsContext*);
}  // namespace game::scene_script

namespace {

namespace gs = game::scene_script;
namespace ss = sym::scene_script;

constexpr uint32_t kProcess = 0x80200000, kAnim = 0x80201000, kPartWords = 0x80201100;
constexpr uint32_t kObjects = 0x80202000, kObjectBase = 0x80203000, kModelBase = 0x80210000;
constexpr uint32_t kMatrixBase = 0x80220000, kMessage = 0x80205000;
constexpr uint32_t kObjectList = sym::process_object_list;

uint32_t object_of(uint32_t i) { return kObjectBase + 0x40 * i; }
uint32_t model_of(uint32_t i) { return kModelBase + 0x100 * i; }

class SceneActor15Test : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(ss::scene_actor15_process, kProcess);
        put32(kProcess + 0x24, object_of(0));
        put32(kProcess + 0x5C, kAnim);
        put32(kAnim + 0x04, kPartWords);
        for (uint32_t i = 0; i < 4; i++) {
            put32(kObjects + 4 * i, object_of(i));
            put32(kObjectList + 4 * i, object_of(i));
            put32(object_of(i) + 0x2C, model_of(i));
        }
        put16(kAnim + 0x0C, 4);
        put32(ss::scene_actor15_result_word, 1);
        held_ = &fake(ss::scene_actors_held).returns(0);
        goto_ = &fake(sym::process_goto);
        list_ = &fake(sym::process_list_objects);
        set18_ = &fake(sym::model_set_parts_vec3_18);
        animate_ex_ = &fake(sym::model_animate_ex).returns(0);
        animate_ = &fake(sym::model_animate).returns(1);
        fade_step_ = &fake(ss::scene_actor_fade_step).returns(0);
        fade_start_ = &fake(ss::scene_actor_fade_start).records_stack(4);
        // the bob's constants
        putf(ss::scene_actor15_bob_start_velocity, 2.0f);
        putf(ss::scene_actor15_bob_start_decrement, 1.0f);
        putf(ss::scene_actor15_bob_down_velocity, -0.5f);
        putf(ss::scene_actor15_bob_down_decrement, -0.25f);
        putf(ss::scene_actor15_bob_up_velocity, 0.75f);
        putf(ss::scene_actor15_bob_up_decrement, 0.125f);
    }
    void frame() {
        args({kProcess, kObjects});
        run(gs::scene_actor15_main_handler);
    }
    uint32_t answer(dirura::GuestFn* fn, std::initializer_list<uint32_t> a = {}) {
        args(a);
        run(fn);
        return v0();
    }
    testkit::Fake *held_, *goto_, *list_, *set18_, *animate_ex_, *animate_, *fade_step_, *fade_start_;
};

// The option word picks the kind at init: 0 gives 328, non-zero 47; the init
// clears its words but keeps the option and converge state words.
TEST_F(SceneActor15Test, InitPicksKindByOptionAndClearsItsWords) {
    struct Case {
        uint32_t option, kind;
    };
    for (const Case c : {Case{0, 328}, Case{1, 47}, Case{5, 47}}) {
        TearDown();
        SetUp();
        auto& start = fake(sym::actor_start_by_kind);
        put32(ss::scene_actor15_option, c.option);
        put32(ss::scene_actor15_converge_state, 3);
        for (uint32_t w : {ss::scene_actor15_a_word, ss::scene_actor15_b_word, ss::scene_actor15_start_busy,
                           ss::scene_actor15_freeze, ss::scene_actor15_bob_word})
            put32(w, 7);
        put32(ss::scene_actor15_result_word, 0);
        args({kProcess, kObjects});
        run(gs::scene_actor15_init);
        ASSERT_EQ(start.count(), 1u);
        EXPECT_EQ(start.call().a[0], kProcess);
        EXPECT_EQ(start.call().a[1], c.kind);
        EXPECT_EQ(start.call().a[3], 4u);
        EXPECT_EQ(get32(ss::scene_actor15_process), kProcess);
        EXPECT_EQ(get32(ss::scene_actor15_result_word), 1u);
        for (uint32_t w : {ss::scene_actor15_a_word, ss::scene_actor15_b_word, ss::scene_actor15_start_busy,
                           ss::scene_actor15_freeze, ss::scene_actor15_bob_word})
            EXPECT_EQ(get32(w), 0u);
        EXPECT_EQ(get32(ss::scene_actor15_option), c.option);
        EXPECT_EQ(get32(ss::scene_actor15_converge_state), 3u);
    }
}

// Held actors stay idle; once released the requests run and the fade step
// runs while the start-busy word is set.
TEST_F(SceneActor15Test, HeldUntilReleasedThenRequestsAndFadeRun) {
    held_->returns(1);
    put32(kMessage, 0x01900003);
    putf(kMessage + 8, 3.0f);
    put32(ss::scene_actor15_a_word, kMessage);
    put32(ss::scene_actor15_start_busy, 1);
    frame();
    EXPECT_EQ(get32(ss::scene_actor15_a_word), kMessage);
    EXPECT_EQ(get32(ss::scene_actor15_result_word), 1u);
    EXPECT_EQ(answer(gs::scene_actor15_result), 0u);
    EXPECT_EQ(fade_step_->count(), 0u);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], ss::scene_actor15_main_handler);

    held_->returns(0);
    frame();
    EXPECT_EQ(get32(ss::scene_actor15_a_word), 0u);
    EXPECT_EQ(set18_->count(), 1u);
    EXPECT_EQ(fade_step_->count(), 1u);
    EXPECT_EQ(get32(ss::scene_actor15_start_busy), 1u);  // fade step answered 0: still running
    fade_step_->returns(1);
    frame();
    EXPECT_EQ(get32(ss::scene_actor15_start_busy), 0u);
    EXPECT_EQ(answer(gs::scene_actor15_is_idle), 1u);
    EXPECT_EQ(answer(gs::scene_actor15_result), 1u);
}

// With the freeze word set nothing runs, not even the hold gate: a posted B
// request keeps the module busy for the rest of the scene.
TEST_F(SceneActor15Test, FrozenModuleDoesNothing) {
    put32(ss::scene_actor15_freeze, 1);
    put32(ss::scene_actor15_b_word, kMessage);
    put32(ss::scene_actor15_start_busy, 1);
    put32(ss::scene_actor15_bob_word, 1);
    const auto before = snapshot();
    for (int i = 0; i < 3; i++) frame();
    expect_only_changed(before, {});
    EXPECT_EQ(held_->count() + goto_->count() + animate_->count() + animate_ex_->count() + fade_step_->count(), 0u);
    EXPECT_EQ(answer(gs::scene_actor15_is_busy), 1u);
}

// The start member hands the fade its arguments with both selectors; a0 = 0
// only clears the start-busy word.
TEST_F(SceneActor15Test, StartFadesThePartsAndStopOnlyClears) {
    args({1, 4, 0x3F800000, 0x1FF, 0x100, 7, 9});
    run(gs::scene_actor15_start);
    ASSERT_EQ(fade_start_->count(), 1u);
    const auto& c = fade_start_->call();
    EXPECT_EQ(c.a[0], kProcess);
    EXPECT_EQ(c.a[1], 4u);
    EXPECT_EQ(c.a[2], 0x3F800000u);
    EXPECT_EQ(c.a[3], 0xFFu);
    EXPECT_EQ(c.stack[0], 0u);
    EXPECT_EQ(c.stack[1], 0u);
    EXPECT_EQ(c.stack[2], 7u);
    EXPECT_EQ(c.stack[3], 9u);
    EXPECT_EQ(get32(ss::scene_actor15_start_busy), 1u);
    EXPECT_EQ(answer(gs::scene_actor15_is_idle), 0u);
    args({0});
    run(gs::scene_actor15_start);
    EXPECT_EQ(fade_start_->count(), 1u);
    EXPECT_EQ(answer(gs::scene_actor15_is_idle), 1u);
}

// run_step: a non-zero a0 starts the bob from the part's height and is kept
// as the bob word; 0 only clears the word.
TEST_F(SceneActor15Test, RunStepStartsAndStopsTheBob) {
    putf(model_of(0) + 0x08, 10.0f);
    args({0});
    run(gs::scene_actor15_run_step);
    EXPECT_EQ(get32(ss::scene_actor15_bob_word), 0u);
    EXPECT_EQ(getf(ss::scene_actor15_bob_base), 0.0f);
    args({5});
    run(gs::scene_actor15_run_step);
    EXPECT_EQ(get32(ss::scene_actor15_bob_word), 5u);
    EXPECT_EQ(getf(ss::scene_actor15_bob_base), 10.0f);
    EXPECT_EQ(getf(ss::scene_actor15_bob_offset), 0.0f);
    EXPECT_EQ(getf(ss::scene_actor15_bob_velocity), 2.0f);
    EXPECT_EQ(getf(ss::scene_actor15_bob_decrement), 1.0f);
}

// The bob's frames: the offset moves by the falling velocity; a downward
// crossing takes the down pair, an upward one the up pair, and landing
// exactly on 0 swaps nothing. The first part's height follows.
TEST_F(SceneActor15Test, BobSwapsPairsOnlyWhenTheOffsetChangesSign) {
    struct Case {
        float offset, velocity, decrement;
        float new_offset, new_velocity, new_decrement;
    };
    const Case cases[] = {
        {0.0f, 2.0f, 1.0f, 2.0f, 1.0f, 1.0f},       // from exactly 0: no crossing
        {1.0f, -1.0f, 1.0f, 0.0f, -2.0f, 1.0f},     // lands on 0: no crossing
        {1.0f, -3.0f, 1.0f, -2.0f, -0.5f, -0.25f},  // crosses downwards
        {-1.0f, 3.0f, 1.0f, 2.0f, 0.75f, 0.125f},   // crosses upwards
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        putf(ss::scene_actor15_bob_base, 10.0f);
        putf(ss::scene_actor15_bob_offset, c.offset);
        putf(ss::scene_actor15_bob_velocity, c.velocity);
        putf(ss::scene_actor15_bob_decrement, c.decrement);
        args({kProcess});
        run(gs::scene_actor15_bob_step);
        EXPECT_EQ(getf(ss::scene_actor15_bob_offset), c.new_offset);
        EXPECT_EQ(getf(ss::scene_actor15_bob_velocity), c.new_velocity);
        EXPECT_EQ(getf(ss::scene_actor15_bob_decrement), c.new_decrement);
        EXPECT_EQ(getf(model_of(0) + 0x08), 10.0f + c.new_offset);
    }
}

// The bob runs after the animation step of the same frame.
TEST_F(SceneActor15Test, BobOverridesTheAnimatedHeight) {
    put32(ss::scene_actor15_bob_word, 1);
    putf(ss::scene_actor15_bob_base, 10.0f);
    putf(ss::scene_actor15_bob_velocity, 2.0f);
    animate_->does([](uint8_t* r, MipsContext* c) {
        dirura::mem_wf32(r, model_of(0) + 0x08, 99.0f);
        c->r2 = 1;
    });
    frame();
    EXPECT_EQ(getf(model_of(0) + 0x08), 12.0f);
}

// The table arctangent: axes, quadrants and a ratio past the table.
TEST_F(SceneActor15Test, TableArctangent) {
    for (uint32_t i = 0; i < 90; i++) putf(ss::scene_actor15_tangents + 4 * i, static_cast<float>(i) / 45.0f);
    putf(ss::scene_actor15_atan_y_negative, -1.5f);
    putf(ss::scene_actor15_atan_y_positive, 1.5f);
    putf(ss::scene_actor15_atan_x_negative, 3.0f);
    putf(ss::scene_actor15_atan_factor_q1, 1.0f);
    putf(ss::scene_actor15_atan_factor_q2, 2.0f);
    putf(ss::scene_actor15_atan_factor_q3, 3.0f);
    putf(ss::scene_actor15_atan_factor_q4, 4.0f);
    struct Case {
        float y, x, result;
    };
    const Case cases[] = {
        {-1.0f, 0.0f, -1.5f},
        {1.0f, 0.0f, 1.5f},
        {0.0f, 0.0f, 0.0f},
        {0.0f, -2.0f, 3.0f},
        {0.0f, 2.0f, 0.0f},
        {1.0f, 1.0f, 45.0f * 1.0f / 180.0f},  // first entry >= 1.0 is 45
        {1.0f, -1.0f, 135.0f * 2.0f / 180.0f},
        {-1.0f, -1.0f, 225.0f * 3.0f / 180.0f},
        {-1.0f, 1.0f, 315.0f * 4.0f / 180.0f},
        {100.0f, 1.0f, 89.0f * 1.0f / 180.0f},  // past the table: 89
    };
    for (const Case& c : cases) {
        ctx()->f12.fl = c.y;
        ctx()->f14.fl = c.x;
        run(gs::scene_actor15_table_atan2);
        EXPECT_EQ(ctx()->f0.fl, c.result) << c.y << " " << c.x;
    }
}

// The converge sequence on a model of four parts: part 2's per-part word is
// negative, part 3 has no matrix. Its 411 calls run the setup's black, the
// brighten, the bake, the travel and the scale.
TEST_F(SceneActor15Test, ConvergeRunsItsStatesInOrder) {
    put32(kPartWords + 8, 0xFFFFFFFF);
    put32(model_of(1) + 0x24, 0x12340015);  // kind 21
    put32(model_of(2) + 0x24, 0x00000003);
    put32(model_of(3) + 0x24, 0x00000004);
    for (uint32_t j = 0; j < 24; j++) put32(ss::scene_actor15_converge_parts + 4 * j, j < 3 ? j + 1 : 0);
    put32(object_of(1) + 0x1C, kMatrixBase);
    put32(object_of(2) + 0x1C, kMatrixBase + 0x40);
    putf(ss::scene_actor15_part_scale, 1.0f);
    putf(ss::scene_actor15_scale_base, 1.0f);
    putf(ss::scene_actor15_scale_change, -1.0f);
    auto& to_float = fake(sym::matrix_fixed_to_float).does([](uint8_t* r, MipsContext* c) {
        const uint32_t out = static_cast<uint32_t>(c->r4);
        const float base = static_cast<uint32_t>(c->r5) == kMatrixBase ? 10.0f : 20.0f;
        for (uint32_t e = 0; e < 16; e++) dirura::mem_wf32(r, out + 4 * e, 0.0f);
        for (uint32_t a = 0; a < 3; a++) dirura::mem_wf32(r, out + 4 * (12 + a), base + a);
    });
    auto& decompose = fake(ss::scene_actor15_matrix_decompose).does([](uint8_t* r, MipsContext* c) {
        const game::Guest g(r, c);
        g.w16(g.a3(), 0x100);
        g.w16(g.arg(4), 0x200);
        g.w16(g.arg(5), 0x300);
    });

    args({0, 0, 0x42BE0000});  // z = 95.0
    ctx()->f12.fl = 4.0f;
    ctx()->f14.fl = -2.0f;
    run(gs::scene_actor15_converge_setup);
    EXPECT_EQ(getf(ss::scene_actor15_converge_target + 8), 95.0f);
    EXPECT_EQ(get32(model_of(1) + 0x24), 0x12340115u);
    EXPECT_EQ(get32(model_of(1) + 0x30), 0x40000000u | ss::scene_assemble_list_kind21);
    EXPECT_EQ(get32(model_of(3) + 0x30), 0x40000000u | ss::scene_assemble_list);
    EXPECT_EQ(get32(model_of(1) + 0x48), 0x000000FFu);
    EXPECT_EQ(get32(model_of(2) + 0x24), 3u);  // negative per-part word: untouched
    EXPECT_EQ(get32(model_of(2) + 0x30), 0u);
    EXPECT_EQ(get32(model_of(0) + 0x30), 0u);  // part 0 is skipped

    auto step = [&] {
        args({});
        run(gs::func_801D38B4_11DDED4);
        return v0();
    };
    EXPECT_EQ(step(), 0u);  // state 0
    for (uint32_t i = 0; i < 121; i++) {
        EXPECT_EQ(step(), 0u);
        const uint8_t b = static_cast<uint8_t>(game::trunc_to_s32(255.0f * (static_cast<float>(i) / 120.0f)));
        EXPECT_EQ(get8(model_of(1) + 0x48), b);
    }
    EXPECT_EQ(get8(model_of(3) + 0x4A), 255u);
    EXPECT_EQ(get32(ss::scene_actor15_converge_state), 2u);
    EXPECT_EQ(step(), 0u);  // bake
    EXPECT_EQ(get32(ss::scene_actor15_freeze), 1u);
    EXPECT_EQ(to_float.count(), 2u);
    EXPECT_EQ(decompose.count(), 2u);
    EXPECT_EQ(get32(model_of(1) + 0x24), 0x0115u);
    EXPECT_EQ(getf(model_of(2) + 0x0C), 22.0f);
    EXPECT_EQ(getf(ss::scene_actor15_converge_starts + 12 + 4), 21.0f);
    EXPECT_EQ(get16(model_of(2) + 0x14), 0x300u);
    EXPECT_EQ(getf(model_of(3) + 0x04), 0.0f);  // no matrix: not baked
    for (uint32_t i = 0; i < 256; i++) EXPECT_EQ(step(), 0u);
    EXPECT_EQ(getf(model_of(1) + 0x04), 4.0f);
    EXPECT_EQ(getf(model_of(1) + 0x0C), 95.0f);
    EXPECT_EQ(getf(model_of(2) + 0x08), -2.0f);
    EXPECT_EQ(getf(model_of(3) + 0x0C), 0.0f);
    for (uint32_t i = 0; i < 31; i++) EXPECT_EQ(step(), 0u);
    EXPECT_EQ(getf(model_of(1) + 0x18), 0.0f);  // last frame: 30 / 30 * -1 + 1
    EXPECT_EQ(getf(model_of(3) + 0x18), 0.0f);
    EXPECT_EQ(step(), 1u);
    EXPECT_EQ(step(), 1u);
    put32(ss::scene_actor15_converge_state, 6);
    EXPECT_EQ(step(), 0u);
}

// The decomposition: translation, row scales, normalised rows and angles
// in units of 2048 per 90 degrees from the angle routine.
TEST_F(SceneActor15Test, MatrixDecompose) {
    fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    fake(ss::scene_actor15_matrix_angles).does([](uint8_t* r, MipsContext* c) {
        dirura::mem_wf32(r, static_cast<uint32_t>(c->r5), 45.0f);
        dirura::mem_wf32(r, static_cast<uint32_t>(c->r6), 90.0f);
        dirura::mem_wf32(r, static_cast<uint32_t>(c->r7), 10.0f);
    });
    constexpr uint32_t m = 0x80230000, out = 0x80231000;
    const float mat[16] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1};
    for (uint32_t i = 0; i < 16; i++) putf(m + 4 * i, mat[i]);
    args({out, out + 4, out + 8, out + 12, out + 14, out + 16, out + 20, out + 24, out + 28, m});
    run(gs::scene_actor15_matrix_decompose);
    EXPECT_EQ(getf(out), 7.0f);
    EXPECT_EQ(getf(out + 8), 9.0f);
    EXPECT_EQ(get16(out + 12), 1024u);
    EXPECT_EQ(get16(out + 14), 2048u);
    EXPECT_EQ(get16(out + 16), 227u);  // 10 * 2048 / 90 = 227.5
    EXPECT_EQ(getf(out + 20), 2.0f);
    EXPECT_EQ(getf(out + 24), 0.0f);  // zero row: left as it is
    EXPECT_EQ(getf(out + 28), 4.0f);
    EXPECT_EQ(getf(m), 1.0f);
    EXPECT_EQ(getf(m + 40), 1.0f);
}

// The angles of a turn of 45 degrees about z, through the table arctangent:
// 45 whole degrees, the first-quadrant factor, then 180 / the divisor.
TEST_F(SceneActor15Test, MatrixAnglesThroughTheTable) {
    fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
    for (uint32_t i = 0; i < 90; i++) putf(ss::scene_actor15_tangents + 4 * i, static_cast<float>(i) / 45.0f);
    putf(ss::scene_actor15_atan_factor_q1, 1.0f);
    putf(ss::scene_actor15_angle_divisor, 0.5f);
    constexpr uint32_t m = 0x80230000, out = 0x80231000;
    const float h = 0.70710677f;
    const float mat[16] = {h, h, 0, 0, -h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (uint32_t i = 0; i < 16; i++) putf(m + 4 * i, mat[i]);
    putf(out, 7.0f);
    putf(out + 4, 7.0f);
    args({m, out, out + 4, out + 8});
    run(gs::scene_actor15_matrix_angles);
    EXPECT_EQ(getf(out), 0.0f);
    EXPECT_EQ(getf(out + 4), 0.0f);
    EXPECT_EQ(getf(out + 8), 90.0f);  // 45 * 1 / 180 * 180 / 0.5
}

}  // namespace
