// A title process on the small title menus: the pad reads of controller 0 are
// scripted per frame, and every routine the menus call is faked.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "testkit/guest.h"

namespace title_test {

constexpr uint32_t kProcess = 0x80230000;
constexpr uint32_t kObjects = 0x80231000;

// One composed text slot.
struct Composed {
    uint32_t slot, x, y, text, arg;
    bool operator==(const Composed&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Composed& c) {
    return os << std::hex << "{slot " << c.slot << " x " << std::dec << c.x << " y " << c.y << std::hex << " text 0x"
              << c.text << " arg " << c.arg << "}";
}

class MenuTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::title::title_pad_pressed).does([this](uint8_t*, MipsContext* c) { c->r2 = pad_; });
        fake(sym::title::title_stick_pressed).does([this](uint8_t*, MipsContext* c) { c->r2 = stick_; });
        compose_ = &tracked(sym::text_slot_compose).records_stack(1);
        goto_ = &tracked(sym::process_goto);
        sound_ = &tracked(sym::sound_play);
        request_ = &tracked(sym::func_8012FE50_1028620).records_stack(1).returns(1);
        pad_reset_ = &tracked(sym::pad_reset_auto_repeat);
    }

    // A fake whose calls are counted from the last mark().
    testkit::Fake& tracked(uint32_t vram) {
        testkit::Fake& f = fake(vram);
        tracked_.push_back({&f, 0});
        return f;
    }
    void mark() {
        for (auto& t : tracked_) t.second = t.first->count();
    }
    std::vector<testkit::FakeCall> since_mark(const testkit::Fake* f) const {
        for (const auto& t : tracked_) {
            if (t.first == f) return {f->calls().begin() + static_cast<long>(t.second), f->calls().end()};
        }
        return f->calls();
    }
    // The first arguments of the calls of a fake since the mark.
    std::vector<uint32_t> args0(const testkit::Fake* f) const {
        std::vector<uint32_t> v;
        for (const auto& c : since_mark(f)) v.push_back(c.a[0]);
        return v;
    }

    // One frame of a handler of the title process with the given presses.
    void frame(uint32_t handler, uint32_t pad = 0, uint32_t stick = 0) {
        mark();
        pad_ = pad;
        stick_ = stick;
        call(handler, {kProcess, kObjects});
    }

    // The handlers the process was sent to, in order.
    std::vector<uint32_t> gotos() const {
        std::vector<uint32_t> v;
        for (const auto& c : since_mark(goto_)) {
            EXPECT_EQ(c.a[0], kProcess);
            v.push_back(c.a[1]);
        }
        return v;
    }

    // Composed slots; arg is the first format argument (meaningful only for
    // the texts that take one).
    std::vector<Composed> composed() const {
        std::vector<Composed> v;
        for (const auto& c : since_mark(compose_)) v.push_back({c.a[0], c.a[1], c.a[2], c.a[3], c.stack[0]});
        return v;
    }
    Composed last_composed() const { return composed().back(); }

    uint32_t pad_ = 0, stick_ = 0;
    std::vector<std::pair<testkit::Fake*, size_t>> tracked_;
    testkit::Fake* compose_ = nullptr;
    testkit::Fake* goto_ = nullptr;
    testkit::Fake* sound_ = nullptr;
    testkit::Fake* request_ = nullptr;
    testkit::Fake* pad_reset_ = nullptr;
};

}  // namespace title_test
