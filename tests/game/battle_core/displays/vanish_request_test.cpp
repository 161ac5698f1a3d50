// Vanish effect request: one vanish process for the fighter on the first
// call, nothing more while it runs, 1 once it has finished, and 1 at once
// (state finished) when no process could be had.
#include <gtest/gtest.h>

#include "sym/battle_core.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kFighter = 0x80302000, kVanish = 0x80302400;
constexpr uint32_t kState = sym::game_state + 0xB9A;

class VanishRequestTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        create_ = &fake(sym::process_create_child).returns(kVanish);
    }
    uint32_t request() { return call(sym::battle_core::battle_core_defeat_effect, {kFighter}); }
    testkit::Fake* create_ = nullptr;
};

TEST_F(VanishRequestTest, StartsOnceAndAnswersWhenFinished) {
    EXPECT_EQ(request(), 0u);
    ASSERT_EQ(create_->count(), 1u);
    EXPECT_EQ(create_->call().a[0], kFighter);
    EXPECT_EQ(create_->call().a[1], sym::battle_core::vanish_process_descriptor);
    EXPECT_EQ(get32(sym::battle_core::silhouette_target), kFighter);
    EXPECT_EQ(get16(kState), 1);

    EXPECT_EQ(request(), 0u);
    EXPECT_EQ(request(), 0u);
    EXPECT_EQ(create_->count(), 1u);

    put16(kState, 2);  // the vanish process has ended
    EXPECT_EQ(request(), 1u);
    EXPECT_EQ(request(), 1u);
    EXPECT_EQ(create_->count(), 1u);
    EXPECT_EQ(get16(kState), 2);
}

TEST_F(VanishRequestTest, NoFreeProcessLetsTheFighterLeave) {
    create_->returns(0);
    EXPECT_EQ(request(), 1u);
    EXPECT_EQ(get16(kState), 2);
    EXPECT_EQ(get32(sym::battle_core::silhouette_target), 0u);
    EXPECT_EQ(request(), 1u);
    EXPECT_EQ(create_->count(), 1u);
}

}  // namespace
