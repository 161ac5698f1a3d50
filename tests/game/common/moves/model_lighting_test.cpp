// The fighter's model in and out of the effect draw pass.
#include <gtest/gtest.h>

#include "moves_fixture.h"

namespace {

using moves_test::MovesTest;

class ModelLightingTest : public MovesTest {
protected:
    void SetUp() override {
        MovesTest::SetUp();
        for (uint32_t i = 0; i < 8; i++) {
            put16(object(i) + 0x28, 0x1003);
            put32(model(i) + 0x34, 0x80123400 + i);
        }
        spawn_ = &fake(sym::kind_slot_spawn);
        remove_ = &fake(sym::kind_slot_remove);
        reset_ = &fake(sym::common::effect_lights_reset);
        // Clears the extra lists of the objects chained from the process, as
        // the real routine does.
        unmark_ = &fake(sym::process_parts_unmark).does([this](uint8_t*, MipsContext* c) {
            EXPECT_EQ(static_cast<uint32_t>(c->r4), kFighter);
            for (uint32_t i = 0; i < 8; i++) put32(model(i) + 0x34, 0);
        });
    }

    testkit::Fake* spawn_ = nullptr;
    testkit::Fake* remove_ = nullptr;
    testkit::Fake* reset_ = nullptr;
    testkit::Fake* unmark_ = nullptr;
};

TEST_F(ModelLightingTest, PassMaskReplacesTheMaskOfEachPartOnly) {
    for (uint32_t parts : {0u, 1u, 3u}) {
        SCOPED_TRACE(parts);
        list_parts(parts);
        for (uint32_t i = 0; i < 8; i++) put16(object(i) + 0x28, 0x1003);
        call(sym::common::model_parts_set_pass_mask, {kFighter, kList, 0xABC00040});
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(get16(object(i) + 0x28), i < parts ? 0x0040 : 0x1003) << i;
    }
}

TEST_F(ModelLightingTest, LightsOnPutsThePartsIntoTheEffectPassWithTheirLists) {
    list_parts(3);
    call(sym::common::model_effect_lights_on, {kFighter, kList});
    ASSERT_EQ(spawn_->count(), 1u);
    EXPECT_EQ(spawn_->call().a[0], 0x40u);
    EXPECT_EQ(reset_->count(), 1u);
    const std::vector<uint32_t> order = {sym::kind_slot_spawn, sym::process_parts_unmark,
                                         sym::common::effect_lights_reset};
    EXPECT_EQ(call_log(), order);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get16(object(i) + 0x28), 0x40) << i;
    EXPECT_EQ(get16(object(3) + 0x28), 0x1003);
    // The lists are hung after the old ones were cleared.
    EXPECT_EQ(get32(model(0) + 0x34), sym::common::effect_pass_dlist);
    EXPECT_EQ(get32(model(1) + 0x34), 0u);
    EXPECT_EQ(get32(model(2) + 0x34), sym::highlight_view_dl);

    // A second time leaves the same state (the kind slot decides about the
    // pass object).
    call(sym::common::model_effect_lights_on, {kFighter, kList});
    EXPECT_EQ(spawn_->count(), 2u);
    EXPECT_EQ(get32(model(0) + 0x34), sym::common::effect_pass_dlist);
    EXPECT_EQ(get32(model(2) + 0x34), sym::highlight_view_dl);
}

TEST_F(ModelLightingTest, OnePartModelGetsTheLastPartsListAndLosesItAgain) {
    list_parts(1);
    call(sym::common::model_effect_lights_on, {kFighter, kList});
    EXPECT_EQ(get32(model(0) + 0x34), sym::highlight_view_dl);
    call(sym::common::model_effect_lights_off, {kFighter, kList});
    EXPECT_EQ(get32(model(0) + 0x34), 0u);
    EXPECT_EQ(get16(object(0) + 0x28), 0x1000);
}

TEST_F(ModelLightingTest, LightsOffClearsTheFirstChainedAndTheLastListedPart) {
    list_parts(3);
    // The process's chain starts at an object that is not listed first.
    put32(kFighter + 0x24, object(5));
    const auto before = snapshot({{object(0), object(8)}});
    call(sym::common::model_effect_lights_off, {kFighter, kList});
    ASSERT_EQ(remove_->count(), 1u);
    EXPECT_EQ(remove_->call().a[0], 0x40u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(get16(object(i) + 0x28), 0x1000) << i;
    EXPECT_EQ(get32(model(5) + 0x34), 0u);
    EXPECT_EQ(get32(model(2) + 0x34), 0u);
    EXPECT_EQ(get32(model(0) + 0x34), 0x80123400u);
    expect_only_changed(before, {{object(0) + 0x28, object(0) + 0x2A},
                                 {object(1) + 0x28, object(1) + 0x2A},
                                 {object(2) + 0x28, object(2) + 0x2A},
                                 {model(2) + 0x34, model(2) + 0x38},
                                 {model(5) + 0x34, model(5) + 0x38}});
    EXPECT_EQ(reset_->count(), 0u);
}

TEST_F(ModelLightingTest, AModelWithoutPartsGetsNoLists) {
    list_parts(0);
    unmark_->does([](uint8_t*, MipsContext*) {});
    const auto before = snapshot({{object(0), object(8)}});
    call(sym::common::model_effect_lights_on, {kFighter, kList});
    expect_only_changed(before, {});
    // Off clears only the list of the first chained object.
    call(sym::common::model_effect_lights_off, {kFighter, kList});
    expect_only_changed(before, {{model(0) + 0x34, model(0) + 0x38}});
}

}  // namespace
