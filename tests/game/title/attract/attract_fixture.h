// A title process over fakes of the engine's services: process_goto stores the
// handler, so a test can run a process frame by frame through its states.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include "../title_process_fixture.h"

namespace attract_test {

inline constexpr uint32_t kCounter = 0x3C, kFirstObject = 0x24;
inline constexpr uint32_t kNext = 0x10, kSlot = 0x30, kModel = 0x2C;

class AttractTest : public title_test::TitleProcessTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;

    void SetUp() override {
        TitleProcessTest::SetUp();
        compose_ = &fake(sym::text_slot_compose);
        compose_->records_stack(2);
    }

    uint32_t handler(uint32_t process) const { return get32(process + kMainHandler); }
    // Runs the process's current handler for one frame.
    void step(uint32_t process) { call(handler(process), {process, sym::process_object_list}); }
    void run_state(uint32_t state, uint32_t process = kProcess) {
        put32(process + kMainHandler, state);
        step(process);
    }
    void press(uint16_t buttons, uint16_t stick = 0) {
        put16(sym::pad_record + 0x04, buttons);
        put16(sym::pad_record + 0x0C, stick);
    }

    // A text_slot_compose call: slot, x, y, text and its extra arguments.
    struct Text {
        uint32_t slot, x, y, text;
        std::vector<uint32_t> extra;
    };
    Text text(size_t i) const {
        const auto& c = compose_->call(i);
        return {c.a[0], c.a[1], c.a[2], c.a[3], c.stack};
    }

    // A fake kept by its address, for of() to find again.
    testkit::Fake& stub(uint32_t vram) {
        testkit::Fake& f = fake(vram);
        stubs_[vram] = &f;
        return f;
    }
    testkit::Fake& of(uint32_t vram) { return *stubs_.at(vram); }

    testkit::Fake* compose_ = nullptr;
    std::map<uint32_t, testkit::Fake*> stubs_;
};

}  // namespace attract_test
