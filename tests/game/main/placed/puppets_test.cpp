// Puppets: the spawn, the commands refused until the kind actor's model is set
// up, the three play modes frame by frame, placement and turning, the part
// commands over the shared object array, the release with its 30 frames and
// the attachment to an owner.
#include <gtest/gtest.h>

#include <map>

#include "placed_fixture.h"

namespace placed_test {
namespace {

constexpr uint32_t kAnimation = 0x80246000;
constexpr uint32_t kState = 0x80247000;
constexpr uint32_t kOther = 0x80270000, kOtherObject = 0x80271000;
constexpr uint32_t kParent = 0x80272000;
constexpr uint32_t kOut = 0x80273000;

class PuppetTest : public PlacedTest {
protected:
    void SetUp() override {
        PlacedTest::SetUp();
        spawn_ = &fake(sym::process_spawn).records_stack(3).returns(kProcess);
        fake(sym::process_set_flag1).does([](uint8_t* r, MipsContext* c) {
            const uint32_t p = static_cast<uint32_t>(c->r4);
            dirura::mem_w16(r, p + 0x28, dirura::mem_u16(r, p + 0x28) | 2);
        });
        fake(sym::process_flag1_test).does([](uint8_t* r, MipsContext* c) {
            c->r2 = (dirura::mem_u16(r, static_cast<uint32_t>(c->r4) + 0x28) >> 1) & 1;
        });
        pausable_ = &fake(sym::process_set_pausable);
        start_ = &fake(sym::actor_start_by_kind).records_stack(1);
        parts_ = &fake(sym::model_set_parts_vec3).records_stack(1);
        animate_ = &fake(sym::model_animate).does([this](uint8_t*, MipsContext* c) { c->r2 = end_ ? 1 : 0; });
        animate_ex_ =
            &fake(sym::model_animate_ex).records_stack(2).does([this](uint8_t*, MipsContext* c) { c->r2 = end_; });
        destroy_ = &fake(sym::process_destroy);
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            const uint32_t p = static_cast<uint32_t>(c->r4);
            listed_.push_back(p);
            for (uint32_t i = 0; i < 4; i++) put32(kList + 4 * i, p == kProcess ? object(i) : kOtherObject + 0x40 * i);
        });
        for (uint32_t i = 0; i < 4; i++) put32(object(i) + 0x2C, slot(i));
        put32(sym::run_current_process, kOther);
        put32(sym::puppet_mode_table + 0, 0);
        put32(sym::puppet_mode_table + 4, sym::puppet_mode_animate);
        put32(sym::puppet_mode_table + 8, sym::puppet_mode_animate_to);
        put32(sym::puppet_mode_table + 12, sym::puppet_mode_animate_to_then_play);
        for (uint32_t i = 0; i < 5; i++) put32(sym::puppet_descriptor + 4 * i, 0x11110000 + i);
        put32(sym::game_state + 0x3C, kParent);
        put16(kAnimation + 0x0C, 3);
        put32(kState + 0, 0x00050000);
        put32(kState + 4, 7);
        putf(kState + 8, 0.5f);
    }

    uint32_t cmd(uint32_t routine, std::initializer_list<uint32_t> a) { return call(routine, a); }

    // A spawned puppet whose kind actor set-up has run.
    void make_ready() {
        ASSERT_EQ(cmd(sym::puppet_spawn, {0x42}), kProcess);
        put32(kProcess + 0x5C, kAnimation);
        start(sym::puppet_init);
        frames();
    }
    uint8_t mode() const { return get8(kProcess + 0x91); }

    testkit::Fake *spawn_, *pausable_, *start_, *parts_, *animate_, *animate_ex_, *destroy_, *list_;
    std::vector<uint32_t> listed_;
    uint32_t end_ = 0;
};

