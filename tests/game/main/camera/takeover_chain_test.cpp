// The camera take-over start chain: asking for the take-over, waiting for
// C-down to be let go, and waiting for the take-over handlers before the
// process becomes the field camera.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kHeld = gs(0x9E), kCameraWord = gs(0x1DA), kReady = gs(0x1DC);
constexpr uint32_t kProcess = 0x80300000;

class TakeoverChainTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        request_ = &fake(sym::player_control_start_state3).returns(0);
        fake(sym::camera_get_angles).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), 0x1234);
            put16(static_cast<uint32_t>(c->r5), 0xFF00);
        });
        fake(sym::camera_get_roll).does([this](uint8_t*, MipsContext* c) {
            put16(static_cast<uint32_t>(c->r4), 0x77);
        });
        goto_ = &fake(sym::process_goto);
    }
    void run_handler(uint32_t handler) { call(handler, {kProcess, 0x80300200}); }
    uint32_t next_handler() const { return goto_->calls().back().a[1]; }

    testkit::Fake *request_ = nullptr, *goto_ = nullptr;
};

TEST_F(TakeoverChainTest, StartRecordsTheCameraAnglesOnceTheTakeOverIsGranted) {
    put_bytes(sym::look_state, {0xAA, 0xAA, 0xBB, 0xBB, 0xCC, 0xCC});
    const testkit::Snapshot before = snapshot();
    run_handler(sym::camera_takeover_start);
    ASSERT_EQ(request_->count(), 1u);
    EXPECT_EQ(request_->call().a[0], 0u);
    EXPECT_EQ(goto_->count(), 0u);
    expect_only_changed(before, {});

    request_->returns(1);
    run_handler(sym::camera_takeover_start);
    EXPECT_EQ(get16(sym::look_state), 0x1234);
    EXPECT_EQ(get16(sym::look_state + 2), 0xFF00);
    EXPECT_EQ(get16(sym::look_state + 4), 0x77);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[0], kProcess);
    EXPECT_EQ(next_handler(), sym::camera_takeover_wait_release);
}

TEST_F(TakeoverChainTest, WaitsForCDownToBeLetGoThenForTheTakeOverHandlers) {
    put16(kHeld, 0xFFFF);
    run_handler(sym::camera_takeover_wait_release);
    EXPECT_EQ(goto_->count(), 0u);
    put16(kHeld, 0xFFFB);  // everything but C-down
    run_handler(sym::camera_takeover_wait_release);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(next_handler(), sym::camera_takeover_wait_ready);

    for (uint32_t mode : {sym::approach_active, sym::eye_y_settling, sym::look_y_settling}) put8(mode, 1);
    for (uint16_t not_ready : {0, 2, 0x101}) {
        put16(kReady, not_ready);
        run_handler(sym::camera_takeover_wait_ready);
    }
    EXPECT_EQ(goto_->count(), 1u);
    EXPECT_EQ(get16(kCameraWord), 0);
    EXPECT_EQ(get8(sym::approach_active), 1);

    put16(kReady, 1);
    const testkit::Snapshot before = snapshot();
    run_handler(sym::camera_takeover_wait_ready);
    EXPECT_EQ(get16(kCameraWord), 2);
    for (uint32_t mode : {sym::approach_active, sym::eye_y_settling, sym::look_y_settling}) EXPECT_EQ(get8(mode), 0);
    ASSERT_EQ(goto_->count(), 2u);
    EXPECT_EQ(goto_->call(1).a[0], kProcess);
    EXPECT_EQ(next_handler(), sym::field_camera_update);
    expect_only_changed(before, {{kCameraWord, kCameraWord + 2},
                                 {sym::approach_active, sym::approach_active + 1},
                                 {sym::eye_y_settling, sym::eye_y_settling + 1},
                                 {sym::look_y_settling, sym::look_y_settling + 1}});
}

}  // namespace
