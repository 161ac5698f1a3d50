// A fixture for the title's set-ups: a process with a display-object pool
// that the creation fakes take objects from (each with a slot record), the
// object list they fill, and the model-entry calls they record.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "sym/title.h"
#include "testkit/guest.h"

namespace panels_test {

struct Created {
    uint32_t object, parent, descriptor;
    std::vector<uint8_t> descriptor_bytes;  // the descriptor as the creation saw it
};

struct Entry {
    uint32_t process, index, id, entry;
};

class PanelsTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kProcess = 0x80300000;
    static constexpr uint32_t kObjects = 0x80310000, kObjectStride = 0x40;
    static constexpr uint32_t kRecords = 0x80320000, kRecordStride = 0x80;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        auto create = [this](uint32_t parent) {
            return [this, parent](uint8_t*, MipsContext* c) {
                const uint32_t d = static_cast<uint32_t>(parent ? c->r6 : c->r5);
                if (free_objects_ == 0) {
                    c->r2 = 0;
                    return;
                }
                free_objects_--;
                const uint32_t n = static_cast<uint32_t>(created_.size());
                const uint32_t object = kObjects + kObjectStride * n;
                put32(object + 0x30, kRecords + kRecordStride * n);
                created_.push_back({object, parent ? static_cast<uint32_t>(c->r5) : 0u, d, get_bytes(d, 16)});
                c->r2 = sext32(object);
            };
        };
        fake(sym::object_create).does(create(0));
        fake(sym::object_create_under).does(create(1));
        fake(sym::process_list_objects).does([this](uint8_t*, MipsContext* c) {
            for (size_t i = 0; i < created_.size(); i++)
                put32(sym::process_object_list + 4 * static_cast<uint32_t>(i), created_[i].object);
            c->r2 = static_cast<uint32_t>(created_.size());
        });
        fake(sym::object_set_model_entry).does([this](uint8_t*, MipsContext* c) {
            entries_.push_back({static_cast<uint32_t>(c->r4), static_cast<uint32_t>(c->r5),
                                static_cast<uint32_t>(c->r6), static_cast<uint32_t>(c->r7)});
        });
        goto_ = &fake(sym::process_goto);
    }

    void run_handler(uint32_t handler) { call(handler, {kProcess, sym::process_object_list}); }
    uint32_t object(size_t i) const { return created_.at(i).object; }
    uint32_t record(size_t i) const { return kRecords + kRecordStride * static_cast<uint32_t>(i); }
    void expect_goto(uint32_t state) {
        ASSERT_EQ(goto_->count(), 1u);
        EXPECT_EQ(goto_->call().a[0], kProcess);
        EXPECT_EQ(goto_->call().a[1], state);
    }
    void expect_vec3(uint32_t a, float x, float y, float z) {
        EXPECT_EQ(getf(a), x);
        EXPECT_EQ(getf(a + 4), y);
        EXPECT_EQ(getf(a + 8), z);
    }

    uint32_t free_objects_ = 64;
    std::vector<Created> created_;
    std::vector<Entry> entries_;
    testkit::Fake* goto_ = nullptr;
};

}  // namespace panels_test
