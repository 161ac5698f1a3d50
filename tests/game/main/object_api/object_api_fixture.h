// Shared set-up of the object-API tests: the functions of this program mapped,
// the engine's routines they call stood in by small models, and the angle
// tables generated from their rules.
#pragma once

#include <cmath>
#include <map>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace object_api_test {

inline constexpr double kTwoPi = 6.283185307179586;

class ObjectApiTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::math_sqrtf).does([](uint8_t*, MipsContext* c) { c->f0.fl = std::sqrt(c->f12.fl); });
        fake(sym::angle_sin).does([](uint8_t*, MipsContext* c) { c->f0.fl = sin13(static_cast<uint32_t>(c->r4)); });
        fake(sym::angle_cos).does([](uint8_t*, MipsContext* c) { c->f0.fl = cos13(static_cast<uint32_t>(c->r4)); });
    }

    // A fresh fixture (memory, function map and fakes) for the next case of a
    // table.
    void reset() {
        TearDown();
        SetUp();
    }

    // The engine's 13-bit sine and cosine, as their table would give them.
    static float sin13(uint32_t a) { return static_cast<float>(std::sin((a & 0x1FFF) * kTwoPi / 8192.0)); }
    static float cos13(uint32_t a) { return static_cast<float>(std::cos((a & 0x1FFF) * kTwoPi / 8192.0)); }

    // The sine and cosine pairs of a quarter turn of angle10, and the angle16
    // arctangent table with its thresholds.
    void put_angle_tables() {
        for (uint32_t a = 0; a <= 256; a++) {
            putf(sym::sincos_table + 8 * a, static_cast<float>(std::sin(a * kTwoPi / 1024.0)));
            putf(sym::sincos_table + 8 * a + 4, static_cast<float>(std::cos(a * kTwoPi / 1024.0)));
        }
        uint32_t angle[8193];
        for (uint32_t t = 0; t <= 8192; t++) {
            angle[t] = static_cast<uint32_t>(std::lround(std::atan(t / 8192.0) * 65536.0 / kTwoPi));
            put8(sym::atan_ratio_table + t, static_cast<uint8_t>(angle[t]));
        }
        for (uint32_t k = 0; k < 32; k++) {
            uint32_t t = 0;
            while (t <= 8192 && (angle[t] >> 8) <= k) t++;
            put16(sym::atan_ratio_thresholds + 2 * k, static_cast<uint16_t>(t <= 8192 ? t : 0xFFFF));
        }
    }

    // Loaded resources by game file id, for the resource lookups.
    void fake_resources(std::map<uint32_t, uint32_t> bases) {
        bases_ = std::move(bases);
        fake(sym::resource_find_slot).returns(0);
        fake(sym::resource_address).does([this](uint8_t*, MipsContext* c) {
            c->r2 = sext32(bases_.at(static_cast<uint32_t>(c->r4) & 0xFFFF));
        });
        fake(sym::resource_pointer).does([this](uint8_t*, MipsContext* c) {
            c->r2 =
                sext32(bases_.at(static_cast<uint32_t>(c->r4) & 0xFFFF) + (static_cast<uint32_t>(c->r5) & 0xFFFFFF));
        });
    }

    // A model-table record of id: two resource ids and an entry array.
    void put_table_record(uint32_t id, uint32_t record, uint32_t first, uint32_t second, uint32_t entries,
                          std::initializer_list<uint32_t> words) {
        put32(sym::model_table + 4 * (id - 1), record);
        put32(record, record + 8);
        put32(record + 4, entries);
        put16(record + 8, static_cast<uint16_t>(first));
        put16(record + 10, static_cast<uint16_t>(second));
        uint32_t a = entries;
        for (uint32_t w : words) {
            put32(a, w);
            a += 4;
        }
    }

    // A process whose display objects are listed as the runner lists them.
    // Each object gets a model record (or only a slot record) of its own.
    struct Objects {
        uint32_t process;
        std::vector<uint32_t> objects, model, slot;
    };
    Objects put_process(uint32_t count, bool with_model, uint32_t base = 0x80300000) {
        Objects o{base, {}, {}, {}};
        for (uint32_t i = 0; i < count; i++) {
            const uint32_t obj = base + 0x1000 + 0x100 * i;
            o.objects.push_back(obj);
            o.model.push_back(with_model ? base + 0x4000 + 0x100 * i : 0);
            o.slot.push_back(base + 0x8000 + 0x100 * i);
            put32(obj + 0x2C, o.model.back());
            put32(obj + 0x30, o.slot.back());
            put32(obj + 0x10, i + 1 < count ? base + 0x1000 + 0x100 * (i + 1) : 0);
            put32(sym::process_object_list + 4 * i, obj);
        }
        put32(base + 0x24, count ? o.objects[0] : 0);
        return o;
    }

private:
    std::map<uint32_t, uint32_t> bases_;
};

}  // namespace object_api_test
