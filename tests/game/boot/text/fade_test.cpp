// Screen fades: the request and its refusal while a fade runs, the reset, the
// rectangle the set-up builds, and whole fades driven frame by frame through
// the handlers the process switches to.
#include <gtest/gtest.h>

#include <vector>

#include "boot/text/fade.h"
#include "game/kit.h"
#include "testkit/guest.h"

namespace {

namespace fs = game::boot::fade_state;
namespace fr = game::boot::fade_rect;

constexpr uint32_t kParent = 0x80300000;
constexpr uint32_t kProcess = 0x80300100;
constexpr uint32_t kObject = 0x80300200;
constexpr uint32_t kSlot = 0x80300300;

struct Request {
    uint32_t red = 0, green = 0, blue = 0, ramp = 15, hold = 0, mode = 1, kind = 0;
};

class FadeTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        create_ = &fake(sym::process_create_child).returns(kProcess);
        destroy_ = &fake(sym::process_destroy);
        fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), kProcess);
            handler_ = static_cast<uint32_t>(c->r5);
        });
        // The rectangle's type copies its record into the object's slot record.
        object_create_ = &fake(sym::object_create).does([this](uint8_t*, MipsContext* c) {
            const uint32_t rec = get32(static_cast<uint32_t>(c->r5) + 12);
            put_bytes(kSlot, get_bytes(rec, fr::size));
            put32(kObject + 0x30, kSlot);
            put8(kObject + 0x22, 1);
            objects_ = 1;
            c->r2 = sext32(kObject);
        });
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), kProcess);
            put32(sym::process_object_list, kObject);
            c->r2 = sext32(objects_);
        });
        spawn_ = &fake(sym::kind_slot_spawn);
        remove_ = &fake(sym::kind_slot_remove);
        hires_ = &fake(sym::is_hires_mode).returns(0);
    }

    void start(const Request& r) {
        game::GuestCall(rdram(), ctx())
            .a(0, kParent)
            .a(1, r.red)
            .a(2, r.green)
            .a(3, r.blue)
            .stack(4, r.ramp)
            .stack(5, r.hold)
            .stack(6, r.mode)
            .stack(7, r.kind)
            .call(sym::fade_start);
    }
    // One frame of the process: its current handler, then a submitted frame
    // toggles the frame-buffer index when asked.
    void frame(bool flip = false) {
        args({kProcess, sym::process_object_list});
        run_at(handler_);
        if (flip) put16(sym::frame_parity, get16(sym::frame_parity) ^ 1);
    }
    uint8_t alpha() const { return get8(kSlot + fr::alpha); }
    uint16_t blend() const { return get16(kSlot + fr::blend); }

    uint32_t handler_ = sym::fade_setup;
    uint32_t objects_ = 0;
    testkit::Fake* create_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
    testkit::Fake* object_create_ = nullptr;
    testkit::Fake* spawn_ = nullptr;
    testkit::Fake* remove_ = nullptr;
    testkit::Fake* hires_ = nullptr;
};

TEST_F(FadeTest, StartCreatesTheProcessAndRecordsTheNarrowedRequest) {
    const auto before = snapshot();
    start(
        {.red = 0x1FF, .green = 0x180, .blue = 0x17F, .ramp = 0x1000F, .hold = 0x20003, .mode = 0x103, .kind = 0x200});
    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[0], kParent);
    EXPECT_EQ(create_->call().a[1], sym::fade_process_descriptor);
    EXPECT_EQ(get32(fs::process), kProcess);
    EXPECT_EQ(get8(fs::busy), 1);
    EXPECT_EQ(get16(fs::ramp), 15);
    EXPECT_EQ(get16(fs::hold), 3);
    EXPECT_EQ(get8(fs::red), 0xFF);
    EXPECT_EQ(get8(fs::green), 0x80);
    EXPECT_EQ(get8(fs::blue), 0x7F);
    EXPECT_EQ(get8(fs::mode), 3);
    EXPECT_EQ(get8(fs::kind), 0);
    expect_only_changed(before, {{fs::ramp, fs::busy + 1}});
}

