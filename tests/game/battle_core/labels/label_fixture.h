// Guest memory for the label processes: an image set, a screen process with
// listed display objects, and fakes of the object creator (which keeps a copy
// of every parameter block it is given), the object listing, the process
// hand-over and end, and the angle functions.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "battle_core/labels/label_image.h"
#include "sym/battle.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace labels_test {

using namespace game::battle_core::labels;

inline constexpr uint32_t kSelf = 0x80400000;
inline constexpr uint32_t kParent = 0x80400200;
inline constexpr uint32_t kImageSet = 0x80410000;
inline constexpr uint32_t kImageRecord = 0x80410010;
inline constexpr uint32_t kImageArray = 0x80410100;
inline constexpr uint32_t kObjects = 0x80420000;  // listed display objects, 0x40 apart
inline constexpr uint32_t kSlots = 0x80430000;    // their slot records, 0x40 apart
inline constexpr uint32_t kSetId = 0x1234;
inline constexpr uint32_t image_ptr(uint32_t n) { return 0x80600000 + 0x100 * n; }

struct Created {
    uint32_t process, counter;
    std::vector<uint8_t> block;
    int16_t s16(uint32_t at) const { return static_cast<int16_t>(u16(at)); }
    uint16_t u16(uint32_t at) const { return static_cast<uint16_t>(block[at] << 8 | block[at + 1]); }
    uint32_t u32(uint32_t at) const { return uint32_t{u16(at)} << 16 | u16(at + 2); }
    uint8_t u8(uint32_t at) const { return block[at]; }
    std::vector<uint8_t> rgba(uint32_t at) const { return {block[at], block[at + 1], block[at + 2], block[at + 3]}; }
};

class LabelTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::battle_image_set_ptr, kImageSet);
        put32(kImageSet, kImageRecord);
        put32(kImageSet + 4, kImageArray);
        put16(kImageRecord, kSetId);
        for (uint32_t n = 0; n < 32; n++) put32(kImageArray + 4 * n, image_ptr(n));
        fake(sym::object_create_counted).does([this](uint8_t*, MipsContext* c) {
            const uint32_t counter = static_cast<uint32_t>(c->r6);
            created_.push_back({static_cast<uint32_t>(c->r4), counter,
                                get_bytes(get32(sym::ui_object_descriptor + kDescriptorBlock), kBlockSize)});
            put8(counter, get8(counter) + 1);
            c->r2 = 0;
        });
        list_ = &fake(sym::process_list_objects);
        goto_ = &fake(sym::process_goto);
        destroy_ = &fake(sym::process_destroy);
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = angle(c, false); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = angle(c, true); });
        put32(kSelf + kProcParent, kParent);
        list_objects(8);
    }
    static float angle(MipsContext* c, bool cosine) {
        const double a = static_cast<double>(static_cast<uint32_t>(c->r4) & 0x1FFF) * (2.0 * M_PI / 8192.0);
        return static_cast<float>(cosine ? std::cos(a) : std::sin(a));
    }
    // n display objects in the shared list, each shown with its slot record.
    void list_objects(uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            put32(sym::process_object_list + 4 * i, kObjects + 0x40 * i);
            put32(kObjects + 0x40 * i + kObjectSlot, kSlots + 0x40 * i);
        }
    }
    uint32_t slot(uint32_t i) const { return kSlots + 0x40 * i; }
    uint32_t object(uint32_t i) const { return kObjects + 0x40 * i; }
    // The handler the process went to last (0 when none).
    uint32_t went_to() const { return goto_->count() == 0 ? 0 : goto_->calls().back().a[1]; }
    bool destroyed() const { return destroy_->count() != 0 && destroy_->calls().back().a[0] == kSelf; }
    // Runs a handler with the process and the shared list.
    void step(uint32_t handler, uint32_t self = kSelf) {
        args({self, sym::process_object_list});
        run_at(handler);
    }

    std::vector<Created> created_;
    testkit::Fake* list_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* destroy_ = nullptr;
};

}  // namespace labels_test
