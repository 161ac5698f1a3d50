// The display-list walk: calls, branches and list ends with the segments, the
// call-depth limit, the extended command byte, unimplemented commands, and the
// raw rasteriser path with its carry-over between calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lumo/interpret/gbi_handlers.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;

// Commands seen by the marker handler: the word 1 of each.
std::vector<uint32_t>& seen() {
    static std::vector<uint32_t> words;
    return words;
}
void marker(State*, DisplayListCursor* cursor) { seen().push_back((*cursor)[1]); }

class Interpreter : public lumo_test::LumoTest {
protected:
    static constexpr uint8_t markerByte = 0x0A;  // empty in every family used here

    Interpreter() { seen().clear(); }

    void selectWithMarker(uint32_t type) {
        selectFamily(type);
        interpreter.currentDescriptor->commandHandlers[markerByte] = marker;
    }
    void mark(uint32_t offset, uint32_t value) { put(offset, markerByte << 24, value); }
};

TEST_F(Interpreter, CallBranchAndEndInEachEncoding) {
    const struct {
        uint32_t type;
        uint32_t dl, enddl;
    } families[] = {{GBITypeF3D, 0x06, 0xB8}, {GBITypeF3DEX2, 0xDE, 0xDF}, {GBITypeS2DEX, 0x06, 0xB8}};
    for (const auto& f : families) {
        seen().clear();
        selectWithMarker(f.type);
        state.rsp->setSegment(6, 0x4000);
        // main: 1, call sub (segment 6), 2, branch to far, 9 (never reached)
        mark(0x1000, 1);
        put(0x1008, f.dl << 24, 0x06000000);
        mark(0x1010, 2);
        put(0x1018, (f.dl << 24) | 0x10000, 0x3000);
        mark(0x1020, 9);
        // sub: 3, call nested, 5, end
        mark(0x4000, 3);
        put(0x4008, f.dl << 24, 0x5000);
        mark(0x4010, 5);
        put(0x4018, f.enddl << 24, 0);
        // nested: 4, branch to a tail whose end returns to the last caller
        mark(0x5000, 4);
        put(0x5008, (f.dl << 24) | 0x10000, 0x5800);
        mark(0x5800, 40);
        put(0x5808, f.enddl << 24, 0);
        // far: 7, end of the top-level list
        mark(0x3000, 7);
        put(0x3008, f.enddl << 24, 0);
        mark(0x3010, 8);

        run(0x1000);
        EXPECT_EQ(seen(), (std::vector<uint32_t>{1, 3, 4, 40, 5, 2, 7})) << gbiTypeName(f.type);
        EXPECT_TRUE(state.callStack.empty());
    }
}

TEST_F(Interpreter, SegmentedTargetsAreMaskedToEightBytes) {
    selectWithMarker(GBITypeF3DEX2);
    state.rsp->setSegment(3, 0x2000);
    put(0x1000, 0xDE010000, 0x03000107);  // branch to 0x2107 -> 0x2100
    mark(0x2100, 1);
    put(0x2108, 0xDF000000, 0);
    run(0x1000);
    EXPECT_EQ(seen(), std::vector<uint32_t>{1});
}

TEST_F(Interpreter, CallDepthLimitEndsARecursiveList) {
    selectWithMarker(GBITypeF3DEX2);
    mark(0x1000, 1);
    put(0x1008, 0xDE000000, 0x1000);  // calls itself
    testing::internal::CaptureStderr();
    run(0x1000);
    run(0x1000);
    const std::string err = testing::internal::GetCapturedStderr();
    // The first entry plus one per accepted call, then the list ends.
    EXPECT_EQ(seen().size(), 2 * (State::callStackLimit + 1));
    EXPECT_TRUE(state.callStack.empty());
    EXPECT_NE(err.find("nests deeper than 1024 calls"), std::string::npos);
    EXPECT_EQ(err.find("nests deeper", err.find("nests deeper") + 1), std::string::npos);  // reported once

    // Nesting up to the limit is followed to the end: level i calls level
    // i + 1, the deepest marks, and every level then ends.
    seen().clear();
    const uint32_t base = 0x10000;
    for (uint32_t i = 0; i < State::callStackLimit; i++) {
        put(base + i * 16, 0xDE000000, base + (i + 1) * 16);
        put(base + i * 16 + 8, 0xDF000000, 0);
    }
    mark(base + State::callStackLimit * 16, 1);
    put(base + State::callStackLimit * 16 + 8, 0xDF000000, 0);
    run(base);
    EXPECT_EQ(seen(), std::vector<uint32_t>{1});
    EXPECT_TRUE(state.callStack.empty());
}

