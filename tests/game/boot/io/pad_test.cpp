// Controllers: start-up, the per-frame read, stick directions and auto-repeat.
#include <gtest/gtest.h>

#include "io_fixture.h"
#include "sym/main.h"

namespace boot_io_test {
namespace {

constexpr uint32_t kInputSource = sym::game_state + 0x16B;
constexpr uint32_t kDemoLive = sym::game_state + 0x16C;
constexpr uint32_t kGameMode = sym::game_state + 0x2C;

constexpr uint32_t rec(uint32_t k) { return sym::pad_record + 32 * k; }

constexpr uint16_t kA = 0x8000, kB = 0x4000, kStart = 0x1000;
constexpr uint16_t kUp = 0x0800, kDown = 0x0400, kLeft = 0x0200, kRight = 0x0100;

class PadTest : public IoTest {
protected:
    void SetUp() override {
        IoTest::SetUp();
        use_os();
        tick = &fake(sym::demo_live_tick);
        replace = &fake(sym::demo_pad_feed);
    }

    // One frame with controller 0 in the given state.
    void frame(uint16_t buttons, int8_t x = 0, int8_t y = 0) {
        ports[0].buttons = buttons;
        ports[0].stick_x = x;
        ports[0].stick_y = y;
        run_at(sym::pad_read, {});
    }
    uint16_t held(uint32_t k = 0) { return get16(rec(k) + 2); }
    uint16_t pressed(uint32_t k = 0) { return get16(rec(k) + 4); }
    uint16_t dirs(uint32_t k = 0) { return get16(rec(k) + 10); }
    uint16_t dirs_new(uint32_t k = 0) { return get16(rec(k) + 12); }

