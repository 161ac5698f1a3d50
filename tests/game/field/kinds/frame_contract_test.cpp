// The frame contract of a kind's behaviour: a result of 1 keeps the object
// unless its position has left -1000..1000, and the velocity then moves it.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/field.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kProcess = 0x80600000, kObjects = 0x80602000, kBehaviour = 0x80700100, kKind = 7;

class FieldFrameContractTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        destroy_ = &fake(sym::process_destroy);
        goto_ = &fake(sym::process_goto);
        freeze_ = &fake(sym::state_flag_bc025).returns(0);
        behaviour_ = &fake(kBehaviour).returns(1);
        put8(kProcess + 0x91, kKind);
        put32(sym::field::field_variant_update_routines + 4 * kKind, kBehaviour);
        putf(kProcess + 0x40, 0.25f);
    }
    testkit::Fake *destroy_, *goto_, *freeze_, *behaviour_;
};

TEST_F(FieldFrameContractTest, ObjectEndsOnlyPastTheBounds) {
    const struct {
        float x;
        bool ends;
    } cases[] = {{1000.0f, false}, {1000.5f, true}, {-1000.0f, false}, {-1000.5f, true}};
    for (const auto& c : cases) {
        const size_t destroyed = destroy_->count();
        putf(kProcess + 0x94, c.x);
        call(sym::field::field_object_update, {kProcess, kObjects});
        EXPECT_EQ(destroy_->count(), destroyed + (c.ends ? 1 : 0)) << c.x;
        if (!c.ends) EXPECT_EQ(getf(kProcess + 0x94), c.x + 0.25f) << c.x;
    }
}

TEST_F(FieldFrameContractTest, FrozenObjectsStandStillAndAKindWithoutBehaviourIsLeftAlone) {
    putf(kProcess + 0x94, 5.0f);
    freeze_->returns(1);
    call(sym::field::field_object_update, {kProcess, kObjects});
    EXPECT_EQ(behaviour_->count(), 1u);
    EXPECT_EQ(getf(kProcess + 0x94), 5.0f);

    put32(sym::field::field_variant_update_routines + 4 * kKind, 0);
    putf(kProcess + 0x94, 2000.0f);
    freeze_->returns(0);
    call(sym::field::field_object_update, {kProcess, kObjects});
    EXPECT_EQ(behaviour_->count(), 1u);
    EXPECT_EQ(destroy_->count(), 0u);
    EXPECT_EQ(getf(kProcess + 0x94), 2000.0f);
}

}  // namespace
