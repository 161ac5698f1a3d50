#include "anim_fixture.h"

#include <cmath>
#include <cstring>

#include "game/kit.h"

namespace anim_test {

void AnimTest::SetUp() {
    GameTest::SetUp();
    // The routines under test call each other through the lookup.
    load_registered_functions();

    fake(sym::file_rom_offset).does([](uint8_t* rdram, MipsContext* ctx) {
        game::Guest g(rdram, ctx);
        g.ret(kFileBase * (g.a0() & 0xFFFF));
    });
    rom_reads_ = &fake(sym::anim_rom_read).does([this](uint8_t* rdram, MipsContext* ctx) {
        game::Guest g(rdram, ctx);
        const uint32_t off = g.a0(), dest = g.a1(), size = g.a2();
        ASSERT_LE(uint64_t{off} + size, rom_.size()) << "read past the synthetic cartridge";
        for (uint32_t i = 0; i < size; i++) g.w8(dest + i, rom_[off + i]);
    });
    fake(sym::memory_clear).does([](uint8_t* rdram, MipsContext* ctx) {
        game::Guest g(rdram, ctx);
        for (uint32_t i = 0; i < g.a1(); i++) g.w8(g.a0() + i, 0);
    });
    // Sine and cosine of a 13-bit angle, exact at the quarter turns.
    auto trig = [](bool cosine) {
        return [cosine](uint8_t* rdram, MipsContext* ctx) {
            game::Guest g(rdram, ctx);
            const uint32_t a = (g.a0() + (cosine ? 0x800u : 0u)) & 0x1FFF;
            static constexpr float kQuarter[4] = {0.0f, 1.0f, 0.0f, -1.0f};
            g.retf((a & 0x7FF) == 0 ? kQuarter[a >> 11] : static_cast<float>(std::sin(a * 2.0 * M_PI / 8192.0)));
        };
    };
    fake(sym::angle_sin).does(trig(false));
    fake(sym::angle_cos).does(trig(true));
}

void AnimTest::rom16(uint32_t off, uint16_t v) {
    rom_.at(off) = static_cast<uint8_t>(v >> 8);
    rom_.at(off + 1) = static_cast<uint8_t>(v);
}

void AnimTest::rom32(uint32_t off, uint32_t v) {
    rom16(off, static_cast<uint16_t>(v >> 16));
    rom16(off + 2, static_cast<uint16_t>(v));
}

void AnimTest::romf(uint32_t off, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    rom32(off, bits);
}

uint32_t AnimTest::add_animation(uint16_t model, uint16_t entry, const AnimSpec& spec) {
    const uint32_t rec = 0x80300000 + 0x100 * model;
    const uint32_t file_header = rec + 0x10;
    const uint32_t list = rec + 0x20;
    const uint32_t header = rec + 0x80 + 0x10 * entry;
    put32(sym::model_table + 4 * (model - 1), rec);
    put32(rec + 0x00, file_header);
    put16(file_header, kFileId);
    put32(rec + 0x04, list);
    put32(list + 4 * entry, header);
    put32(header + 0x00, spec.part_keys);
    put32(header + 0x04, spec.root_track);
    put16(header + 0x08, spec.key_count);
    put16(header + 0x0A, spec.duration);
    put8(header + 0x0C, spec.tracks);
    put8(header + 0x0D, spec.elements);
    return (uint32_t{model} << 16) | entry;
}

void AnimTest::part_key(const AnimSpec& spec, uint32_t k, uint32_t track, uint32_t element, int16_t x, int16_t y,
                        int16_t z) {
    const uint32_t b = spec.tracks * spec.elements * 6u;
    const uint32_t at =
        kFileBase * kFileId + ((spec.part_keys + k * b) & 0xFFFFFF) + (track * spec.elements + element) * 6;
    rom16(at, static_cast<uint16_t>(x));
    rom16(at + 2, static_cast<uint16_t>(y));
    rom16(at + 4, static_cast<uint16_t>(z));
}

void AnimTest::root_key(const AnimSpec& spec, uint32_t k, const RootKey& key) {
    const uint32_t at = kFileBase * kFileId + ((spec.root_track + k * 24) & 0xFFFFFF);
    const float v[6] = {key.root_x, key.root_y, key.root_z, key.body_x, key.body_height, key.body_z};
    for (uint32_t i = 0; i < 6; i++) romf(at + 4 * i, v[i]);
}

void AnimTest::make_model(uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        put32(kParts + 4 * i, object(i));
        put32(object(i) + 0x2C, record(i));
        put32(record(i) + 0x28, 0x80500000 + i);  // geometry
        put8(record(i) + 0x68, static_cast<uint8_t>(i == 0 ? 0 : i - 1));
        put8(record(i) + 0x69, static_cast<uint8_t>(i == 0 ? 0 : i - 1));
        for (uint32_t k = 0; k < 3; k++) putf(record(i) + 0x18 + 4 * k, 1.0f);
    }
    put16(kAnimRecord + 0x0C, static_cast<uint16_t>(count));
}

void AnimTest::set_state(uint32_t at, uint32_t id, uint16_t tick, uint16_t flags, float time_scale) {
    put32(at, id);
    put16(at + 4, tick);
    put16(at + 6, flags);
    putf(at + 8, time_scale);
}

}  // namespace anim_test
