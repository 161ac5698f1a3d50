// Microcode detection over synthetic microcode segments in guest memory: the
// largest matching prefix wins, text and data must agree on a build, failures
// are reported, and the interpreter matches only when the address pair changes.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "lumo/interpret/gbi.h"
#include "lumo_fixture.h"

namespace {

using namespace Lumo;
using lumo_test::digestOf;
using lumo_test::fillPattern;

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// Segments: text A (0x200 bytes) whose first 0x100 bytes are also the start of
// text B; text C shared by two builds; data segments one per build.
class MicrocodeMatch : public ::testing::Test {
protected:
    static constexpr uint32_t textA = 0x10000, textB = 0x11000, textC = 0x12000, textUnknown = 0x13000;
    static constexpr uint32_t dataEx2 = 0x20000, dataEx096 = 0x21000, dataEx100 = 0x22000, dataNone = 0x23000;
    static constexpr uint32_t dataUnknown = 0x24000;

    MicrocodeMatch() {
        fillPattern(rdram, textA, 0x200, 1);
        fillPattern(rdram, textB, 0x100, 1);  // same first 0x100 bytes as A
        fillPattern(rdram, textB + 0x100, 0x100, 2);
        fillPattern(rdram, textC, 0x200, 3);
        fillPattern(rdram, textUnknown, 0x200, 4);
        fillPattern(rdram, dataEx2, 0x80, 10);
        fillPattern(rdram, dataEx096, 0x80, 11);
        fillPattern(rdram, dataEx100, 0x80, 12);
        fillPattern(rdram, dataNone, 0x80, 13);
        fillPattern(rdram, dataUnknown, 0x80, 14);

        const GBIRecord* ex2 = add("F3DEX2.fifo 2.08", GBITypeF3DEX2);
        const GBIRecord* ex096 = add("F3DEX 0.96", GBITypeF3DEX);
        const GBIRecord* ex100 = add("F3DEX 1.00", GBITypeF3DEX);
        const GBIRecord* none = add("ZSortp 0.33", GBITypeNone);
        const GBIRecord* lx = add("F3DLX 1.21", GBITypeF3DEX);
        // Text rows, deliberately out of size order: the 0x100 prefix of A (and
        // B) names the F3DLX build, the whole of A the F3DEX2 build.
        db.textEntries.push_back({0x200, digestOf(rdram, textA, 0x200), {ex2}});
        db.textEntries.push_back({0x100, digestOf(rdram, textA, 0x100), {lx}});
        db.textEntries.push_back({0x200, digestOf(rdram, textC, 0x200), {ex096, ex100, none}});
        db.dataEntries.push_back({0x80, digestOf(rdram, dataEx2, 0x80), {ex2, lx}});
        db.dataEntries.push_back({0x80, digestOf(rdram, dataEx096, 0x80), {ex096}});
        db.dataEntries.push_back({0x80, digestOf(rdram, dataEx100, 0x80), {ex100}});
        db.dataEntries.push_back({0x40, digestOf(rdram, dataNone, 0x40), {none}});
        db.sortOnce();
    }

    const GBIRecord* add(const char* name, uint32_t type) {
        records.push_back({name, type, {0, 0, 0, 0}, 0});
        return &records.back();
    }

    testkit::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    std::deque<GBIRecord> records;
    GBIDatabase db;
};

TEST_F(MicrocodeMatch, TableOfMicrocodes) {
    const std::string noMatch = "Unable to find a matching GBI in the current database";
    const std::string noShared = "Unable to find a GBI that is shared between the text and data segment";
    const struct {
        const char* what;
        uint32_t text, data;
        const char* expected;  // build name, or null for no match
        std::string message;   // expected on the error stream
    } cases[] = {
        {"longer prefix wins", textA, dataEx2, "F3DEX2.fifo 2.08", ""},
        {"only the short prefix matches", textB, dataEx2, "F3DLX 1.21", ""},
        {"shared text row told apart by data", textC, dataEx100, "F3DEX 1.00", ""},
        {"other build of the shared row", textC, dataEx096, "F3DEX 0.96", ""},
        {"build without a family", textC, dataNone, "ZSortp 0.33", ""},
        {"text and data of different builds", textA, dataEx096, nullptr, noShared},
        {"unknown text", textUnknown, dataEx2, nullptr, noMatch},
        {"unknown data", textA, dataUnknown, nullptr, noMatch},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const GBIRecord* r = matchMicrocode(db, rdram, c.text, c.data);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.expected == nullptr) {
            EXPECT_EQ(r, nullptr) << c.what;
        } else {
            ASSERT_NE(r, nullptr) << c.what;
            EXPECT_STREQ(r->name, c.expected) << c.what;
        }
        if (c.message.empty()) {
            EXPECT_EQ(err, "") << c.what;
        } else {
            EXPECT_EQ(occurrences(err, c.message), 1) << c.what << ": " << err;
        }
    }
}

