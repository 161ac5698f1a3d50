// The game-state accessors: battle flag, encounter return flags, player
// take-over and the saved sound channels.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

class GameStateAccessTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
};

TEST_F(GameStateAccessTest, BattleFlagKeepsTheLowByte) {
    EXPECT_EQ(call(sym::battle_flag_set, {0x101}), 1u);
    EXPECT_EQ(get8(sym::game_state + 0x3A0), 1u);
    EXPECT_EQ(call(sym::battle_flag_get), 1u);
    call(sym::battle_flag_set, {0});
    EXPECT_EQ(call(sym::battle_flag_get), 0u);
}

TEST_F(GameStateAccessTest, EncounterReturnFlagsFallBackToTheSceneFlags) {
    put16(sym::game_state + 0x02, 0x0130);
    EXPECT_EQ(call(sym::encounter_return_flags_set, {0x10000}), 1u);  // low 16 bits are 0
    EXPECT_EQ(get16(sym::game_state + 0x3A2), 0x0130u);
    EXPECT_EQ(call(sym::encounter_return_flags_set, {4}), 1u);
    EXPECT_EQ(get16(sym::game_state + 0x3A2), 4u);
}

TEST_F(GameStateAccessTest, PlayerControlIsTakenOnlyWhenFree) {
    put16(sym::game_state + 0x196, 7);
    EXPECT_EQ(call(sym::player_control_take, {0}), 1u);
    for (uint32_t off : {0x18E, 0x190, 0x192}) EXPECT_EQ(get16(sym::game_state + off), 1u) << off;
    EXPECT_EQ(get16(sym::game_state + 0x196), 0u);

    put16(sym::game_state + 0x18E, 2);
    put16(sym::game_state + 0x190, 9);
    put16(sym::game_state + 0x196, 7);
    const auto before = snapshot();
    EXPECT_EQ(call(sym::player_control_take, {0}), 0u);
    expect_only_changed(before, {});
}

TEST_F(GameStateAccessTest, SoundChannelsAreSavedAndPlayedBackInChannelOrder) {
    fake(sym::sound_channel_query).does([](uint8_t*, MipsContext* c) { c->r2 = 0x100 + c->r4 * 3; });
    auto& play = fake(sym::sound_play_channel);
    EXPECT_EQ(call(sym::sound_channels_save), 1u);
    EXPECT_EQ(get16(sym::game_state + 0x0E), 0x100u);
    EXPECT_EQ(get16(sym::game_state + 0x10), 0x103u);
    EXPECT_EQ(get16(sym::game_state + 0x12), 0x106u);
    EXPECT_EQ(get16(sym::game_state + 0x14), 0x109u);

    put16(sym::game_state + 0x12, 0);  // an empty channel is played back all the same
    EXPECT_EQ(call(sym::sound_channels_restore), 1u);
    ASSERT_EQ(play.count(), 4u);
    const uint32_t expected[] = {0x100, 0x103, 0, 0x109};
    for (size_t i = 0; i < 4; i++) EXPECT_EQ(play.call(i).a[0], expected[i]) << i;
}

TEST_F(GameStateAccessTest, WorkWordsClearLeavesTheRestOfTheProcess) {
    const uint32_t p = 0x80200000;
    for (uint32_t off = 0x28; off < 0x38; off += 4) put32(p + off, 0xFFFFFFFF);
    args({p});
    run_at(sym::process_work_words_clear);
    EXPECT_EQ(get32(p + 0x28), 0xFFFFFFFFu);
    EXPECT_EQ(get32(p + 0x2C), 0u);
    EXPECT_EQ(get32(p + 0x30), 0u);
    EXPECT_EQ(get32(p + 0x34), 0xFFFFFFFFu);
}

}  // namespace