TEST_F(Interpreter, ExtendedCommandByteTakesPrecedenceOverTheFamilyTable) {
    selectWithMarker(GBITypeF3DEX2);
    put(0x1000, 0xDE000002, 0x2000);  // extended index 2, or a branch-less call to 0x2000
    put(0x1008, 0xDE000034, 0x2000);  // extended index 52: ignored
    mark(0x1010, 1);
    put(0x1018, 0xDF000000, 0);
    mark(0x2000, 2);
    put(0x2008, 0xDF000000, 0);

    // Index 2 taken back to the handler of commands not written yet (the
    // interpreter fills the table anew when it is constructed).
    extendedCommandTable[2] = GBIHandlers::unimplementedExtendedCommand;
    testing::internal::CaptureStderr();
    state.setExtendedCommandByte(0xDE);
    run(0x1000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen(), std::vector<uint32_t>{1});
    EXPECT_EQ(interpreter.unimplementedCount(), 1u);  // index 2 only
    EXPECT_NE(err.find("Unimplemented extended command 2 (aligned texture rectangle)"), std::string::npos);

    seen().clear();
    state.disableExtendedCommands();
    run(0x1000);
    EXPECT_EQ(seen(), (std::vector<uint32_t>{2, 2, 1}));
}

TEST_F(Interpreter, UnimplementedCommandsAreReportedOnceAndSkipped) {
    selectWithMarker(GBITypeF3DEX2);
    // Two rows taken back to the handler of rows not written yet.
    interpreter.currentDescriptor->commandHandlers[0x02] = GBIHandlers::unimplementedCommand;
    interpreter.currentDescriptor->commandHandlers[0xD7] = GBIHandlers::unimplementedCommand;
    put(0x1000, 0x02000000, 0);  // G_MODIFYVTX
    put(0x1008, 0x02000000, 0);
    put(0x1010, 0xD7000002, 0xFFFFFFFF);  // G_TEXTURE
    put(0x1018, 0x0C000000, 0);           // empty slot: skipped silently
    mark(0x1020, 1);
    put(0x1028, 0xDF000000, 0);
    testing::internal::CaptureStderr();
    run(0x1000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen(), std::vector<uint32_t>{1});
    EXPECT_EQ(interpreter.unimplementedCount(), 3u);
    EXPECT_EQ(err,
              "[Lumo] Unimplemented F3DEX2 command 0x02 (G_MODIFYVTX)\n"
              "[Lumo] Unimplemented F3DEX2 command 0xD7 (G_TEXTURE (F3DEX2))\n");
}

// Loads a microcode that nothing matches, as a microcode-load command whose
// text and data are unknown would.
void loadUnknownMicrocode(State* state, DisplayListCursor*) {
    state->interpreter->selectMicrocode(0x300000, 0x301000, false);
}

TEST_F(Interpreter, UnknownMicrocodeLoadedMidListEndsTheList) {
    selectWithMarker(GBITypeF3DEX2);
    interpreter.currentDescriptor->commandHandlers[0x0B] = loadUnknownMicrocode;
    mark(0x1000, 1);
    put(0x1008, 0x0B000000, 0);
    mark(0x1010, 2);
    put(0x1018, 0xDF000000, 0);
    testing::internal::CaptureStderr();
    run(0x1000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen(), std::vector<uint32_t>{1});
    EXPECT_EQ(interpreter.currentDescriptor, nullptr);
    EXPECT_NE(err.find("Unable to find a matching GBI"), std::string::npos);
}

