// The screen fade overlay: its start (held off by the frame buffer rotation
// and by a running overlay), the done answer, and a whole run through the
// object's attach, the fade of its alpha, the hold and the end, played as the
// run loop plays it: each frame the process's current main handler.
#include <gtest/gtest.h>

#include <vector>

#include "../sink_strip_flicker/spawn_fixture.h"

namespace {

using namespace spawn_test;

constexpr uint32_t kBuffer = 0x80700000;
constexpr uint32_t kFramebufferIndex = sym::rcp_scheduler + 0x898;
constexpr uint32_t kHandler = 0x1C;

class ScreenFadeTest : public SpawnTest {
protected:
    void SetUp() override {
        SpawnTest::SetUp();
        for (uint32_t i = 0; i < 20; i++) put8(ss::scene_fx_screen_fade_descriptor + i, static_cast<uint8_t>(0xA0 + i));
        putf(ss::scene_fx_screen_fade_step, 25.0f);
        descriptor_seen.clear();
        child_->does([this](uint8_t*, MipsContext* c) {
            descriptor_seen = get_bytes(static_cast<uint32_t>(c->r5), 20);
            c->r2 = pool_empty ? 0 : static_cast<int32_t>(kProcess);
        });
        goto_->does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kHandler, static_cast<uint32_t>(c->r5));
        });
        fake(sym::memory_is_expanded).returns(0);
        alloc_ = &fake(sym::heap_alloc).returns(kBuffer);
        free_ = &fake(sym::heap_free);
    }

    uint32_t start() { return call(ss::scene_fx_screen_fade_start); }
    uint32_t done() { return call(ss::scene_fx_screen_fade_done); }
    uint16_t hold_word() const { return get16(sym::frame_hold_word); }
    uint16_t keep_word() const { return get16(sym::engine_core_word); }

    // Starts the overlay and sets its process on its first state, as the
    // process system does with the descriptor's main handler.
    void start_run() {
        ASSERT_EQ(start(), 1u);
        put32(kProcess + kHandler, ss::frame_dissolve_build);
    }
    // One frame of the run loop for the overlay's process.
    void frame() { turn(get32(kProcess + kHandler)); }

    std::vector<uint8_t> descriptor_seen;
    testkit::Fake* alloc_ = nullptr;
    testkit::Fake* free_ = nullptr;
};

TEST_F(ScreenFadeTest, StartCreatesTheOverlayFromACopyOfItsDescriptor) {
    put16(kProcess + 0x90, 0xEEEE);
    const auto before = snapshot();
    EXPECT_EQ(start(), 1u);
    ASSERT_EQ(child_->count(), 1u);
    EXPECT_EQ(child_->call().a[0], kHost);
    EXPECT_NE(child_->call().a[1], ss::scene_fx_screen_fade_descriptor);  // a copy on the stack
    EXPECT_EQ(descriptor_seen, get_bytes(ss::scene_fx_screen_fade_descriptor, 20));
    EXPECT_EQ(hold_word(), 2u);
    EXPECT_EQ(keep_word(), 1u);
    EXPECT_EQ(get16(kProcess + 0x90), 0u);
    EXPECT_EQ(get32(ss::scene_fx_screen_fade_busy), 1u);
    EXPECT_EQ(done(), 0u);
    expect_only_changed(before, {{sym::frame_hold_word, sym::frame_hold_word + 4},
                                 {kProcess + 0x90, kProcess + 0x92},
                                 {ss::scene_fx_screen_fade_busy, ss::scene_fx_screen_fade_busy + 4}});
}

TEST_F(ScreenFadeTest, StartIsRefusedWhileHeldOffOrRunningAndWithoutAProcess) {
    const struct {
        const char* name;
        uint32_t framebuffer_index, busy;
        bool pool_empty;
        bool frame_words_written;
    } cases[] = {
        {"frame buffers rotating", 1, 0, false, false},
        {"frame buffers rotating, position 2", 2, 0, false, false},
        {"an overlay still runs", 0, 1, false, false},
        {"no free process", 0, 0, true, true},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.name);
        put32(kFramebufferIndex, c.framebuffer_index);
        put32(ss::scene_fx_screen_fade_busy, c.busy);
        put16(sym::frame_hold_word, 7);
        put16(sym::engine_core_word, 7);
        pool_empty = c.pool_empty;
        const auto before = snapshot();
        EXPECT_EQ(start(), 0u);
        EXPECT_EQ(get32(ss::scene_fx_screen_fade_busy), c.busy);
        if (c.frame_words_written) {
            EXPECT_EQ(hold_word(), 2u);
            EXPECT_EQ(keep_word(), 1u);
            expect_only_changed(before, {{sym::frame_hold_word, sym::frame_hold_word + 4}});
        } else {
            EXPECT_EQ(child_->count(), 0u);
            expect_only_changed(before, {});
        }
    }
}

TEST_F(ScreenFadeTest, DoneAnswersWhetherTheBusyWordIsClear) {
    const struct { uint32_t busy, answer; } cases[] = {{0, 1}, {1, 0}, {0x100, 0}};
    for (const auto& c : cases) {
        put32(ss::scene_fx_screen_fade_busy, c.busy);
        EXPECT_EQ(done(), c.answer) << c.busy;
    }
}

