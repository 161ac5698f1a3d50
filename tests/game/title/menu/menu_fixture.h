// The title process run frame by frame through the menu states: process_goto
// is faked to store the new handler, each frame calls the handler the process
// holds, and controller 0's getters read the pad record as the game's do.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "../title_process_fixture.h"

namespace menu_test {

inline constexpr uint32_t kGs = sym::game_state;

// A text slot compose: slot, x, y, text and the format arguments that the text
// takes (only those are compared; the words after them are whatever the stack
// held).
struct Compose {
    uint32_t slot, x, y, text;
    std::vector<uint32_t> args;
};
inline Compose text(uint32_t slot, uint32_t x, uint32_t y, uint32_t t, std::vector<uint32_t> args = {}) {
    return {slot, x, y, t, args};
}

class MenuTest : public title_test::TitleProcessTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;

    void SetUp() override {
        TitleProcessTest::SetUp();
        fake_title_getters();
        compose_ = &fake(sym::text_slot_compose).records_stack(3);
        request_ = &fake(sym::func_8012FE50_1028620).records_stack(1).returns(1);
        sound_ = &fake(sym::sound_play);
    }

    void start(uint32_t handler) { put32(kProcess + 0x1C, handler); }
    uint32_t handler(uint32_t process = kProcess) const { return get32(process + 0x1C); }
    // One frame of the title process.
    void frame() { call(handler(), {kProcess, sym::process_object_list}); }
    void press(uint16_t buttons) { put16(sym::pad_record + 0x04, buttons); }
    void timer(uint16_t t) { put16(kProcess + 0x3C, t); }
    uint16_t timer() const { return get16(kProcess + 0x3C); }

    // Expects exactly these composes since the fixture started (or since `from`).
    void expect_composes(const std::vector<Compose>& expected, size_t from = 0) const {
        const auto& calls = compose_->calls();
        ASSERT_EQ(calls.size() - from, expected.size());
        for (size_t i = 0; i < expected.size(); i++) {
            const auto& c = calls[from + i];
            const Compose& e = expected[i];
            EXPECT_EQ((std::array<uint32_t, 4>{c.a[0], c.a[1], c.a[2], c.a[3]}),
                      (std::array<uint32_t, 4>{e.slot, e.x, e.y, e.text}))
                << "compose " << i;
            for (size_t k = 0; k < e.args.size(); k++)
                EXPECT_EQ(c.stack.at(k), e.args[k]) << "compose " << i << " arg " << k;
        }
    }
    // Scene requests as (kind, scene, fade-in, fade-out, fifth argument).
    std::vector<std::array<uint32_t, 5>> requests() const {
        std::vector<std::array<uint32_t, 5>> out;
        for (const auto& c : request_->calls()) out.push_back({c.a[0], c.a[1], c.a[2], c.a[3], c.stack.at(0)});
        return out;
    }

    testkit::Fake *compose_ = nullptr, *request_ = nullptr, *sound_ = nullptr;
};

}  // namespace menu_test