TEST_F(FadeTest, StartIsIgnoredOnlyWhileAFadeRunsAndNothingIsStoredWhenCreationFails) {
    struct Case {
        uint8_t mode;
        uint32_t process;
        bool starts;
    };
    for (const Case c : {Case{0x81, 0x80300400, false}, Case{0x81, 0, true}, Case{0x01, 0x80300400, true}}) {
        put8(fs::mode, c.mode);
        put32(fs::process, c.process);
        put8(fs::busy, 0);
        const size_t n = create_->count();
        start({});
        EXPECT_EQ(create_->count(), n + (c.starts ? 1 : 0)) << int(c.mode) << " " << c.process;
        EXPECT_EQ(get8(fs::busy), c.starts ? 1 : 0);
    }

    put8(fs::mode, 0);
    put16(fs::ramp, 7);
    create_->returns(0);
    const auto before = snapshot();
    start({.ramp = 30, .mode = 2});
    EXPECT_EQ(get32(fs::process), 0u);
    EXPECT_EQ(get16(fs::ramp), 7);
    expect_only_changed(before, {{fs::process, fs::process + 4}});
}

TEST_F(FadeTest, ResetClearsTheRequestButLeavesBusyTheColourAndTheProcess) {
    for (uint32_t a = fs::ramp; a <= fs::busy; a++) put8(a, 0xA5);
    const auto before = snapshot();
    run_at(sym::fade_reset);
    EXPECT_EQ(get16(fs::ramp), 0);
    EXPECT_EQ(get16(fs::hold), 0);
    EXPECT_EQ(get16(fs::step), 0);
    EXPECT_EQ(get8(fs::mode), 0);
    EXPECT_EQ(get32(fs::process), 0u);
    EXPECT_TRUE(call_log().empty());  // the process is not destroyed
    expect_only_changed(before, {{fs::ramp, fs::red}, {fs::mode, fs::mode + 1}, {fs::process, fs::process + 4}});
    EXPECT_EQ(get8(fs::busy), 0xA5);
    EXPECT_EQ(get8(fs::kind), 0xA5);
    // The request is free again.
    start({});
    EXPECT_EQ(create_->count(), 1u);
}

TEST_F(FadeTest, ProbesChangeNothing) {
    for (uint8_t m : {0x00, 0x80, 0xF3}) {
        put8(fs::mode, m);
        ctx()->r2 = 0x1234;
        const auto before = snapshot();
        run_at(sym::fade_mode_probe_a);
        run_at(sym::fade_mode_probe_b);
        expect_only_changed(before, {});
        EXPECT_EQ(v0(), 0x1234u);
    }
}

