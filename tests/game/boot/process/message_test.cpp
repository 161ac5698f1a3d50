// The message state routines.
#include <gtest/gtest.h>

#include "boot/process/message.h"
#include "boot_fixture.h"

namespace boot_process_test {
namespace {

namespace ms = game::boot::message_state;

class MessageTest : public BootFixture {};

TEST_F(MessageTest, IdleTestAndStateBytes) {
    put8(ms::kStateA, 0x7F);
    put8(ms::kStateB, 0x80);
    for (uint32_t text : {0u, 0x80250000u, 1u}) {
        put32(ms::kTextPtr, text);
        EXPECT_EQ(call(sym::message_is_idle), text == 0 ? 1u : 0u) << text;
    }
    EXPECT_EQ(call(sym::message_state_a_get), 0x7Fu);
    EXPECT_EQ(call(sym::func_80017904_18504), 0x7Fu);
    EXPECT_EQ(call(sym::message_state_b_get), 0x80u);
}

TEST_F(MessageTest, SetIfIdleStoresOnlyWhenNoMessageIsActive) {
    put32(ms::kTextPtr, 0x80250000);
    const auto before = snapshot();
    call(sym::message_set_if_idle, {0x80260000});
    expect_only_changed(before, {});
    put32(ms::kTextPtr, 0);  // the message code ends the message
    call(sym::message_set_if_idle_with_word, {0x80270000, 0x1234});
    EXPECT_EQ(get32(ms::kTextPtr), 0x80270000u);
    EXPECT_EQ(get32(sym::message_parameter_word), 0x1234u);
    // With a message active the word is still stored.
    call(sym::message_set_if_idle_with_word, {0x80280000, 0x99});
    EXPECT_EQ(get32(ms::kTextPtr), 0x80270000u);
    EXPECT_EQ(get32(sym::message_parameter_word), 0x99u);
}

TEST_F(MessageTest, OpenWithWordStoresTheWordThenOpensTheWindow) {
    auto& open = fake(sym::message_window_open).does([this](uint8_t*, MipsContext*) {
        EXPECT_EQ(get32(sym::message_parameter_word), 0x55u);
    });
    call(sym::message_window_open_with_word, {0x80290000, 0x55});
    ASSERT_EQ(open.count(), 1u);
    EXPECT_EQ(open.call().a[0], 0x80290000u);
}

TEST_F(MessageTest, GameStateWordsEqual) {
    for (auto [a, b] : {std::pair{3u, 3u}, {3u, 4u}, {0xFFFFu, 0xFFFFu}}) {
        put16(ms::kGameStateWordA, static_cast<uint16_t>(a));
        put16(ms::kGameStateWordB, static_cast<uint16_t>(b));
        EXPECT_EQ(call(sym::game_state_words_equal), a == b ? 1u : 0u);
    }
}

TEST_F(MessageTest, PresetCopiesNineHalfwordsInTheWindowsOrder) {
    for (uint32_t i = 0; i < 36; i++) put16(sym::message_window_presets + 2 * i, static_cast<uint16_t>(0x100 + i));
    put16(sym::message_layout + 0x24, 0xEEEE);
    const auto before = snapshot();
    call(sym::message_window_set_preset, {0x10002});  // low 16 bits: preset 2 at bytes 36..53
    const uint16_t base = 0x100 + 18;
    EXPECT_EQ(get16(sym::message_layout + 0x14), base + 0);
    EXPECT_EQ(get16(sym::message_layout + 0x16), base + 1);
    EXPECT_EQ(get16(sym::message_layout + 0x18), base + 2);
    EXPECT_EQ(get16(sym::message_layout + 0x1A), base + 3);
    EXPECT_EQ(get16(sym::message_layout + 0x1E), base + 4);  // preset +8
    EXPECT_EQ(get16(sym::message_layout + 0x20), base + 5);
    EXPECT_EQ(get16(sym::message_layout + 0x1C), base + 6);  // preset +12
    EXPECT_EQ(get16(sym::message_layout + 0x22), base + 7);
    EXPECT_EQ(get16(sym::message_layout + 0x26), base + 8);
    EXPECT_EQ(get16(sym::message_layout + 0x24), 0xEEEEu);
    expect_only_changed(before, {{sym::message_layout + 0x14, sym::message_layout + 0x28}});
    // An index past the table reads nothing and writes nothing.
    const auto after = snapshot();
    call(sym::message_window_set_preset, {4});
    expect_only_changed(after, {});
}

}  // namespace
}  // namespace boot_process_test
