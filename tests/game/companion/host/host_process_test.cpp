// The host process: one at a time, created from its descriptor on its layer,
// and the test of its end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kit.h"
#include "sym/companion.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace host_process_test {
namespace {

constexpr uint32_t kHost = 0x80600000;

namespace cp = sym::companion;

class HostProcessTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        for (uint32_t i = 0; i < 5; i++) put32(cp::host_process_descriptor + 4 * i, 0x11110000 + i);
        spawn_ = &fake(sym::process_spawn).records_stack(3).does([this](uint8_t*, MipsContext* c) {
            c->r2 = free_ ? kHost : 0;
        });
    }

    bool free_ = true;
    testkit::Fake* spawn_;
};

TEST_F(HostProcessTest, SpawnCreatesTheProcessFromItsDescriptorOnLayerThree) {
    EXPECT_EQ(call(cp::host_process_absent), 1u);
    EXPECT_EQ(call(cp::host_process_spawn), 1u);
    ASSERT_EQ(spawn_->count(), 1u);
    const auto& s = spawn_->call();
    EXPECT_EQ(s.a[0], 0u);
    EXPECT_EQ(s.a[1], 0x11110000u);
    EXPECT_EQ(s.a[2], 0x11110001u);
    EXPECT_EQ(s.a[3], 0x11110002u);
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{0x11110003, 0x11110004, 3}));
    EXPECT_EQ(get32(cp::host_process_ptr), kHost);
    EXPECT_EQ(call(cp::host_process_absent), 0u);
}

TEST_F(HostProcessTest, SecondSpawnInARowReturnsZeroAndCreatesNothing) {
    ASSERT_EQ(call(cp::host_process_spawn), 1u);
    EXPECT_EQ(call(cp::host_process_spawn), 0u);
    EXPECT_EQ(spawn_->count(), 1u);
    EXPECT_EQ(get32(cp::host_process_ptr), kHost);

    // Once the process has ended (its handler clears the pointer), another
    // can be started.
    put32(cp::host_process_ptr, 0);
    EXPECT_EQ(call(cp::host_process_absent), 1u);
    EXPECT_EQ(call(cp::host_process_spawn), 1u);
    EXPECT_EQ(spawn_->count(), 2u);
}

TEST_F(HostProcessTest, RefusedSpawnLeavesNoProcessSoTheWaitEndsAtOnce) {
    free_ = false;
    EXPECT_EQ(call(cp::host_process_spawn), 0u);
    EXPECT_EQ(get32(cp::host_process_ptr), 0u);
    EXPECT_EQ(call(cp::host_process_absent), 1u);
    // Nothing is held: the next try asks again.
    free_ = true;
    EXPECT_EQ(call(cp::host_process_spawn), 1u);
    EXPECT_EQ(spawn_->count(), 2u);
}

}  // namespace
}  // namespace host_process_test
