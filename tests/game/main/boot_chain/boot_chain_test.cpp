// The boot chain run frame by frame as the process tree runs it: each state's
// work, the START watch with its 8-bit hold count, and the hand-over that
// waits for the blocking process.
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class BootChainTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kBoot = 0x80300000;  // the boot process
    static constexpr uint32_t kHeld = sym::pad_record + 0x02;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + 0x1C, static_cast<uint32_t>(c->r5));
        });
        audio_ = &fake(sym::audio_start);
        clear_ = &fake(sym::resource_table_clear);
        lists_ = &fake(sym::load_list_register);
        paks_ = &fake(sym::pak_probe_all).returns(0xF);
        roots_ = &fake(sym::process_create_root).returns(0x80310000);
        find_ = &fake(sym::process_find_by_id);
        replace_ = &fake(sym::process_replace);
        put32(kBoot + 0x1C, sym::boot_start_audio);
    }

    // One frame of the boot process: its current handler runs once.
    void frame() {
        args({kBoot, 0x80320000});
        run_at(get32(kBoot + 0x1C));
    }

    void frames(int n) {
        for (int i = 0; i < n; i++) frame();
    }

    testkit::Fake *audio_, *clear_, *lists_, *paks_, *roots_, *find_, *replace_;
};

TEST_F(BootChainTest, WithoutStartTheBootProcessIsReplacedOnTheFifthFrame) {
    put8(sym::start_hold_counter, 9);
    frame();
    EXPECT_EQ(call_log(), (std::vector<uint32_t>{sym::audio_start, sym::process_goto}));
    frame();
    EXPECT_EQ(clear_->count(), 1u);
    ASSERT_EQ(lists_->count(), 1u);
    EXPECT_EQ(lists_->call().a[0], sym::boot_file_list);
    frame();
    EXPECT_EQ(paks_->count(), 1u);
    EXPECT_EQ(get8(sym::start_hold_counter), 0u);
    EXPECT_EQ(get32(kBoot + 0x1C), sym::boot_watch_start);
    frame();
    EXPECT_EQ(get32(kBoot + 0x1C), sym::boot_hand_over);
    EXPECT_EQ(replace_->count(), 0u);
    frame();
    ASSERT_EQ(find_->count(), 1u);
    EXPECT_EQ(find_->call().a[0], 0x30000010u);
    ASSERT_EQ(replace_->count(), 1u);
    EXPECT_EQ(replace_->call().a[0], kBoot);
    EXPECT_EQ(replace_->call().a[1], sym::scene_handoff_descriptor);
    EXPECT_EQ(audio_->count(), 1u);
    EXPECT_EQ(roots_->count(), 0u);
}

TEST_F(BootChainTest, StartHeldOpensOneProcessAFrameFromTheEleventhFrameOn) {
    struct Case {
        int held_frames;
        uint8_t counter_before;
        size_t opened;
        uint8_t counter_after;
    };
    const Case cases[] = {
        {10, 0, 0, 10},
        {13, 0, 3, 13},    // counts 11, 12 and 13
        {3, 254, 1, 1},    // 255 opens one, then the count wraps to 0 and 1
        {11, 245, 10, 0},  // 246 to 255, then 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held_frames);
        const size_t before = roots_->count();
        put32(kBoot + 0x1C, sym::boot_watch_start);
        put8(sym::start_hold_counter, c.counter_before);
        put16(kHeld, 0x1000 | 0x8000);
        frames(c.held_frames);
        EXPECT_EQ(get32(kBoot + 0x1C), sym::boot_watch_start);
        EXPECT_EQ(roots_->count() - before, c.opened);
        for (size_t i = before; i < roots_->count(); i++) EXPECT_EQ(roots_->call(i).a[0], sym::start_hold_descriptor);
        EXPECT_EQ(get8(sym::start_hold_counter), c.counter_after);

        // Let go: on to the hand-over, the count kept.
        put16(kHeld, 0x8000);
        frame();
        EXPECT_EQ(get32(kBoot + 0x1C), sym::boot_hand_over);
        EXPECT_EQ(roots_->count() - before, c.opened);
        EXPECT_EQ(get8(sym::start_hold_counter), c.counter_after);
    }
}

TEST_F(BootChainTest, HandOverWaitsWhileTheBlockingProcessExists) {
    put32(kBoot + 0x1C, sym::boot_hand_over);
    find_->returns(0x80330000);
    frames(30);
    EXPECT_EQ(find_->count(), 30u);
    EXPECT_EQ(replace_->count(), 0u);
    EXPECT_EQ(get32(kBoot + 0x1C), sym::boot_hand_over);
    find_->returns(0);
    frame();
    EXPECT_EQ(replace_->count(), 1u);
}

}  // namespace