TEST_F(FadeTest, SetupBuildsTheRectangleAndGoesToTheModesFirstStage) {
    struct Case {
        uint8_t mode, kind;
        bool hires;
        uint8_t r, g, b;
        int16_t y, height;
        uint8_t alpha;
        uint16_t blend, kind_used, step, mode_byte;
        uint32_t next;
    };
    const Case cases[] = {
        {0, 0, false, 10, 20, 30, 0, 240, 255, 0, 4, 0, 0x80, sym::fade_hold},
        {1, 0, true, 0, 0, 0, 0, 240, 0, 0x1002, 4, 0, 0x91, sym::fade_ramp_up},  // black: full screen
        {2, 1, true, 255, 255, 255, 45, 150, 255, 0, 0x80, 30, 0xA2, sym::fade_ramp_down},
        {3, 7, false, 0, 0, 1, 0, 240, 0, 0x1002, 0x80, 0, 0xB3, sym::fade_ramp_up},
        {5, 0, true, 0, 1, 0, 45, 150, 0, 0x1002, 4, 0, 0xD5, sym::fade_ramp_up},
    };
    for (const auto& c : cases) {
        put8(fs::mode, c.mode);
        put8(fs::kind, c.kind);
        put8(fs::red, c.r);
        put8(fs::green, c.g);
        put8(fs::blue, c.b);
        put16(fs::ramp, 30);
        put16(fs::step, 99);
        put8(fs::busy, 0);
        hires_->returns(c.hires ? 1 : 0);
        const size_t spawned = spawn_->count();
        handler_ = sym::fade_setup;
        frame();
        const std::vector<uint8_t> rect = {0,
                                           0,
                                           0,
                                           static_cast<uint8_t>(c.y),
                                           1,
                                           0x40,
                                           0,
                                           static_cast<uint8_t>(c.height),
                                           c.r,
                                           c.g,
                                           c.b,
                                           c.alpha,
                                           0,
                                           0,
                                           0,
                                           0,
                                           static_cast<uint8_t>(c.blend >> 8),
                                           static_cast<uint8_t>(c.blend),
                                           0,
                                           0};
        EXPECT_EQ(get_bytes(kSlot, fr::size), rect) << int(c.mode);
        EXPECT_EQ(get16(sym::fade_object_descriptor + 8), c.kind_used) << int(c.mode);
        const uint32_t rec = get32(sym::fade_object_descriptor + 12);
        EXPECT_TRUE(rec >= kStackTop - kStackSize && rec < kStackTop) << std::hex << rec;
        ASSERT_EQ(spawn_->count(), spawned + 1);
        EXPECT_EQ(spawn_->calls().back().a[0], c.kind_used);
        EXPECT_EQ(object_create_->calls().back().a[0], kProcess);
        EXPECT_EQ(object_create_->calls().back().a[1], sym::fade_object_descriptor);
        EXPECT_EQ(get16(fs::step), c.step) << int(c.mode);
        EXPECT_EQ(get8(fs::mode), c.mode_byte) << int(c.mode);
        EXPECT_EQ(get8(fs::busy), 1);
        EXPECT_EQ(handler_, c.next) << int(c.mode);
    }
    // The slot is spawned before the rectangle is made.
    const auto& log = call_log();
    EXPECT_EQ(log[log.size() - 3], sym::kind_slot_spawn);
    EXPECT_EQ(log[log.size() - 2], sym::object_create);
}

TEST_F(FadeTest, ModeOneRampsUpWaitsForAFlipThenFreezesTheDisplayAndEnds) {
    start({.ramp = 15, .mode = 1, .kind = 1});
    frame();  // set-up
    EXPECT_EQ(handler_, sym::fade_ramp_up);
    for (int step = 1; step <= 14; step++) {
        frame();
        EXPECT_EQ(alpha(), 17 * step) << step;
        EXPECT_EQ(blend(), 0x1002);
    }
    put16(sym::frame_parity, 1);
    frame();
    EXPECT_EQ(alpha(), 255);
    EXPECT_EQ(blend(), 0);
    EXPECT_EQ(get8(sym::fade_flip_seen), 1);
    frame();  // no frame submitted yet
    EXPECT_EQ(handler_, sym::fade_ramp_up);
    frame(true);
    EXPECT_EQ(handler_, sym::fade_ramp_up);
    frame();
    EXPECT_EQ(handler_, sym::fade_hold);
    EXPECT_EQ(get16(fs::step), 0);
    EXPECT_EQ(get8(fs::mode), 0x81);

    frame();
    EXPECT_EQ(get16(sym::frame_hold_word), 2);
    EXPECT_EQ(handler_, sym::fade_freeze_end);
    EXPECT_EQ(destroy_->count(), 0u);
    frame();
    EXPECT_EQ(get16(sym::frame_hold_word), 2);
    EXPECT_EQ(get8(fs::mode), 0);
    EXPECT_EQ(get8(fs::busy), 0);
    EXPECT_EQ(get32(fs::process), 0u);
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);
    ASSERT_EQ(remove_->count(), 1u);
    EXPECT_EQ(remove_->call().a[0], 4u);  // kind 4 even with the kind choice set
    EXPECT_EQ(get8(kObject + 0x22), 1);   // the covered picture stays
    EXPECT_EQ(alpha(), 255);
}

