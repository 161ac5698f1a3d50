// A screen process of the battle core with display objects of its own and of
// its parent: the listing of a process's objects into the shared array, the
// hand-over and the end of the process, faked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "sym/boot.h"
#include "testkit/guest.h"

namespace results_test {

class ResultsTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80600000;
    static constexpr uint32_t kParent = 0x80600400;
    static constexpr uint32_t kObjects = 0x80610000;  // display objects, 0x40 apart
    static constexpr uint32_t kSlots = 0x80620000;    // their slot records, 0x80 apart
    static constexpr uint32_t kList = sym::process_object_list;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        list_ = &fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* ctx) {
            const std::vector<uint32_t>& objects = lists_[static_cast<uint32_t>(ctx->r4)];
            for (size_t i = 0; i < objects.size(); i++) put32(kList + 4 * static_cast<uint32_t>(i), objects[i]);
            ctx->r2 = static_cast<int64_t>(objects.size());
        });
    }

    // Display object i and its slot record.
    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t slot(uint32_t i) { return kSlots + 0x80 * i; }
    // Gives a process objects first .. first + count - 1, each with its slot record.
    void own_objects(uint32_t process, uint32_t first, uint32_t count) {
        std::vector<uint32_t>& objects = lists_[process];
        objects.clear();
        for (uint32_t i = first; i < first + count; i++) {
            put32(object(i) + 0x30, slot(i));
            objects.push_back(object(i));
        }
    }
    // Runs a handler on the process with the shared array.
    void handle(uint32_t handler, uint32_t process = kProcess) {
        args({process, kList});
        run_at(handler);
    }
    // The handler the process was sent to (0 when none).
    uint32_t next_handler() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }

    testkit::Fake* goto_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
    testkit::Fake* list_ = nullptr;
    std::map<uint32_t, std::vector<uint32_t>> lists_;
};

}  // namespace results_test
