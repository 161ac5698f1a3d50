// A camera path in synthetic guest memory for the move-camera tests: a
// model-table id whose header names a game file and whose entry points to a
// path record, with its frames kept in a cartridge stand-in that the faked
// cartridge read copies from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/kit.h"
#include "sym/battle_core.h"
#include "sym/boot.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace camera_path_test {

inline constexpr uint32_t kId = 3, kIndex = 2;
inline constexpr uint32_t kTableRecord = 0x80320000, kHeader = 0x80320010, kEntries = 0x80320020;
inline constexpr uint32_t kPath = 0x80320100;
inline constexpr uint32_t kFileId = 0x0123, kFileOffset = 0x00A00000;
inline constexpr uint32_t kFrame0 = 0x7F001000;  // only the low 24 bits reach the cartridge address

struct Frame {
    float f[7];
    int16_t angle;
    uint16_t tail;
};

class CameraPathTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        put32(sym::model_table + 4 * (kId - 1), kTableRecord);
        put32(kTableRecord + 0x00, kHeader);
        put32(kTableRecord + 0x04, kEntries);
        put16(kHeader, kFileId);
        put16(kHeader + 2, 0x0777);
        put32(kEntries + 4 * kIndex, kPath);
        put32(kPath + 0x00, kFrame0);
        file = &fake(sym::file_rom_offset).returns(kFileOffset);
        read = &fake(sym::anim_rom_read).does([this](uint8_t*, MipsContext* c) {
            const uint32_t at = static_cast<uint32_t>(c->r4), to = static_cast<uint32_t>(c->r5);
            for (uint32_t i = 0; i < static_cast<uint32_t>(c->r6); i++) {
                const auto byte = rom.find(at + i);
                put8(to + i, byte == rom.end() ? 0xEE : byte->second);
            }
        });
    }
    // The path's frame count, tick rate (with the flag bit) and the request.
    void path(uint32_t frames, uint32_t rate) {
        put16(kPath + 0x1C, frames);
        put16(kPath + 0x1E, rate);
    }
    void request(uint32_t at, uint32_t tick, float speed) {
        put16(at + 0x00, kId);
        put16(at + 0x02, kIndex);
        put16(at + 0x04, tick);
        putf(at + 0x08, speed);
    }
    // Frame n of the path on the cartridge.
    void rom_frame(uint32_t n, const Frame& fr) {
        const uint32_t at = kFileOffset + (kFrame0 & 0xFFFFFF) + 32 * n;
        auto put = [&](uint32_t a, uint32_t w, int bytes) {
            for (int i = 0; i < bytes; i++) rom[a + i] = static_cast<uint8_t>(w >> (8 * (bytes - 1 - i)));
        };
        for (uint32_t i = 0; i < 7; i++) put(at + 4 * i, dirura::f32_bits(fr.f[i]), 4);
        put(at + 0x1C, static_cast<uint16_t>(fr.angle), 2);
        put(at + 0x1E, fr.tail, 2);
    }

    std::map<uint32_t, uint8_t> rom;
    testkit::Fake *file = nullptr, *read = nullptr;
};

}  // namespace camera_path_test