TEST_F(FadeTest, ModeTwoStartsCoveredAndRampsDownToTheEnd) {
    for (uint32_t kind : {0u, 1u}) {
        handler_ = sym::fade_setup;
        put8(fs::mode, 0);
        start({.ramp = 30, .mode = 2, .kind = kind});
        frame();
        EXPECT_EQ(alpha(), 255);
        EXPECT_EQ(blend(), 0);
        put16(sym::frame_hold_word, 2);
        for (int c = 29; c >= 1; c--) {
            frame();
            EXPECT_EQ(alpha(), c * 255 / 30) << c;
            EXPECT_EQ(blend(), 0x1002);
            EXPECT_EQ(get16(sym::frame_hold_word), 0);
            EXPECT_EQ(get8(kObject + 0x22), 1);
        }
        const size_t destroyed = destroy_->count();
        frame();
        EXPECT_EQ(get8(kObject + 0x22), 0);
        EXPECT_EQ(get8(fs::mode), 2);
        EXPECT_EQ(get8(fs::busy), 0);
        EXPECT_EQ(get32(fs::process), 0u);
        EXPECT_EQ(destroy_->count(), destroyed + 1);
        EXPECT_EQ(remove_->calls().back().a[0], kind != 0 ? 0x80u : 4u);
    }
}

TEST_F(FadeTest, OtherModesHoldForTheHoldLengthOrUntilEndedFromOutside) {
    // Mode 3, hold 2: ramp 2, a flip, two hold frames, ramp 2.
    start({.ramp = 2, .hold = 2, .mode = 3});
    frame();
    frame();
    EXPECT_EQ(alpha(), 127);
    frame();
    EXPECT_EQ(alpha(), 255);
    frame(true);
    frame();
    EXPECT_EQ(handler_, sym::fade_hold);
    frame();
    EXPECT_EQ(handler_, sym::fade_hold);
    EXPECT_EQ(blend(), 0);
    frame();
    EXPECT_EQ(handler_, sym::fade_ramp_down);
    EXPECT_EQ(blend(), 0x1002);
    EXPECT_EQ(alpha(), 255);
    EXPECT_EQ(get8(fs::mode), 0xA3);
    EXPECT_EQ(get16(fs::step), 2);
    frame();
    EXPECT_EQ(alpha(), 127);
    frame();
    EXPECT_EQ(get8(kObject + 0x22), 0);
    EXPECT_EQ(get8(fs::mode), 3);

    // Hold 0: modes 0 and 3 keep the colour on screen.
    for (uint32_t mode : {0u, 3u}) {
        handler_ = sym::fade_setup;
        put8(fs::mode, 0);
        start({.ramp = 1, .hold = 0, .mode = mode});
        for (int i = 0; i < 300; i++) frame(true);
        EXPECT_EQ(handler_, sym::fade_hold) << mode;
        EXPECT_EQ(alpha(), 255);
        EXPECT_EQ(get8(kObject + 0x22), 1);
        EXPECT_EQ(get8(fs::busy), 1);
    }
}

TEST_F(FadeTest, AZeroRampEndsTheRampDownAtOnce) {
    start({.ramp = 0, .mode = 2});
    frame();
    frame();
    EXPECT_EQ(get8(kObject + 0x22), 0);
    EXPECT_EQ(get8(fs::busy), 0);
    EXPECT_EQ(destroy_->count(), 1u);
}

TEST_F(FadeTest, HandlersLeaveThePictureAloneWhenTheRectangleWasNotMade) {
    object_create_->does([](uint8_t*, MipsContext* c) { c->r2 = 0; });
    start({.ramp = 2, .mode = 2});
    frame();
    const auto before = snapshot();
    frame();
    frame();
    expect_only_changed(before, {{fs::step, fs::step + 2},
                                 {fs::mode, fs::mode + 1},
                                 {fs::busy, fs::busy + 1},
                                 {fs::process, fs::process + 4},
                                 {sym::frame_hold_word, sym::frame_hold_word + 2},
                                 {sym::process_object_list, sym::process_object_list + 4}});
    EXPECT_EQ(get8(fs::busy), 0);
}

}  // namespace
