// Display objects and their records built by hand in guest memory, resources
// at fixed addresses, and readers of the frame's display list, for the tests
// of the drawn object types.
#pragma once

#include <cmath>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "boot/objects/objects.h"
#include "dirura/lookup.h"
#include "testkit/guest.h"

namespace objects_test {

using Cmd = std::pair<uint32_t, uint32_t>;
using Cmds = std::vector<Cmd>;

inline constexpr uint32_t kPipeSync = 0xE7000000;

class ObjectsTest : public testkit::GameTest {
protected:
    static constexpr uint32_t kDl = 0x80300000;
    static constexpr uint32_t kObjects = 0x80310000;
    static constexpr uint32_t kRecords = 0x80320000;
    static constexpr uint32_t kData = 0x80330000;
    static constexpr uint32_t kMatrices = 0x80400000;
    static constexpr uint32_t kHeap = 0x80500000;
    // Resource id n is loaded at kResources + n * 0x10000.
    static constexpr uint32_t kResources = 0x80100000;

    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        // The type-8 draw of this area in place of the interim one.
        register_function_override(sym::rect_object_draw, &game::boot::rect_object_draw);
        put32(sym::gfx_dl_cursor, kDl);
        put32(game::boot::frame::kMatrixCursor, kMatrices);
        put32(game::boot::frame::kMatrixLimit, kMatrices + 0x1000);
        fill_sine_table();
        fake(sym::memory_is_expanded).does([this](uint8_t*, MipsContext* c) { c->r2 = expanded_ ? 1 : 0; });
        fake(sym::resource_address).does([](uint8_t*, MipsContext* c) {
            c->r2 = sext32(resource(static_cast<uint32_t>(c->r4) & 0xFFFF));
        });
        fake(sym::resource_pointer).does([](uint8_t*, MipsContext* c) {
            c->r2 = sext32(resource(static_cast<uint32_t>(c->r4) & 0xFFFF) + (static_cast<uint32_t>(c->r5) & 0xFFFFFF));
        });
        fake(sym::angle_atan2).does([this](uint8_t*, MipsContext* c) {
            uint32_t v = 0;
            if (!atan2_results_.empty()) {
                v = atan2_results_.front();
                atan2_results_.pop_front();
            }
            c->r2 = sext32(v);
        });
        fake(sym::heap_alloc).does([this](uint8_t*, MipsContext* c) {
            c->r2 = sext32(heap_);
            heap_ += static_cast<uint32_t>(c->r4);
        });
        // Full-screen clip rectangle.
        put16(sym::current_scissor + 0, 0);
        put16(sym::current_scissor + 2, 0);
        put16(sym::current_scissor + 4, 319);
        put16(sym::current_scissor + 6, 239);
    }

    static uint32_t resource(uint32_t id) { return kResources + id * 0x10000; }

    // The quarter-wave sine table that angle_sin and angle_cos read.
    void fill_sine_table() {
        for (uint32_t i = 0; i <= 0x800; i++) {
            putf(sym::angle_sine_table + 4 * i, static_cast<float>(std::sin(i * 3.14159265358979323846 / 4096.0)));
        }
    }

    // A display object of a type with its model_record (or slot_record for 12 and 13).
    uint32_t object(uint32_t index, uint16_t type) {
        const uint32_t o = kObjects + 0x40 * index;
        put16(o + 0x2A, type);
        put8(o + 0x22, 1);
        const uint32_t rec = kRecords + 0xC0 * index;
        const bool slot = type == 12 || type == 13;
        put32(o + 0x2C, slot ? 0 : rec);
        put32(o + 0x30, slot ? rec : 0);
        return o;
    }
    uint32_t record(uint32_t object) const {
        const uint32_t m = get32(object + 0x2C);
        return m != 0 ? m : get32(object + 0x30);
    }
    // Runs a routine with (a0, ...) and returns the commands it appended.
    Cmds draw(uint32_t vram, std::initializer_list<uint32_t> a) {
        const uint32_t from = get32(sym::gfx_dl_cursor);
        args(a);
        run_at(vram);
        return commands(from);
    }
    Cmds commands(uint32_t from = kDl) const {
        Cmds out;
        for (uint32_t a = from; a < get32(sym::gfx_dl_cursor); a += 8) out.push_back({get32(a), get32(a + 4)});
        return out;
    }
    static uint32_t bits(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    }
    // A float matrix at an address, row-major.
    void put_matrix(uint32_t a, const float (&m)[4][4]) {
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) putf(a + 16 * i + 4 * j, m[i][j]);
    }
    // The element [i][j] of the fixed-point Mtx at a, as a double.
    double mtx_element(uint32_t a, int i, int j) const {
        const int e = 4 * i + j;
        const int32_t v = static_cast<int32_t>((uint32_t{get16(a + 2 * e)} << 16) | get16(a + 32 + 2 * e));
        return v / 65536.0;
    }

    bool expanded_ = false;
    std::deque<uint32_t> atan2_results_;
    uint32_t heap_ = kHeap;
};

}  // namespace objects_test