TEST_F(PuppetTest, ASpawnedPuppetRefusesCommandsUntilItsModelIsSetUp) {
    put32(kProcess + 0x2C, 0x1);
    putf(kProcess + 0x44, 9.0f);
    ASSERT_EQ(cmd(sym::puppet_spawn, {0xABCD0042}), kProcess);
    const testkit::FakeCall& s = spawn_->call();
    EXPECT_EQ(s.a[0], kParent);
    EXPECT_EQ((std::vector<uint32_t>{s.a[1], s.a[2], s.a[3]}),
              (std::vector<uint32_t>{0x11110000, 0x11110001, 0x11110002}));
    EXPECT_EQ(s.stack, (std::vector<uint32_t>{0x11110003, 0x11110004, 1}));
    EXPECT_EQ(get16(kProcess + 0x28) & 2, 2);
    EXPECT_EQ(get8(kProcess + 0x90), 1);
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x21u);
    EXPECT_EQ(getf(kProcess + 0x44), 0.0f);
    EXPECT_EQ(get16(kProcess + 0x92), 0x42);

    const auto before = snapshot();
    const std::pair<uint32_t, uint32_t> refusals[] = {
        {sym::puppet_set_position, 0}, {sym::puppet_get_yaw, 0xFFFF},  {sym::puppet_get_part_count, 0xFFFF},
        {sym::puppet_is_moving, 1},    {sym::puppet_play_anim, 0},     {sym::puppet_get_part_byte, 0xFFFF},
        {sym::puppet_stop, 0},         {sym::puppet_set_part_word, 0}, {sym::puppet_is_ready, 0},
    };
    for (const auto& [routine, answer] : refusals) {
        EXPECT_EQ(cmd(routine, {kProcess, kState, 0}), answer) << std::hex << routine;
    }
    expect_only_changed(before, {});

    // The start makes the process its own kind actor; the set-up then enters
    // the puppet's init, which makes it ready and idle at the origin.
    start(sym::puppet_start);
    frames();
    EXPECT_EQ(pausable_->call().a[0], kProcess);
    const testkit::FakeCall& a = start_->call();
    EXPECT_EQ((std::vector<uint32_t>{a.a[0], a.a[1], a.a[2], a.a[3], a.stack[0]}),
              (std::vector<uint32_t>{kProcess, 0x42, 0, 3, sym::puppet_init}));
    put32(kProcess + 0x5C, kAnimation);
    putf(slot(0) + 0x04, 5.0f);
    start(sym::puppet_init);
    frames();
    EXPECT_EQ(handler(), sym::puppet_update);
    EXPECT_EQ(getf(slot(0) + 0x04), 0.0f);
    EXPECT_EQ(get8(kProcess + 0x90), 0);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(get32(slot(i) + 0x24), i < 3 ? 0x100u : 0u) << i;
    EXPECT_EQ(cmd(sym::puppet_is_moving, {kProcess}), 0u);
    EXPECT_EQ(cmd(sym::puppet_get_part_count, {kProcess}), 3u);
}

TEST_F(PuppetTest, NoProcessNoPuppet) {
    spawn_->returns(0);
    const auto before = snapshot();
    EXPECT_EQ(cmd(sym::puppet_spawn, {7}), 0u);
    expect_only_changed(before, {});
}

TEST_F(PuppetTest, ThePlayModesRunFrameByFrame) {
    make_ready();
    // Mode 1: the state goes on every part in the next frame, then it plays.
    EXPECT_EQ(cmd(sym::puppet_play_anim, {kProcess, kState}), 1u);
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(get8(kProcess + 0x90), 2);
    EXPECT_EQ(get_bytes(kProcess + 0x98, 12), get_bytes(kState, 12));
    frames(2);
    ASSERT_EQ(parts_->count(), 1u);
    const testkit::FakeCall& p = parts_->call();
    EXPECT_EQ((std::vector<uint32_t>{p.a[0], p.a[1], p.a[2], p.a[3], p.stack[0]}),
              (std::vector<uint32_t>{kList, 0x00050000, 7, f32_bits(0.5f), 0xFFFFFF}));
    EXPECT_EQ(get8(kProcess + 0x90), 0);
    ASSERT_EQ(animate_->count(), 2u);
    EXPECT_EQ(animate_->call().a[0], kList);
    EXPECT_EQ(animate_->call().a[1], kAnimation);
    EXPECT_EQ(cmd(sym::puppet_is_moving, {kProcess}), 1u);
    end_ = 1;
    frames(2);
    EXPECT_EQ(animate_->count(), 3u);  // idle after the end
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(cmd(sym::puppet_is_moving, {kProcess}), 0u);

    // Mode 2 animates toward the state with its parameter until the end.
    end_ = 0;
    EXPECT_EQ(cmd(sym::puppet_play_anim_mode2, {kProcess, kState, 0xABCD0009}), 1u);
    EXPECT_EQ(get8(kProcess + 0x90), 0);
    frames(2);
    ASSERT_EQ(animate_ex_->count(), 2u);
    const testkit::FakeCall& x = animate_ex_->call();
    EXPECT_EQ((std::vector<uint32_t>{x.a[0], x.a[1], x.a[2], x.a[3], x.stack[0], x.stack[1]}),
              (std::vector<uint32_t>{kList, kAnimation, 0x00050000, 7, f32_bits(0.5f), 9}));
    end_ = 1;
    frames();
    EXPECT_EQ(mode(), 0);

    // Mode 3 goes on in mode 1 with the state pending.
    EXPECT_EQ(cmd(sym::puppet_play_anim_mode3, {kProcess, kState, 4}), 1u);
    frames();
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(get8(kProcess + 0x90), 2);
    frames();
    EXPECT_EQ(parts_->count(), 2u);
    EXPECT_EQ(mode(), 0);

    // A play command switches modes at once; stop idles.
    end_ = 0;
    cmd(sym::puppet_play_anim_mode2, {kProcess, kState, 1});
    cmd(sym::puppet_play_anim, {kProcess, kState});
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(cmd(sym::puppet_stop, {kProcess}), 1u);
    EXPECT_EQ(mode(), 0);
}

