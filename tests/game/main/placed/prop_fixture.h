// An area prop's or inspect object's process with its spawn record, one
// display object with a slot record, and fakes of the object-making and
// hand-over routines.
#pragma once

#include <cstdint>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace prop_test {

class PropTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000, kSpawn = 0x80301000;
    static constexpr uint32_t kObject = 0x80310000, kSlot = 0x80310100;
    static constexpr uint32_t kObjects = sym::process_object_list;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(kProcess + 0x38, kSpawn);
        put32(kObject + 0x30, kSlot);
        create_ = &fake(sym::object_create_forward).does([this](uint8_t*, MipsContext* c) {
            created_priority_ = get32(static_cast<uint32_t>(c->r5) + 4);
            put32(kProcess + 0x24, kObject);
            c->r2 = sext32(kObject);
        });
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            put32(kObjects, get32(kProcess + 0x24));
            c->r2 = 1;
        });
        goto_ = &fake(sym::process_goto);
    }

    // The process as it stands after its set-up: its object made and listed.
    void give_object() {
        put32(kProcess + 0x24, kObject);
        put32(kObjects, kObject);
    }

    void run_handler(uint32_t handler) { call(handler, {kProcess, kObjects}); }

    // The handler the last hand-over named, 0 when there was none.
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }

    testkit::Fake *create_ = nullptr, *list_ = nullptr, *goto_ = nullptr;
    uint32_t created_priority_ = 0;
};

}  // namespace prop_test
