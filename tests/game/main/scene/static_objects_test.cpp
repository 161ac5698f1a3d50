// Static object processes: the object each start handler makes, the model at
// the remembered pose, and the hand-over to the empty handler.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class StaticObjectsTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kObject = 0x80310000, kModelRec = 0x80310100;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kObject + 0x2C, kModelRec);
        create_ = &fake(sym::object_create_forward).does([this](uint8_t*, MipsContext* c) {
            put32(kProcess + 0x24, kObject);
            c->r2 = sext32(kObject);
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext*) {
            put32(sym::process_object_list, get32(kProcess + 0x24));
        });
        goto_ = &fake(sym::process_goto);
        putf(sym::stored_pose_model_scale, 0.375f);
        const uint16_t pose[] = {static_cast<uint16_t>(-120), 35, 4000, 0xFFFF, 0x2345, 0x8001};
        for (uint32_t i = 0; i < 6; i++) put16(sym::game_state + 0x112 + 2 * i, pose[i]);
    }

    void run(uint32_t handler) { call(handler, {kProcess, sym::process_object_list}); }

    void expect_started() {
        ASSERT_EQ(create_->count(), 1u);
        EXPECT_EQ(create_->call().a[0], kProcess);
        EXPECT_EQ(create_->call().a[1], sym::spawn_model_object_descriptor);
        ASSERT_EQ(list_->count(), 1u);
        EXPECT_EQ(list_->call().a[0], kProcess);
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kProcess);
        EXPECT_EQ(goto_->call().a[1], sym::handler_nop);
    }

    testkit::Fake *create_ = nullptr, *list_ = nullptr, *goto_ = nullptr;
};

TEST_F(StaticObjectsTest, PlainObjectIsMadeAndLeftAlone) {
    run(sym::plain_object_start);
    expect_started();
    EXPECT_EQ(get32(kModelRec + 0x28), 0u);
    EXPECT_EQ(get32(kModelRec + 0x18), 0u);
}

TEST_F(StaticObjectsTest, StoredPoseModelTakesThePoseOnce) {
    run(sym::stored_pose_model_start);
    expect_started();
    EXPECT_EQ(get16(kModelRec + 0x00), 115u);
    EXPECT_EQ(get32(kModelRec + 0x28), 0x03000210u);
    EXPECT_EQ(getf(kModelRec + 0x04), -120.0f);
    EXPECT_EQ(getf(kModelRec + 0x08), 35.0f);
    EXPECT_EQ(getf(kModelRec + 0x0C), 4000.0f);
    // The angles are copied bit for bit, not masked to 13 bits.
    EXPECT_EQ(get16(kModelRec + 0x10), 0xFFFFu);
    EXPECT_EQ(get16(kModelRec + 0x12), 0x2345u);
    EXPECT_EQ(get16(kModelRec + 0x14), 0x8001u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(getf(kModelRec + 0x18 + 4 * i), 0.375f);

    // The empty handler does nothing, so later pose changes move nothing.
    put16(sym::game_state + 0x112, 7);
    for (uint32_t handler : {sym::handler_nop, sym::func_801277B0_101FF80}) run(handler);
    EXPECT_EQ(getf(kModelRec + 0x04), -120.0f);
    EXPECT_EQ(goto_->count(), 1u);
}

TEST_F(StaticObjectsTest, NoObjectStillSwitchesToTheEmptyHandler) {
    create_->does(nullptr).returns(0);
    put32(sym::process_object_list, 0);
    run(sym::stored_pose_model_start);
    ASSERT_EQ(goto_->count(), 1u);
    EXPECT_EQ(goto_->call().a[1], sym::handler_nop);
    EXPECT_EQ(get32(0), 0u);
    EXPECT_EQ(get32(0x2C), 0u);
}

}  // namespace