TEST_F(MicrocodeMatch, SegmentsInConsoleByteOrderMatchNothing) {
    // The database digests the host image; the same bytes in the console's
    // order (each word reversed) must not match.
    std::vector<uint8_t> consoleOrder(0x200);
    dirura::copy_from_guest(rdram, 0x80000000u | textA, consoleOrder.data(), consoleOrder.size());
    std::memcpy(rdram + textUnknown, consoleOrder.data(), consoleOrder.size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(matchMicrocode(db, rdram, textUnknown, dataEx2), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(MicrocodeMatch, PlaceholderRowsPrintTheirDigestAndMatchOn) {
    db.textEntries.insert(db.textEntries.begin() + 1, {0x100, GBIPlaceholderDigest, {}});
    testing::internal::CaptureStdout();
    const GBIRecord* r = matchMicrocode(db, rdram, textA, dataEx2);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "F3DEX2.fifo 2.08");
    char line[64];
    std::snprintf(line, sizeof(line), "HASH: 0x%016llXULL SIZE: 0x100\n",
                  static_cast<unsigned long long>(digestOf(rdram, textA, 0x100)));
    EXPECT_EQ(out, line);
}

// The built-in rows of builds whose digest nobody has are not placeholders of
// rows being added: a microcode the database does not know prints no digest
// lines for them, only the failure.
TEST_F(MicrocodeMatch, BuiltInRowsWithoutDigestPrintNothing) {
    GBIDatabase& builtin = builtinGbiDatabase();
    builtin.sortOnce();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(matchMicrocode(builtin, rdram, textUnknown, dataUnknown), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(occurrences(err, "Unable to find a matching GBI"), 1) << err;
}

TEST_F(MicrocodeMatch, NameScanOfAnUnknownMicrocode) {
    const struct {
        const char* what;
        const char* name;  // written at data + 0x100, guest byte order; null = none
        std::string expected;
    } cases[] = {
        {"no RSP in the data", nullptr, ""},
        {"name without a size rule", "RSP SW Version: F3DEX 1.23\n",
         "Detected name in data: RSP SW Version: F3DEX 1.23\n"},
        {"F3DEX2 build", "RSP Gfx ucode F3DEX       fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n",
         "Detected name in data: RSP Gfx ucode F3DEX       fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n"
         "Detected text size is 0x1390\nEstimated data size is 0x420\n"},
        {"S2DEX2 build", "RSP Gfx ucode S2DEX  fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n",
         "Detected name in data: RSP Gfx ucode S2DEX  fifo 2.08  Yoshitaka Yasumoto 1999 Nintendo.\n"
         "Detected text size is 0x18C0\n"},
        {"short name", "RSP\x01", "Detected name in data: RSP\n"},
    };
    for (const auto& c : cases) {
        dirura::fill_guest(rdram, 0x80000000u | dataUnknown, 0, 0x800);
        if (c.name != nullptr)
            dirura::copy_to_guest(rdram, 0x80000000u | (dataUnknown + 0x100), c.name, std::strlen(c.name));
        dirura::mem_w32(rdram, 0x80000000u | (dataUnknown + 0x410), 0x1000);  // F3DEX2: text start
        dirura::mem_w16(rdram, 0x80000000u | (dataUnknown + 0x414), 0x038F);  //   and length - 1
        dirura::mem_w16(rdram, 0x80000000u | (dataUnknown + 0x380), 0x0420);
        dirura::mem_w32(rdram, 0x80000000u | (dataUnknown + 0x31C), 0x1000);  // S2DEX2
        dirura::mem_w16(rdram, 0x80000000u | (dataUnknown + 0x320), 0x08BF);
        testing::internal::CaptureStderr();
        EXPECT_EQ(matchMicrocode(db, rdram, textUnknown, dataUnknown), nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string failure =
            "Unable to find a matching GBI in the current database. This game is not supported in HLE.\n";
        EXPECT_EQ(err, failure + c.expected) << c.what;
    }
}

// The interpreter's side: descriptors, caching and resets.
class MicrocodeSelection : public lumo_test::LumoTest {};

TEST_F(MicrocodeSelection, SamePairIsNotMatchedAgainButResetsAgain) {
    selectFamily(GBITypeF3DEX2);
    ASSERT_NE(interpreter.currentDescriptor, nullptr);
    EXPECT_EQ(interpreter.currentDescriptor->type, GBITypeF3DEX2);
    EXPECT_EQ(state.rsp->clipRatios, (std::array<int16_t, 4>{2, 2, -2, -2}));
    EXPECT_EQ(state.rsp->pushMask, 0x1u);

    // Flags copied by a match are rewritten only by the next match; the reset
    // runs on every selection, and addresses that differ only in bits 0-2 or
    // above bit 23 are the same pair.
    interpreter.currentDescriptor->flags[1] = 7;
    state.rsp->clipRatios = {1, 1, -1, -1};
    interpreter.selectMicrocode(lumo_test::textAddress(GBITypeF3DEX2) | 0x3000005,
                                lumo_test::dataAddress(GBITypeF3DEX2) | 0x1000003, true);
    EXPECT_EQ(interpreter.currentDescriptor->flags[1], 7);
    EXPECT_EQ(state.rsp->clipRatios, (std::array<int16_t, 4>{2, 2, -2, -2}));

    selectFamily(GBITypeF3D);
    selectFamily(GBITypeF3DEX2);  // a new match copies the flags again
    EXPECT_EQ(interpreter.currentDescriptor->flags[1], 0);
}

TEST_F(MicrocodeSelection, LoadResetRunsOnlyForFamiliesThatHaveOne) {
    selectFamily(GBITypeF3D);
    EXPECT_EQ(state.rsp->fog.mul, 256.0f);  // task reset
    state.rsp->setFog(3, 4);
    selectFamily(GBITypeF3D, false);  // F3D has no load reset
    EXPECT_EQ(state.rsp->fog.mul, 3.0f);
    selectFamily(GBITypeF3DEX, false);
    EXPECT_EQ(state.rsp->fog.mul, 256.0f);
    EXPECT_EQ(state.rsp->lookAt.x, (float3{0, 1, 0}));
    EXPECT_EQ(state.rsp->lookAt.y, (float3{1, 0, 0}));
}

TEST_F(MicrocodeSelection, UnknownMicrocodeIsReportedOnceAndListsAreSkipped) {
    selectFamily(GBITypeF3DEX2);
    put(0x1000, 0xE7000000, 0);
    put(0x1008, 0xDF000000, 0);
    testing::internal::CaptureStderr();
    interpreter.selectMicrocode(0x300000, 0x301000, true);  // zero memory: no build
    interpreter.selectMicrocode(0x300000, 0x301000, true);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(err, "Unable to find a matching GBI"), 1);
    EXPECT_EQ(interpreter.currentDescriptor, nullptr);
    run(0x1000);  // not interpreted (and does not crash)
    EXPECT_EQ(state.displayListCount, 1u);
}

TEST_F(MicrocodeSelection, BuildWithoutFamilyGetsRasteriserTableOnly) {
    selectFamily(GBITypeNone);
    ASSERT_NE(interpreter.currentDescriptor, nullptr);
    EXPECT_EQ(interpreter.currentDescriptor, &interpreter.descriptors[GBITypeNone]);
    EXPECT_EQ(interpreter.currentDescriptor->commandHandlers[0xDE], nullptr);
    EXPECT_NE(interpreter.currentDescriptor->commandHandlers[0xE7], nullptr);
}

}  // namespace
