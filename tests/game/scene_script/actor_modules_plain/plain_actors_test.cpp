// The plain scene actor modules: three independent kind-47 copies (12, 13,
// 14) and module 08 (kind 42, image (40, 0) bound once its model exists).
#include "actor_fixture.h"

namespace actor_modules_test {
namespace {

struct Plain {
    uint32_t init, wait, main, is_busy, result, position, tag_is;
    uint32_t a_word, b_word, result_word, position_vec, tag;
    uint32_t kind, bind;
};
const Plain kPlain[] = {
    {ss::scene_actor12_init, ss::scene_actor12_wait_handler, ss::scene_actor12_main_handler, ss::scene_actor12_is_busy,
     ss::scene_actor12_result, ss::scene_actor12_position, ss::scene_actor12_tag_is, ss::scene_actor12_a_word,
     ss::scene_actor12_b_word, ss::scene_actor12_result_word, ss::scene_actor12_position_vec, ss::scene_actor12_tag, 47,
     0},
    {ss::scene_actor13_init, ss::scene_actor13_wait_handler, ss::scene_actor13_main_handler, ss::scene_actor13_is_busy,
     ss::scene_actor13_result, ss::scene_actor13_position, ss::scene_actor13_tag_is, ss::scene_actor13_a_word,
     ss::scene_actor13_b_word, ss::scene_actor13_result_word, ss::scene_actor13_position_vec, ss::scene_actor13_tag, 47,
     0},
    {ss::scene_actor14_init, ss::scene_actor14_wait_handler, ss::scene_actor14_main_handler, ss::scene_actor14_is_busy,
     ss::scene_actor14_result, ss::scene_actor14_position, ss::scene_actor14_tag_is, ss::scene_actor14_a_word,
     ss::scene_actor14_b_word, ss::scene_actor14_result_word, ss::scene_actor14_position_vec, ss::scene_actor14_tag, 47,
     0},
    {ss::scene_actor08_init, ss::scene_actor08_wait_handler, ss::scene_actor08_main_handler, ss::scene_actor08_is_busy,
     ss::scene_actor08_result, ss::scene_actor08_position, ss::scene_actor08_tag_is, ss::scene_actor08_a_word,
     ss::scene_actor08_b_word, ss::scene_actor08_result_word, ss::scene_actor08_position_vec, ss::scene_actor08_tag, 42,
     40},
};

using PlainActorsTest = ActorFixture;

// Each module's init clears its requests, sets result 1 and starts its kind
// actor with its own wait handler; the wait handler stays until the model
// exists, then module 08 binds image (40, 0) and every module goes to its main
// handler.
TEST_F(PlainActorsTest, InitStartsTheKindActorAndTheWaitHandlerGoesOnOnceTheModelExists) {
    for (const Plain& m : kPlain) {
        TearDown();
        SetUp();
        put32(m.a_word, kMessageA);
        put32(m.b_word, kMessageB);
        args({kProcess});
        run_at(m.init);
        EXPECT_EQ(get32(m.a_word), 0u);
        EXPECT_EQ(get32(m.b_word), 0u);
        EXPECT_EQ(get32(m.result_word), 1u);
        ASSERT_EQ(start_->count(), 1u);
        const auto& s = start_->call();
        EXPECT_EQ((std::vector<uint32_t>{s.a[0], s.a[1], s.a[2], s.a[3], s.stack[0]}),
                  (std::vector<uint32_t>{kProcess, m.kind, 0, 4, m.wait}));

        put32(kProcess + 0x24, 0);
        args({kProcess});
        run_at(m.wait);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[1], m.wait);
        put32(kProcess + 0x24, kObject1);
        args({kProcess});
        run_at(m.wait);
        EXPECT_EQ(goto_->call(1).a[0], kProcess);
        EXPECT_EQ(goto_->call(1).a[1], m.main);
        if (m.bind == 0) {
            EXPECT_EQ(bind_->count(), 0u);
        } else {
            ASSERT_EQ(bind_->count(), 1u);
            EXPECT_EQ(bind_->call().a[0], kProcess);
            EXPECT_EQ(bind_->call().a[1], m.bind);
            EXPECT_EQ(bind_->call().a[2], 0u);
        }
    }
}

// Modules 12, 13 and 14 side by side: a request posted to module 13 reaches
// only module 13's model and answers; the others step their own characters.
TEST_F(PlainActorsTest, ThreeCopiesRunIndependently) {
    constexpr uint32_t kStride = 0x10000;
    for (uint32_t i = 0; i < 3; i++) {
        character(kProcess + i * kStride, kAnim + i * kStride, kObjects + i * kStride, kObject1 + i * kStride,
                  kModel1 + i * kStride);
        put32(kModel1 + i * kStride + 0x5C, 0x01000000 + i);
        put32(kModel1 + i * kStride + 0x60, 0x00100000 * (i + 1));
        put32(kPlain[i].result_word, 1);
    }
    post(kPlain[1].a_word, kMessageA, 0x01900003, 0x00020000, 3.0f);
    post(kPlain[1].b_word, kMessageB, 0x02A80005, 0x00001100, 12.0f);
    putf(kAnimatedPosition, 7.5f);
    animate_->returns(1);
    for (uint32_t i = 0; i < 3; i++) frame(kPlain[i].main, kProcess + i * kStride, kObjects + i * kStride);

    ASSERT_EQ(set18_->count(), 1u);
    EXPECT_EQ(list_->call().a[0], kProcess + kStride);
    EXPECT_EQ(set18_->call().a[1], 0x01900003u);
    EXPECT_EQ(get8(kAnim + kStride + 0x76), 1u);
    EXPECT_EQ(get8(kAnim + 0x76), 0u);
    ASSERT_EQ(animate_ex_->count(), 1u);
    EXPECT_EQ(animate_ex_->call().a[1], kAnim + kStride);
    EXPECT_EQ(animate_ex_->call().stack[1], 12u);
    ASSERT_EQ(animate_->count(), 2u);
    EXPECT_EQ(animate_->call(0).a[1], kAnim);
    EXPECT_EQ(animate_->call(1).a[1], kAnim + 2 * kStride);

    EXPECT_EQ(call(kPlain[0].is_busy), 0u);
    EXPECT_EQ(call(kPlain[1].is_busy), 1u);
    EXPECT_EQ(call(kPlain[2].is_busy), 0u);
    // Module 13 answers 0 during its blend even though its last plain step had
    // ended (result word 1).
    EXPECT_EQ(get32(kPlain[1].result_word), 1u);
    EXPECT_EQ(call(kPlain[1].result), 0u);
    EXPECT_EQ(call(kPlain[0].result), 1u);
    EXPECT_EQ(call(kPlain[0].tag_is, {0x01000000, 0x0010}), 1u);
    EXPECT_EQ(call(kPlain[2].tag_is, {0x01000002, 0xFFFF0030}), 1u);
    EXPECT_EQ(call(kPlain[2].tag_is, {0x01000000, 0x0010}), 0u);
    EXPECT_EQ(get32(kPlain[1].tag), 0u);
    EXPECT_EQ(getf(kPlain[0].position_vec), 7.5f);
    EXPECT_EQ(getf(kPlain[1].position_vec), 0.0f);
    for (const Plain& m : kPlain) EXPECT_EQ(call(m.position), m.position_vec);

    animate_ex_->returns(1);
    frame(kPlain[1].main, kProcess + kStride, kObjects + kStride);
    EXPECT_EQ(call(kPlain[1].is_busy), 0u);
    EXPECT_EQ(call(kPlain[1].result), 1u);
}

// Until scene_actors_release the modules only set their handler again: the
// requests stay pending and the result word keeps its 1.
TEST_F(PlainActorsTest, ActorsStayIdleUntilReleased) {
    put32(ss::scene_actor_release_word, 0);
    args({kProcess});
    run_at(ss::scene_actor12_init);
    post(ss::scene_actor12_a_word, kMessageA, 0x01900003, 0x00020000, 3.0f);
    post(ss::scene_actor12_b_word, kMessageB, 0x02A80005, 0x00001100, 12.0f);
    for (int i = 0; i < 3; i++) frame(ss::scene_actor12_main_handler);
    EXPECT_EQ(get32(ss::scene_actor12_a_word), kMessageA);
    EXPECT_EQ(get32(ss::scene_actor12_b_word), kMessageB);
    EXPECT_EQ(get32(ss::scene_actor12_result_word), 1u);
    EXPECT_EQ(set18_->count() + animate_ex_->count() + animate_->count(), 0u);
    ASSERT_EQ(goto_->count(), 3u);
    EXPECT_EQ(goto_->call(2).a[1], ss::scene_actor12_main_handler);

    call(ss::scene_actors_release);
    frame(ss::scene_actor12_main_handler);
    EXPECT_EQ(get32(ss::scene_actor12_a_word), 0u);
    EXPECT_EQ(set18_->count(), 1u);
    EXPECT_EQ(animate_ex_->count(), 1u);
}

}  // namespace
}  // namespace actor_modules_test
