// A title screen's process run frame by frame: process_goto is faked to store
// the new handler, and each frame calls the handler the process holds.
#pragma once

#include <gtest/gtest.h>

#include "../title_process_fixture.h"

namespace screens_test {

class ScreenTest : public title_test::TitleProcessTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kObjects = 0x80310000, kChild = 0x80320000;

    void SetUp() override {
        TitleProcessTest::SetUp();
        window_ = &fake(sym::text_window_set_params).records_stack(11);
        compose_ = &fake(sym::text_slot_compose).records_stack(9);
        request_ = &fake(sym::func_8012FE50_1028620).records_stack(1).returns(1);
    }

    // The child process, the message windows and the save screen, which
    // reports 0 (still running) until told otherwise.
    void fake_save_screen() {
        child_ = &fake(sym::process_create_child).returns(kChild);
        destroy_ = &fake(sym::process_destroy);
        reset_ = &fake(sym::message_windows_reset);
        save_reset_ = &fake(sym::save_screen_reset);
        save_open_ = &fake(sym::save_screen_open).returns(0);
    }

    void start(uint32_t handler) { put32(kProcess + 0x1C, handler); }
    uint32_t handler() const { return get32(kProcess + 0x1C); }
    // One frame of the process.
    void frame() { call(handler(), {kProcess, kObjects}); }
    void press(uint16_t buttons) { put16(sym::pad_record + 0x04, buttons); }

    // Window calls: a0, a1, then a2, a3 and the stack words in order.
    static std::vector<uint32_t> window_values(const testkit::FakeCall& c) {
        std::vector<uint32_t> v{c.a[2], c.a[3]};
        v.insert(v.end(), c.stack.begin(), c.stack.end());
        return v;
    }
    static std::vector<uint32_t> cover(uint32_t style, uint32_t alpha) {
        return {8, 8, 304, 224, style, 0, 0, 0, alpha, 0, 0, 0, alpha};
    }
    // The composes of a slot, as (x, y, text).
    std::vector<std::array<uint32_t, 3>> composes_of(uint32_t slot) const {
        std::vector<std::array<uint32_t, 3>> out;
        for (const auto& c : compose_->calls())
            if (c.a[0] == slot) out.push_back({c.a[1], c.a[2], c.a[3]});
        return out;
    }

    testkit::Fake *window_ = nullptr, *compose_ = nullptr, *request_ = nullptr;
    testkit::Fake *child_ = nullptr, *destroy_ = nullptr, *reset_ = nullptr, *save_reset_ = nullptr,
                  *save_open_ = nullptr;
};

}  // namespace screens_test
