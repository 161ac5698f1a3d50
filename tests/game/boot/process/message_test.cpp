// The message state routines.
#include <gtest/gtest.h>

#include "boot/process/message.h"
#include "boot_fixture.h"

namespace boot_process_test {
namespace {

namespace ms = game::boot::message_state;
namespace mfn = game::boot::message_fn;

class MessageTest : public BootFixture {};

TEST_F(MessageTest, IdleTestAndStateBytes) {
    put8(ms::kStateA, 0x7F);
    put8(ms::kStateB, 0x80);
    for (uint32_t text : {0u, 0x80250000u, 1u}) {
        put32(ms::kTextPtr, text);
        EXPECT_EQ(call(mfn::is_idle), text == 0 ? 1u : 0u) << text;
    }
    EXPECT_EQ(call(mfn::state_a_get), 0x7Fu);
    EXPECT_EQ(call(mfn::state_a_get_alt), 0x7Fu);
    EXPECT_EQ(call(mfn::state_b_get), 0x80u);
}

TEST_F(MessageTest, SetIfIdleStoresOnlyWhenNoMessageIsActive) {
    put32(ms::kTextPtr, 0x80250000);
    const auto before = snapshot();
    call(mfn::set_if_idle, {0x80260000});
    expect_only_changed(before, {});
    put32(ms::kTextPtr, 0);  // the message code ends the message
    call(mfn::set_if_idle_with_word, {0x80270000, 0x1234});
    EXPECT_EQ(get32(ms::kTextPtr), 0x80270000u);
    EXPECT_EQ(get32(ms::kParameterWord), 0x1234u);
    // With a message active the word is still stored.
    call(mfn::set_if_idle_with_word, {0x80280000, 0x99});
    EXPECT_EQ(get32(ms::kTextPtr), 0x80270000u);
    EXPECT_EQ(get32(ms::kParameterWord), 0x99u);
}

TEST_F(MessageTest, OpenWithWordStoresTheWordThenOpensTheWindow) {
    auto& open =
        fake(mfn::window_open).does([this](uint8_t*, MipsContext*) { EXPECT_EQ(get32(ms::kParameterWord), 0x55u); });
    call(mfn::window_open_with_word, {0x80290000, 0x55});
    ASSERT_EQ(open.count(), 1u);
    EXPECT_EQ(open.call().a[0], 0x80290000u);
}

TEST_F(MessageTest, GameStateWordsEqual) {
    for (auto [a, b] : {std::pair{3u, 3u}, {3u, 4u}, {0xFFFFu, 0xFFFFu}}) {
        put16(ms::kGameStateWordA, static_cast<uint16_t>(a));
        put16(ms::kGameStateWordB, static_cast<uint16_t>(b));
        EXPECT_EQ(call(mfn::game_state_words_equal), a == b ? 1u : 0u);
    }
}

TEST_F(MessageTest, PresetCopiesNineHalfwordsInTheWindowsOrder) {
    for (uint32_t i = 0; i < 36; i++) put16(ms::kPresets + 2 * i, static_cast<uint16_t>(0x100 + i));
    put16(0x8008EBE4, 0xEEEE);
    const auto before = snapshot();
    call(mfn::set_preset, {0x10002});  // low 16 bits: preset 2 at bytes 36..53
    const uint16_t base = 0x100 + 18;
    EXPECT_EQ(get16(0x8008EBD4), base + 0);
    EXPECT_EQ(get16(0x8008EBD6), base + 1);
    EXPECT_EQ(get16(0x8008EBD8), base + 2);
    EXPECT_EQ(get16(0x8008EBDA), base + 3);
    EXPECT_EQ(get16(0x8008EBDE), base + 4);  // preset +8
    EXPECT_EQ(get16(0x8008EBE0), base + 5);
    EXPECT_EQ(get16(0x8008EBDC), base + 6);  // preset +12
    EXPECT_EQ(get16(0x8008EBE2), base + 7);
    EXPECT_EQ(get16(0x8008EBE6), base + 8);
    EXPECT_EQ(get16(0x8008EBE4), 0xEEEEu);
    expect_only_changed(before, {{0x8008EBD4, 0x8008EBE8}});
    // An index past the table reads nothing and writes nothing.
    const auto after = snapshot();
    call(mfn::set_preset, {4});
    expect_only_changed(after, {});
}

}  // namespace
}  // namespace boot_process_test
