// Opening a message: the window and slot resets, the script hand-over and
// the layout defaults.
#include <gtest/gtest.h>

#include <vector>

#include "boot/text/message.h"
#include "game/kit.h"
#include "testkit/guest.h"
#include "testkit/registered.h"

namespace {

namespace ms = game::boot::message_state;
namespace ml = game::boot::message_layout;

constexpr uint32_t kScript = 0x80250000;
constexpr uint32_t kLayoutEnd = sym::message_layout + 0x40;

class MessageOpenTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        testkit::install_registered_functions(game::sections::boot);
        // The callees leave junk in the argument registers, as real code may.
        auto clobber = [](uint8_t*, MipsContext* c) {
            for (int r = 4; r <= 7; r++) c->gprs()[r] = sext32(0xDEAD0000u + r);
        };
        window_params_ = &fake(sym::text_window_set_params).records_stack(3).does(clobber);
        slot_compose_ = &fake(sym::text_slot_compose).does(clobber);
        // A message running in window 5 with a changed layout and state.
        put_bytes(sym::message_layout, std::vector<uint8_t>(kLayoutEnd - sym::message_layout, 0xA5));
        put_bytes(sym::message_state, std::vector<uint8_t>(0x28, 0x5A));
        put16(game::boot::kGameStateMessageWord, 0x1111);
        put16(game::boot::kGameStateRevealWord, 0x2222);
    }

    void open(uint32_t script) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, script).call(sym::message_window_open);
    }

    testkit::Fake* window_params_ = nullptr;
    testkit::Fake* slot_compose_ = nullptr;
};

class MessageOpenScriptTest : public MessageOpenTest, public ::testing::WithParamInterface<uint32_t> {};

// Also with no script: that opens no message and ends a running one.
INSTANTIATE_TEST_SUITE_P(Scripts, MessageOpenScriptTest, ::testing::Values(kScript, 0u));

TEST_P(MessageOpenScriptTest, ResetsWindowsAndSlotsAndStartsTheScript) {
    const uint32_t script = GetParam();
    const auto before = snapshot();
    open(script);

    // Seven windows first, then the 28 slots in order.
    std::vector<uint32_t> expected(7, sym::text_window_set_params);
    expected.insert(expected.end(), 28, sym::text_slot_compose);
    EXPECT_EQ(call_log(), expected);
    for (uint32_t w = 0; w < 7; w++) {
        const auto& c = window_params_->call(w);
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}),
                  (std::vector<uint32_t>{w, sym::message_window_keys, 0, 0}));
        EXPECT_EQ(c.stack, (std::vector<uint32_t>{0, 0, 0}));
    }
    for (uint32_t s = 0; s < 28; s++) {
        const auto& c = slot_compose_->call(s);
        EXPECT_EQ((std::vector<uint32_t>{c.a[0], c.a[1], c.a[2], c.a[3]}),
                  (std::vector<uint32_t>{s, 0, 0, sym::message_empty_text}));
    }

    EXPECT_EQ(get32(ms::kTextPtr), script);
    EXPECT_EQ(get32(ms::kReturnPtr), 0u);
    EXPECT_EQ(get32(ms::kChoice), 0u);  // choice, line slot, page-shown and advance bytes
    for (uint32_t off = 0; off <= ml::frame_type; off += 2) EXPECT_EQ(get16(sym::message_layout + off), 0u) << off;
    const uint16_t defaults[] = {30, 171, 260, 50, 4, 32, 172, 0, 16, 4, 0, 1, 0, 2, 0};
    for (uint32_t i = 0; i < 15; i++) EXPECT_EQ(get16(sym::message_layout + ml::frame_x + 2 * i), defaults[i]) << i;
    // The choice indent and the pressed buttons are kept.
    EXPECT_EQ(get16(sym::message_layout + ml::choice_indent), 0xA5A5u);
    EXPECT_EQ(get16(sym::message_layout + ml::new_buttons), 0xA5A5u);
    EXPECT_EQ(get16(game::boot::kGameStateMessageWord), 0u);
    EXPECT_EQ(get16(game::boot::kGameStateRevealWord), 0u);
    expect_only_changed(before, {{sym::message_state, sym::message_state + 0x0C},
                                 {sym::message_layout, sym::message_layout + ml::choice_indent},
                                 {game::boot::kGameStateMessageWord, game::boot::kGameStateRevealWord + 2}});
}

// The boot segment's opener that first stores the message code's parameter
// word now reaches the window opener.
TEST_F(MessageOpenTest, OpenWithWordStartsTheScript) {
    game::GuestCall c(rdram(), ctx());
    c.a(0, kScript).a(1, 0x1234).call(sym::message_window_open_with_word);
    EXPECT_EQ(get32(ms::kTextPtr), kScript);
    EXPECT_EQ(get32(sym::message_parameter_word), 0x1234u);
    EXPECT_EQ(get16(sym::message_layout + ml::lines), 4u);
    EXPECT_EQ(call_log().size(), 35u);
}

}  // namespace