    testkit::Fake *tick = nullptr, *replace = nullptr;
};

TEST_F(PadTest, InitMarksAnsweringControllersAndResetsAutoRepeat) {
    ports[1].controller = false;
    ports[3].controller = false;
    for (uint32_t k = 0; k < 4; k++) {
        put32(rec(k) + 16, 0xFFFF);
        put16(rec(k) + 24, 99);
        put16(rec(k), 7);
    }
    const auto before = snapshot();
    run_at(sym::pad_init, {});
    for (uint32_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(get16(rec(k)), (k == 0 || k == 2) ? 1 : 0);
        EXPECT_EQ(get32(rec(k) + 16), 0u);  // mask
        EXPECT_EQ(get16(rec(k) + 24), 10);  // first delay
        EXPECT_EQ(get16(rec(k) + 26), 2);   // interval
    }
    // The SI event goes to a queue on the stack for the start-up, then to the
    // controller queue.
    const auto& events = *os_fake[sym::osSetEventMesg];
    const auto& queues = *os_fake[sym::osCreateMesgQueue];
    ASSERT_EQ(events.count(), 2u);
    ASSERT_EQ(queues.count(), 2u);
    EXPECT_EQ(events.call(0).a[0], 5u);
    EXPECT_EQ(events.call(0).a[1], queues.call(0).a[0]);
    EXPECT_EQ(events.call(0).a[2], 1u);
    EXPECT_LT(queues.call(0).a[0], kStackTop);
    EXPECT_EQ(queues.call(0).a[2], 1u);
    EXPECT_EQ(os_fake[sym::init_controllers]->call().a[0], queues.call(0).a[0]);
    EXPECT_EQ(os_fake[sym::init_controllers]->call().a[2], sym::cont_status);
    EXPECT_EQ((std::vector<uint32_t>{queues.call(1).a[0], queues.call(1).a[1], queues.call(1).a[2]}),
              (std::vector<uint32_t>{sym::cont_queue, sym::cont_queue_msg, 1}));
    EXPECT_EQ((std::vector<uint32_t>{events.call(1).a[0], events.call(1).a[1], events.call(1).a[2]}),
              (std::vector<uint32_t>{5, sym::cont_queue, 0}));
    EXPECT_EQ(si_posts, 1u);
    expect_only_changed(before, {{rec(0), rec(4)}, {sym::cont_status, sym::cont_pads}});
}

TEST_F(PadTest, InitTreatsANoResponseStatusAsAbsent) {
    // The pattern says present, the status says it did not answer.
    fake(sym::init_controllers).does([](uint8_t* rdram, MipsContext* ctx) {
        game::Guest g(rdram, ctx);
        g.w8(g.a1(), 0x0F);
        for (uint32_t k = 0; k < 4; k++) g.w8(g.a2() + 4 * k + 3, k == 2 ? 0x08 : 0x04);
        g.ret(0);
    });
    run_at(sym::pad_init, {});
    EXPECT_EQ(get16(rec(0)), 1);
    EXPECT_EQ(get16(rec(2)), 0);
}

TEST_F(PadTest, ReadsHeldPressedAndStickOfEveryController) {
    ports[2].controller = false;  // absent: still rewritten from the read data
    put16(rec(2) + 2, 0xFFFF);
    put16(rec(2) + 6, 55);
    ports[1].buttons = kA | kB;
    ports[1].stick_x = -128;
    ports[1].stick_y = 127;
    run_at(sym::pad_read, {});
    EXPECT_EQ(held(1), kA | kB);
    EXPECT_EQ(pressed(1), kA | kB);
    EXPECT_EQ(get16(rec(1) + 6), 0xFF80);  // -128 widened
    EXPECT_EQ(get16(rec(1) + 8), 127);
    EXPECT_EQ(held(2), 0);
    EXPECT_EQ(get16(rec(2) + 6), 0);
    EXPECT_EQ(recv_count, 1u);

    ports[1].buttons = kA | kStart;  // B released, Start pressed, A held on
    run_at(sym::pad_read, {});
    EXPECT_EQ(held(1), kA | kStart);
    EXPECT_EQ(pressed(1), kStart);
}

TEST_F(PadTest, StickThresholdsOnBothSidesOfEachBoundary) {
    struct Case {
        int8_t x, y;
        uint16_t dirs;
    };
    const Case cases[] = {
        {0, 0, 0},       {40, 0, 0},       {41, 0, kRight},  {127, 0, kRight},       {-40, 0, 0},
        {-41, 0, kLeft}, {-128, 0, kLeft}, {0, 40, 0},       {0, 41, kUp},           {0, 127, kUp},
        {0, -40, 0},     {0, -41, kDown},  {0, -128, kDown}, {41, 41, kRight | kUp}, {-41, -41, kLeft | kDown},
        {40, -40, 0},    {-41, 40, kLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << int{c.x} << " y=" << int{c.y});
        frame(0, 0, 0);
        frame(0, c.x, c.y);
        EXPECT_EQ(dirs(), c.dirs);
        EXPECT_EQ(dirs_new(), c.dirs);
        frame(0, c.x, c.y);  // held: no longer new
        EXPECT_EQ(dirs(), c.dirs);
        EXPECT_EQ(dirs_new(), 0);
    }
}

TEST_F(PadTest, StickDirectionsChangeIntoNewOnes) {
    frame(0, 60, 0);
    frame(0, 60, 60);
    EXPECT_EQ(dirs(), kRight | kUp);
    EXPECT_EQ(dirs_new(), kUp);
}

TEST_F(PadTest, AutoRepeatFiresAfterTheDelayThenEveryInterval) {
    struct Case {
        uint32_t delay, interval;
        std::vector<int> frames;  // frames (from the press) reported pressed, of 25
    };
    std::vector<int> every_frame(25);
    for (int f = 0; f < 25; f++) every_frame[f] = f;
    for (const Case& c :
         {Case{10, 2, {0, 11, 14, 17, 20, 23}}, Case{3, 5, {0, 4, 10, 16, 22}}, Case{0, 0, every_frame}}) {
        SCOPED_TRACE(testing::Message() << c.delay << "/" << c.interval);
        frame(0);
        run_at(sym::pad_set_auto_repeat, {kA, c.delay, c.interval, 0x100});  // controller 0 (low byte)
        std::vector<int> got;
        for (int f = 0; f < 25; f++) {
            frame(kA);
            if (pressed() & kA) got.push_back(f);
        }
        EXPECT_EQ(got, c.frames);
    }
}

TEST_F(PadTest, ReleasingEveryMaskedInputResetsCounterAndRepeating) {
    run_at(sym::pad_set_auto_repeat, {kA | kB, 10, 2, 0});
    for (int f = 0; f < 12; f++) frame(kA);  // fired on frame 11: now repeating
    EXPECT_EQ(get8(rec(0) + 28), 1);
    frame(kStart);  // no masked input held
    EXPECT_EQ(get8(rec(0) + 28), 0);
    EXPECT_EQ(get16(rec(0) + 14), 0);
    // Pressed again: the first delay applies again.
    std::vector<int> got;
    for (int f = 0; f < 15; f++) {
        frame(kB);
        if (pressed() & kB) got.push_back(f);
    }
    EXPECT_EQ(got, (std::vector<int>{0, 11, 14}));
}

TEST_F(PadTest, OverlappingMaskedInputsShareOneCounter) {
    run_at(sym::pad_set_auto_repeat, {kA | kB, 10, 2, 0});
    // A on frames 0-5, A+B on 6-7, B alone from 8: the counter never restarts.
    std::vector<int> fired_a, fired_b;
    for (int f = 0; f < 15; f++) {
        const uint16_t b = static_cast<uint16_t>((f < 8 ? kA : 0) | (f >= 6 ? kB : 0));
        frame(b);
        if (pressed() & kA) fired_a.push_back(f);
        if (pressed() & kB) fired_b.push_back(f);
    }
    EXPECT_EQ(fired_a, (std::vector<int>{0}));
    EXPECT_EQ(fired_b, (std::vector<int>{6, 11, 14}));  // new on 6, then repeats of the shared counter
}

TEST_F(PadTest, StickDirectionsRepeatThroughTheHighHalfOfTheMask) {
    // The save screen's mask: stick, D-pad and C up/down on controller 0.
    run_at(sym::pad_set_auto_repeat, {0x0C000C0C, 10, 2, 0});
    std::vector<int> got;
    for (int f = 0; f < 15; f++) {
        frame(0, 0, -90);
        if (dirs_new() & kDown) got.push_back(f);
        EXPECT_EQ(pressed(), 0) << "stick repeats go to the directions only";
    }
    EXPECT_EQ(got, (std::vector<int>{0, 11, 14}));
    EXPECT_EQ(get32(rec(0) + 20), uint32_t{kDown} << 16);
}

TEST_F(PadTest, UnmaskedControllersAndInputsDoNotRepeat) {
    run_at(sym::pad_set_auto_repeat, {kB, 1, 1, 0});
    ports[1].buttons = kA;
    std::vector<int> got0, got1;
    for (int f = 0; f < 6; f++) {
        frame(kA);
        if (pressed(0) & kA) got0.push_back(f);
        if (pressed(1) & kA) got1.push_back(f);
    }
    EXPECT_EQ(got0, (std::vector<int>{0}));
    EXPECT_EQ(got1, (std::vector<int>{0}));
    run_at(sym::pad_reset_auto_repeat_all, {});
    EXPECT_EQ(get32(rec(0) + 16), 0u);
    EXPECT_EQ(get16(rec(0) + 24), 10);
}

TEST_F(PadTest, DemoInputReplacesControllerZeroBeforeDirections) {
    put16(kGameMode, 5);
    put8(kInputSource, 2);
    put8(kDemoLive, 0);
    replace->does([this](uint8_t*, MipsContext* ctx) {
        const uint32_t r = static_cast<uint32_t>(ctx->r4);
        EXPECT_EQ(r, rec(0));
        put16(r + 2, kStart);
        put16(r + 6, 0xFFB0);  // x = -80
        put16(r + 8, 0);
    });
    ports[1].buttons = kA;
    frame(kA, 0, 0);
    EXPECT_EQ(replace->count(), 1u);
    EXPECT_EQ(tick->count(), 0u);
    EXPECT_EQ(held(0), kStart);
    EXPECT_EQ(dirs(0), kLeft) << "directions come from the replaced stick";
    EXPECT_EQ(held(1), kA) << "other controllers keep their own input";

    put8(kDemoLive, 1);  // live demo: the tick runs, the input stays
    frame(kA, 0, 0);
    EXPECT_EQ(tick->count(), 1u);
    EXPECT_EQ(replace->count(), 1u);
    EXPECT_EQ(held(0), kA);

    struct Case {
        uint32_t source, mode;
    };
    for (const Case& c : {Case{2, 4}, Case{1, 5}, Case{0, 5}}) {
        put8(kInputSource, static_cast<uint8_t>(c.source));
        put16(kGameMode, c.mode);
        frame(kA);
        EXPECT_EQ(tick->count() + replace->count(), 2u) << c.source << " " << c.mode;
    }
}

}  // namespace
}  // namespace boot_io_test