TEST_F(ScreenFadeTest, AttachWaitsForAnObjectThenHangsTheListOnIt) {
    put32(ss::frame_dissolve_list, kBuffer);
    put16(sym::frame_hold_word, 2);
    put16(sym::engine_core_word, 1);
    free_objects = 0;
    put32(kList, 0);
    auto before = snapshot();
    turn(ss::frame_dissolve_attach);
    expect_only_changed(before, {});
    EXPECT_EQ(goto_->count(), 0u);

    free_objects = 1;
    put32(kSlot + 0x30, 0x12345678);
    put16(kSlot + 0x00, 0x1111);
    put16(kSlot + 0x2C, 0x2222);
    turn(ss::frame_dissolve_attach);
    EXPECT_EQ(create_->call(1).a[1], ss::scene_fx_screen_fade_object_descriptor);
    EXPECT_EQ(get32(kSlot + 0x30), 0u);
    EXPECT_EQ(get32(kSlot + 0x28), kBuffer);
    EXPECT_EQ(get16(kSlot + 0x00), 0u);
    EXPECT_EQ(get16(kSlot + 0x2C), 0u);
    EXPECT_EQ(get32(kSlot + 0x24), 0x100u);  // stored over the object type's flags
    EXPECT_EQ(hold_word(), 0u);
    EXPECT_EQ(keep_word(), 1u);
    EXPECT_EQ(getf(ss::scene_fx_screen_fade_level), 127.0f);
    expect_goto(ss::scene_fx_screen_fade_update);
}

TEST_F(ScreenFadeTest, AlphaIsTwiceTheLevelTruncatedAndANegativeLevelDraws255) {
    const struct {
        float level;
        uint8_t alpha;
    } cases[] = {{127.0f, 254}, {63.75f, 127}, {2.4f, 4}, {-1.0f, 255}};
    putf(ss::scene_fx_screen_fade_step, 0.0f);
    for (const auto& c : cases) {
        putf(ss::scene_fx_screen_fade_level, c.level);
        turn(ss::scene_fx_screen_fade_update);
        EXPECT_EQ(get8(kSlot + 0x4B), c.alpha) << c.level;
    }
}

TEST_F(ScreenFadeTest, AWholeRunFadesHoldsEightFramesFreesTheListAndEnds) {
    const struct {
        float step;
        std::vector<uint8_t> alphas;
    } cases[] = {
        {25.0f, {254, 204, 154, 104, 54, 4}},
        {62.75f, {254, 128}},  // 127 - 2 x 62.75 = 1.5 ends on equality
        {125.5f, {254}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SCOPED_TRACE(c.step);
        putf(ss::scene_fx_screen_fade_step, c.step);
        start_run();
        frame();  // the list is built
        EXPECT_EQ(get32(ss::frame_dissolve_list), kBuffer);
        frame();  // the object is attached
        EXPECT_EQ(get32(kSlot + 0x28), kBuffer);
        EXPECT_EQ(hold_word(), 0u);
        EXPECT_EQ(keep_word(), 1u);
        put8(kObject + 0x22, 1);
        for (size_t i = 0; i < c.alphas.size(); i++) {
            EXPECT_EQ(get32(kProcess + kHandler), ss::scene_fx_screen_fade_update) << "fade frame " << i;
            EXPECT_EQ(get8(kObject + 0x22), 1u) << "fade frame " << i;
            frame();
            EXPECT_EQ(get8(kSlot + 0x4B), c.alphas[i]) << "fade frame " << i;
        }
        // The last fade frame hid the overlay and released the frame loop.
        EXPECT_EQ(get32(kProcess + kHandler), ss::scene_fx_screen_fade_hold);
        EXPECT_EQ(get8(kObject + 0x22), 0u);
        EXPECT_EQ(hold_word(), 0u);
        EXPECT_EQ(keep_word(), 0u);
        EXPECT_EQ(get16(kProcess + 0x90), 0u);
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(done(), 0u) << "hold frame " << i;
            EXPECT_EQ(free_->count(), 0u) << "hold frame " << i;
            frame();
        }
        ASSERT_EQ(free_->count(), 1u);
        EXPECT_EQ(free_->call().a[0], kBuffer);
        EXPECT_EQ(get32(kProcess + kHandler), ss::frame_dissolve_end);
        EXPECT_EQ(done(), 0u);
        EXPECT_EQ(destroy_->count(), 0u);
        frame();  // the end
        EXPECT_EQ(done(), 1u);
        ASSERT_EQ(destroy_->count(), 1u);
        EXPECT_EQ(destroy_->call().a[0], kProcess);
        EXPECT_EQ(alloc_->count(), 1u);
        // A new overlay may start.
        EXPECT_EQ(start(), 1u);
    }
}

TEST_F(ScreenFadeTest, WithoutABufferTheOverlayEndsInItsFirstFrameAndMayStartAgain) {
    alloc_->returns(0);
    start_run();
    frame();
    EXPECT_EQ(done(), 1u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    EXPECT_EQ(create_->count(), 0u);
    EXPECT_EQ(free_->count(), 0u);
    EXPECT_EQ(start(), 1u);
}

}  // namespace