TEST_F(Interpreter, ListPrologueRecordsTheListAndTimesIt) {
    selectWithMarker(GBITypeF3DEX2);
    put(0x1000, 0xDF000000, 0);
    run(0x1000);
    run(0x1000);
    EXPECT_EQ(state.displayListAddress, 0x1000u);
    EXPECT_EQ(state.displayListCount, 2u);
    EXPECT_FALSE(state.checkFramebuffersPending);
}

// --- Raw rasteriser commands ---

std::vector<std::vector<uint32_t>>& rawSeen() {
    static std::vector<std::vector<uint32_t>> commands;
    return commands;
}
void rawMarker(State*, DisplayListCursor* cursor) {
    const uint32_t length = RDP::commandLength((*cursor)[0] >> 24);
    rawSeen().emplace_back(*cursor, *cursor + 2 * length);
}

class RawCommands : public lumo_test::LumoTest {
protected:
    RawCommands() {
        rawSeen().clear();
        GBIDescriptor* raw = interpreter.descriptors.rdpDescriptor();
        raw->commandHandlers[0x0F] = rawMarker;  // triangle with shade, texture and depth
        raw->commandHandlers[0x27] = rawMarker;  // pipe sync
    }
    void process(const std::vector<uint32_t>& words, size_t fromByte, size_t toByte) {
        const auto* base = reinterpret_cast<const uint8_t*>(words.data());
        interpreter.processRawCommands(0, reinterpret_cast<const uint32_t*>(base + fromByte),
                                       reinterpret_cast<const uint32_t*>(base + toByte));
    }
};

TEST_F(RawCommands, LengthsFollowTheCoefficientBits) {
    const uint32_t expected[8] = {4, 6, 12, 14, 12, 14, 20, 22};
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(RDP::commandLength(0x08 + i), expected[i]);
    EXPECT_EQ(RDP::commandLength(0x24), 2u);
    EXPECT_EQ(RDP::commandLength(0x25), 2u);
    EXPECT_EQ(RDP::commandLength(0x29), 1u);
    EXPECT_EQ(RDP::commandLength(0xE4), 2u);  // only 6 bits count
}

TEST_F(RawCommands, CommandSplitAcrossCallsRunsOnceWhenComplete) {
    // A 176-byte triangle, then a sync whose byte uses the upper two bits.
    std::vector<uint32_t> words(44 + 2);
    for (uint32_t i = 0; i < 44; i++) words[i] = 0x1000 + i;
    words[0] = 0x0F000000;
    words[44] = 0xE7000000;
    words[45] = 0xAB;

    for (const std::vector<size_t>& cuts : {std::vector<size_t>{100, 184}, std::vector<size_t>{100, 140, 184}}) {
        rawSeen().clear();
        size_t from = 0;
        for (size_t i = 0; i < cuts.size(); i++) {
            process(words, from, cuts[i]);
            if (i + 1 < cuts.size()) {
                EXPECT_TRUE(rawSeen().empty()) << "after call " << i;
            }
            from = cuts[i];
        }
        ASSERT_EQ(rawSeen().size(), 2u);
        EXPECT_EQ(rawSeen()[0], std::vector<uint32_t>(words.begin(), words.begin() + 44));
        EXPECT_EQ(rawSeen()[1], (std::vector<uint32_t>{0xE7000000, 0xAB}));
        EXPECT_EQ(state.rdp->carryMissing, 0u);
    }
}

TEST_F(RawCommands, EmptyOrOpenRangesDoNothing) {
    std::vector<uint32_t> words = {0x27000000, 0};
    interpreter.processRawCommands(0, words.data(), nullptr);
    process(words, 8, 8);
    EXPECT_TRUE(rawSeen().empty());
    process(words, 0, 8);
    EXPECT_EQ(rawSeen().size(), 1u);
}

}  // namespace
