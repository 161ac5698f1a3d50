// A title process run frame by frame over fakes of the engine's services:
// process_goto is faked to store the new handler in the process record, so
// that each frame can call the handler the process holds.
#pragma once

#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "testkit/guest.h"

namespace title_test {

class TitleProcessTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kMainHandler = 0x1C;  // word of process_record

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto).does([this](uint8_t*, MipsContext* c) {
            put32(static_cast<uint32_t>(c->r4) + kMainHandler, static_cast<uint32_t>(c->r5));
        });
    }

    // The title's controller getters, answering from controller 0's pad record
    // as the game's do.
    void fake_title_getters() {
        fake(sym::title::title_pad_pressed).does([this](uint8_t*, MipsContext* c) {
            c->r2 = get16(sym::pad_record + 0x04);
        });
        fake(sym::title::title_stick_pressed).does([this](uint8_t*, MipsContext* c) {
            c->r2 = get16(sym::pad_record + 0x0C);
        });
    }

    // Controller 0's new presses and new stick directions.
    void stick(uint16_t directions) { put16(sym::pad_record + 0x0C, directions); }

    testkit::Fake* goto_ = nullptr;
};

}  // namespace title_test
