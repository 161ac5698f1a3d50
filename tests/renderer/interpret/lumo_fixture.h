// Fixture of the display-list interpretation tests: fresh guest memory, a
// renderer state with its interpreter, and one synthetic microcode per family
// (text and data segments in guest memory, named by a database of their own
// digests) so that any family can be selected as a graphics task would.
#pragma once

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "dirura/memory.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "testkit/guest.h"

namespace lumo_test {

// Guest offsets of the synthetic microcodes of family t.
inline uint32_t textAddress(uint32_t type) { return 0x100000 + type * 0x1000; }
inline uint32_t dataAddress(uint32_t type) { return 0x200000 + type * 0x1000; }
inline constexpr uint32_t textSize = 0x100;
inline constexpr uint32_t dataSize = 0x80;

// Fills guest memory at `offset` with words derived from `seed`.
inline void fillPattern(uint8_t* rdram, uint32_t offset, uint32_t size, uint32_t seed) {
    for (uint32_t i = 0; i < size; i += 4) {
        dirura::mem_w32(rdram, 0x80000000u | (offset + i), seed * 0x9E3779B9u ^ (i * 0x85EBCA6Bu) ^ 0x5A5A0000u);
    }
}

// The digest of a segment as the renderer takes it: the host image.
inline uint64_t digestOf(const uint8_t* rdram, uint32_t offset, uint32_t size) {
    return XXH3_64bits(rdram + offset, size);
}

// One synthetic build per family (types 0 and 2 to 11) with its segments in
// guest memory; the records live as long as the database.
struct SyntheticMicrocodes {
    std::deque<Lumo::GBIRecord> records;
    Lumo::GBIDatabase database;

    explicit SyntheticMicrocodes(uint8_t* rdram) {
        for (uint32_t type = 0; type < Lumo::GBITypeCount; type++) {
            if (type == Lumo::GBITypeRDP) continue;
            fillPattern(rdram, textAddress(type), textSize, 100 + type);
            fillPattern(rdram, dataAddress(type), dataSize, 200 + type);
            records.push_back({Lumo::gbiTypeName(type), type, {0, 0, 0, 0}, 0});
            const Lumo::GBIRecord* r = &records.back();
            database.textEntries.push_back({textSize, digestOf(rdram, textAddress(type), textSize), {r}});
            database.dataEntries.push_back({dataSize, digestOf(rdram, dataAddress(type), dataSize), {r}});
        }
    }
};

class LumoTest : public ::testing::Test {
protected:
    LumoTest() : microcodes(memory.rdram()), interpreter(microcodes.database) {
        interpreterChecks() = 0;
        interpreter.setState(&state);
        Lumo::StateSetup setup;
        setup.interpreter = &interpreter;
        state.setup(setup);
    }

    static int& interpreterChecks() {
        static int checks = 0;
        return checks;
    }
    static void onCheckInterrupts() { interpreterChecks()++; }

    // Writes one command at a guest offset.
    void put(uint32_t offset, uint32_t w0, uint32_t w1) {
        dirura::mem_w32(rdram, 0x80000000u | offset, w0);
        dirura::mem_w32(rdram, 0x80000000u | (offset + 4), w1);
    }
    Lumo::DisplayListCursor at(uint32_t offset) const {
        return reinterpret_cast<Lumo::DisplayListCursor>(rdram + offset);
    }
    void selectFamily(uint32_t type, bool fromTask = true) {
        interpreter.selectMicrocode(textAddress(type), dataAddress(type), fromTask);
    }
    void run(uint32_t offset) { interpreter.processDisplayList(offset, at(offset)); }
    // Runs commands as an F3DEX2 display list ending with G_ENDDL.
    void runList(std::initializer_list<std::pair<uint32_t, uint32_t>> commands) {
        selectFamily(Lumo::GBITypeF3DEX2);
        uint32_t at = 0x30000;
        for (const auto& [w0, w1] : commands) {
            put(at, w0, w1);
            at += 8;
        }
        put(at, 0xDF000000, 0);
        run(0x30000);
    }

    testkit::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    uint32_t miRegister = 0;
    SyntheticMicrocodes microcodes;
    Lumo::DisplayListInterpreter interpreter;
    Lumo::State state{rdram, &miRegister, &LumoTest::onCheckInterrupts};
};

}  // namespace lumo_test
