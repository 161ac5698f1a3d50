// The camera director over the real process system: a mode switch replaces
// the camera mode process in its own record, so the game state's pointer to it
// stays valid without being written, and mode -1 parks the same process.
#include <gtest/gtest.h>

#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }

class CameraSwitchTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kHeap = 0x80400000, kControllerDescriptor = 0x80300000;
    static constexpr uint32_t kStartHandlers = 0x80ABC000;  // the modes' start handlers, never run here

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::heap_alloc).does([this](uint8_t*, MipsContext* c) {
            const uint32_t block = heap_;
            heap_ = (heap_ + static_cast<uint32_t>(c->r4) + 7) & ~7u;
            c->r2 = sext32(block);
        });
        fake(sym::heap_free);
        fake(sym::angle_cos).returns_f(1.0f);
        fake(sym::angle_sin).returns_f(0.0f);
        fake(sym::collision_probe_any).returns(0);
        call(sym::process_system_init, {8, 8, 4, 4, 4});
        // The root sentinels' priorities, as the frame set-up writes them.
        put32(sym::root_process_sentinel + game::boot::process_record::priority, 0xFFFFFFFF);
        put32(sym::root_object_sentinel + game::boot::display_object::priority, 0xFFFFFFFF);

        const uint32_t modes[] = {
            sym::camera_mode0_descriptor, sym::camera_mode1_descriptor, sym::camera_mode2_descriptor,
            sym::camera_mode3_descriptor, sym::camera_mode4_descriptor, sym::camera_mode5_descriptor,
            sym::camera_mode6_descriptor, sym::camera_mode7_descriptor, sym::camera_mode8_descriptor};
        for (uint32_t m = 0; m < 9; m++) descriptor(modes[m], 0x100 + m, kStartHandlers + 4 * m);
        // The controller process and its camera mode child, not started yet.
        descriptor(kControllerDescriptor, 0x10, 0);
        descriptor(kControllerDescriptor + 0x20, 0x11, 0);
        controller_ = call(sym::process_create_root, {kControllerDescriptor});
        mode_process_ = call(sym::process_create_child, {controller_, kControllerDescriptor + 0x20});
        ASSERT_NE(mode_process_, 0u);
        put32(gs(0x24C), mode_process_);
    }

    void descriptor(uint32_t at, uint32_t id, uint32_t main) {
        put32(at + 0x00, id);
        put32(at + 0x04, 0);
        put32(at + 0x08, 0);
        put32(at + 0x0C, main);
        put32(at + 0x10, 0);
    }
    void request(int8_t mode) {
        put8(gs(0x2AD), 1);
        put8(gs(0x2AE), static_cast<uint8_t>(mode));
        put8(gs(0x2B5), 1);
    }
    void run_director() { call(sym::func_8010DD4C_100651C, {controller_, sym::process_object_list}); }
    void expect_mode_process(uint32_t id, uint32_t main) {
        EXPECT_EQ(get32(gs(0x24C)), mode_process_);
        EXPECT_EQ(get32(mode_process_ + 0x10), id);
        EXPECT_EQ(get32(mode_process_ + 0x1C), main);
        EXPECT_EQ(get32(mode_process_ + 0x0C), controller_);
        EXPECT_EQ(call(sym::process_count_used), 2u);
    }

    uint32_t heap_ = kHeap, controller_ = 0, mode_process_ = 0;
};

TEST_F(CameraSwitchTest, ModeProcessIsReplacedInItsOwnRecord) {
    put8(sym::camera_mode_requested, 3);
    run_director();  // the first frame of the area starts the requested mode
    expect_mode_process(0x103, kStartHandlers + 12);

    request(6);
    run_director();
    expect_mode_process(0x106, kStartHandlers + 24);

    request(6);
    run_director();  // the running mode: nothing changes
    expect_mode_process(0x106, kStartHandlers + 24);
    EXPECT_EQ(get8(gs(0x2AD)), 1u);

    request(-1);
    run_director();
    expect_mode_process(0x106, sym::camera_mode_none);
    EXPECT_EQ(get8(gs(0x2AD)), 0u);

    request(0);
    run_director();
    expect_mode_process(0x100, kStartHandlers);
}

}  // namespace
