// The video-interface layer of the console library.
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace {

using namespace game::boot;
using engine_test::EngineTest;

constexpr uint32_t kViQueue = sym::vi_manager_state;
constexpr uint32_t kRegs = 0xA4400000;
constexpr uint32_t kMode = sym::vi_mode_table;

class ViTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // An NTSC low-resolution mode record.
        put32(kMode + 0x04, 0x311E);      // control
        put32(kMode + 0x08, 320);         // width
        put32(kMode + 0x0C, 0x03E52239);  // burst
        put32(kMode + 0x10, 525);
        put32(kMode + 0x14, 0x0C15);
        put32(kMode + 0x18, 0x0C150C15);
        put32(kMode + 0x1C, 0x006C02EC);
        put32(kMode + 0x20, 0x200);
        put32(kMode + 0x28, 640);  // field 0: origin offset
        put32(kMode + 0x2C, 0x400);
        put32(kMode + 0x30, 0x002501FF);
        put32(kMode + 0x34, 0x000E0204);
        put32(kMode + 0x38, 2);
    }
};

TEST_F(ViTest, ManagerStartsOnceWithTheVideoEvent) {
    auto& events = fake(sym::osSetEventMesg);
    auto& create = fake(sym::osCreateThread).records_stack(2);
    fake(sym::osStartThread);
    fake(sym::osCreateMesgQueue);
    args({254});
    run_at(sym::vi_manager_create);
    run_at(sym::vi_manager_create);
    ASSERT_EQ(create.count(), 1u);
    EXPECT_EQ(create.call().a[0], sym::vi_manager_thread_record);
    EXPECT_EQ(create.call().a[1], 0u);
    EXPECT_EQ(create.call().a[2], sym::vi_manager_thread);
    EXPECT_EQ(create.call().stack[0], 0x800CE920u);
    EXPECT_EQ(create.call().stack[1], 254u);
    ASSERT_EQ(events.count(), 1u);
    EXPECT_EQ(events.call().a[0], os::kEventVi);
    EXPECT_EQ(events.call().a[1], kViQueue);
}

TEST_F(ViTest, RetracesSwapFramebuffersProgramRegistersAndSendEvents) {
    args({kMode});
    run_at(sym::vi_set_mode);
    args({0x4A});  // gamma off, gamma dither off, dither filter on
    run_at(sym::vi_set_special_features);
    args({0x80300000, 666, 2});  // every second retrace
    run_at(sym::vi_set_event);
    args({0x8038F800});
    run_at(sym::vi_swap_buffer);
    run_at(sym::vi_get_next_framebuffer);
    EXPECT_EQ(v0(), 0x8038F800u);
    run_at(sym::vi_get_current_framebuffer);
    EXPECT_EQ(v0(), 0u);  // not on screen before the retrace

    script(kViQueue, {13, 13, 13, 13});
    run_thread(get_function(sym::vi_manager_thread), 0);
    run_at(sym::vi_get_current_framebuffer);
    EXPECT_EQ(v0(), 0x8038F800u);
    EXPECT_EQ(get32(kRegs + 0x00), (0x311Eu & ~0x0Cu) | 0x10000u);
    EXPECT_EQ(get32(kRegs + 0x04), 0x0038F800u + 640);
    EXPECT_EQ(get32(kRegs + 0x08), 320u);
    EXPECT_EQ(get32(kRegs + 0x0C), 2u);
    EXPECT_EQ(get32(kRegs + 0x28), 0x002501FFu);
    EXPECT_EQ(get32(kRegs + 0x34), 0x400u);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], std::make_pair(0x80300000u, 666u));

    // Blanked: the status register scans out nothing.
    args({1});
    run_at(sym::vi_black);
    script(kViQueue, {13});
    run_thread(get_function(sym::vi_manager_thread), 0);
    EXPECT_EQ(get32(kRegs) & 3u, 0u);
}

}  // namespace