TEST_F(PuppetTest, PlacesTurnsAndMovesTheRoot) {
    make_ready();
    EXPECT_EQ(cmd(sym::puppet_set_position, {kProcess, f32_bits(1.5f), f32_bits(2.5f), f32_bits(-3.5f)}), 1u);
    EXPECT_EQ(cmd(sym::puppet_move_by, {kProcess, f32_bits(0.25f), f32_bits(-0.5f), f32_bits(1.0f)}), 1u);
    EXPECT_EQ(cmd(sym::puppet_get_position, {kProcess, kOut}), 1u);
    EXPECT_EQ(getf(kOut), 1.75f);
    EXPECT_EQ(getf(kOut + 4), 2.0f);
    EXPECT_EQ(getf(kOut + 8), -2.5f);
    EXPECT_EQ(getf(slot(0) + 0x04), 1.75f);

    EXPECT_EQ(cmd(sym::puppet_set_yaw, {kProcess, 0x2345}), 1u);
    EXPECT_EQ(cmd(sym::puppet_get_yaw, {kProcess}), 0x2345u);
    EXPECT_EQ(cmd(sym::puppet_turn_by, {kProcess, 0}), 1u);
    EXPECT_EQ(cmd(sym::puppet_get_yaw, {kProcess}), 0x0345u);
    cmd(sym::puppet_set_yaw, {kProcess, 0});
    cmd(sym::puppet_turn_by, {kProcess, 0xFFFF});
    EXPECT_EQ(cmd(sym::puppet_get_yaw, {kProcess}), 0x1FFFu);

    EXPECT_EQ(cmd(sym::puppet_set_velocity, {kProcess, f32_bits(4.0f), f32_bits(5.0f), f32_bits(6.0f)}), 1u);
    EXPECT_EQ(cmd(sym::puppet_get_velocity, {kProcess, kOut}), 1u);
    EXPECT_EQ(get_bytes(kOut, 12), get_bytes(kProcess + 0x40, 12));
    EXPECT_EQ(getf(kOut + 8), 6.0f);
}

TEST_F(PuppetTest, PartCommandsReachThePartsAndGiveTheArrayBack) {
    make_ready();
    listed_.clear();
    EXPECT_EQ(cmd(sym::puppet_set_part_byte, {kProcess, 0x101, 0x1AB}), 1u);
    EXPECT_EQ(get8(slot(1) + 0x4B), 0xAB);
    EXPECT_EQ(cmd(sym::puppet_get_part_byte, {kProcess, 1}), 0xABu);
    EXPECT_EQ(cmd(sym::puppet_set_part_word, {kProcess, 2, 0xDEADBEEF}), 1u);
    EXPECT_EQ(get32(slot(2) + 0x30), 0xDEADBEEFu);
    EXPECT_EQ(listed_, (std::vector<uint32_t>{kProcess, kOther, kProcess, kOther, kProcess, kOther}));
    EXPECT_EQ(get32(kList), kOtherObject);

    // Part 3 is beyond the part count.
    const auto before = snapshot();
    EXPECT_EQ(cmd(sym::puppet_set_part_byte, {kProcess, 3, 1}), 0u);
    EXPECT_EQ(cmd(sym::puppet_get_part_byte, {kProcess, 3}), 0xFFFFu);
    EXPECT_EQ(cmd(sym::puppet_set_part_word, {kProcess, 3, 1}), 0u);
    expect_only_changed(before, {});
}

TEST_F(PuppetTest, AReleasedPuppetStaysThirtyFramesWhateverItsState) {
    ASSERT_EQ(cmd(sym::puppet_spawn, {0x42}), kProcess);  // still loading
    start(sym::puppet_start);
    put16(kProcess + 0x3C, 99);
    EXPECT_EQ(cmd(sym::puppet_release, {kProcess}), 1u);
    EXPECT_EQ(handler(), sym::puppet_end);
    EXPECT_EQ(get16(kProcess + 0x3C), 0);
    frames(30);
    EXPECT_EQ(destroy_->count(), 0u);
    frames();
    ASSERT_EQ(destroy_->count(), 1u);
    EXPECT_EQ(destroy_->call().a[0], kProcess);

    put16(kOther + 0x28, 0);
    EXPECT_EQ(cmd(sym::puppet_release, {0}), 0u);
    EXPECT_EQ(cmd(sym::puppet_release, {kOther}), 0u);
    EXPECT_EQ(get32(kOther + 0x1C), 0u);
}

TEST_F(PuppetTest, AttachingTakesTheOwnersResourceSlot) {
    put16(kOther + 0x72, 0x1234);
    put32(kProcess + 0x2C, 0x20);
    const auto before = snapshot();
    EXPECT_EQ(cmd(sym::process_attach_object, {kProcess, kOther}), 0u);  // not a flagged process
    expect_only_changed(before, {});
    put16(kProcess + 0x28, 2);
    EXPECT_EQ(cmd(sym::process_attach_object, {kProcess, kOther}), 1u);
    EXPECT_EQ(get32(kProcess + 0x2C), 0x8020u);
    EXPECT_EQ(get32(kProcess + 0x8C), sym::process_release_deferred);
    EXPECT_EQ(get16(kProcess + 0x72), 0x1234);
}

}  // namespace
}  // namespace placed_test
