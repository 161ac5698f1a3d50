// A versus set-up screen in guest memory for the controller and panel tests:
// the two panels with their line, marker and conflict objects, and fakes of
// what the screen calls outside itself.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "sym/title.h"
#include "testkit/guest.h"

namespace versus_test {

constexpr uint32_t kProcess = 0x80300000;
// Objects of panel p lie from kObjects + 0x4000 p, 0x100 apart, each with its
// slot record 0x80 behind it.
constexpr uint32_t kObjects = 0x80310000;

class VersusTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        goto_ = &fake(sym::process_goto);
        compose_ = &fake(sym::text_slot_compose).records_stack(2);
        sound_ = &fake(sym::sound_play);
        request_ = &fake(sym::func_8012FE50_1028620).records_stack(1).returns(1);
        // The cosine of a 13-bit angle.
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) {
            const int32_t a = static_cast<int32_t>(c->r4);
            c->f0.fl = static_cast<float>(std::cos(a * (2.0 * 3.14159265358979323846 / 8192.0)));
        });
        for (uint32_t p = 0; p < 2; p++) build_panel(p);
    }

    static uint32_t object(uint32_t p, uint32_t i) { return kObjects + 0x4000 * p + 0x100 * i; }
    static uint32_t slot(uint32_t object) { return object + 0x80; }

    // Panel object 0, ten line objects 1 to 10, four markers 11 to 14 and the
    // conflict object 15, each chain linked through +0x10.
    void build_panel(uint32_t p) {
        for (uint32_t i = 0; i < 16; i++) put32(object(p, i) + 0x30, slot(object(p, i)));
        put32(sym::title::two_player_root_objects + 4 * p, object(p, 0));
        put32(sym::title::two_player_row_objects + 4 * p, object(p, 1));
        put32(sym::title::two_player_arrow_objects + 4 * p, object(p, 11));
        put32(sym::title::two_player_picture_objects + 4 * p, object(p, 15));
        for (uint32_t i = 1; i < 10; i++) put32(object(p, i) + 0x10, object(p, i + 1));
        for (uint32_t i = 11; i < 14; i++) put32(object(p, i) + 0x10, object(p, i + 1));
    }

    uint32_t turn(uint32_t p) const { return get16(slot(object(p, 0)) + 0x10); }
    void set_turn(uint32_t p, uint16_t a) { put16(slot(object(p, 0)) + 0x10, a); }

    void pad(uint32_t p, uint16_t buttons, uint16_t stick) {
        put16(sym::pad_record + 32 * p + 4, buttons);
        put16(sym::pad_record + 32 * p + 0xC, stick);
    }

    void frame(uint32_t handler, uint32_t process = kProcess) {
        marks_ = {goto_->count(), compose_->count(), sound_->count(), request_->count()};
        call(handler, {process, 0});
    }

    std::vector<uint32_t> gotos() const { return a1_since(goto_, marks_[0]); }
    std::vector<uint32_t> sounds() const { return a0_since(sound_, marks_[2]); }
    std::vector<testkit::FakeCall> composed() const { return since(compose_, marks_[1]); }
    std::vector<testkit::FakeCall> requests() const { return since(request_, marks_[3]); }

    static std::vector<testkit::FakeCall> since(const testkit::Fake* f, size_t from) {
        return {f->calls().begin() + static_cast<long>(from), f->calls().end()};
    }
    static std::vector<uint32_t> a0_since(const testkit::Fake* f, size_t from) {
        std::vector<uint32_t> v;
        for (const auto& c : since(f, from)) v.push_back(c.a[0]);
        return v;
    }
    static std::vector<uint32_t> a1_since(const testkit::Fake* f, size_t from) {
        std::vector<uint32_t> v;
        for (const auto& c : since(f, from)) v.push_back(c.a[1]);
        return v;
    }

    testkit::Fake *goto_, *compose_, *sound_, *request_;
    std::array<size_t, 4> marks_ = {};
};

}  // namespace versus_test
