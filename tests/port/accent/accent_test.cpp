// The accent-glyph hooks over stand-ins of the game's font functions: each
// accented code borrows the donor's glyph value, and its own bitmap lands in
// the glyph buffer as the even or odd glyph of a packed pair.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "qv/accent.h"
#include "qv/hook_set.h"
#include "qv/text.h"
#include "sym/boot.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kGlyphRecord = 0x801077E0;  // where the drawing reads the glyph
constexpr uint8_t kGameLoaderMark = 0xEE;

struct Calls {
    std::vector<std::array<uint32_t, 2>> map, load;
    uint16_t donor_value = 0x0123;
};
Calls g_calls;

// The game's font_map_char: the donor code answers the donor value, any other
// code its low byte.
void game_map_char(uint8_t*, MipsContext* ctx) {
    const uint32_t mode = static_cast<uint32_t>(ctx->r4) & 0xFF, code = static_cast<uint32_t>(ctx->r5) & 0xFFFF;
    g_calls.map.push_back({mode, code});
    ctx->r2 = code == qv::kAccentDonorCode ? g_calls.donor_value : (code & 0xFF);
}

// The game's font_load_glyph: fills the record with a mark of its own.
void game_load_glyph(uint8_t* rdram, MipsContext* ctx) {
    g_calls.load.push_back({static_cast<uint32_t>(ctx->r4) & 0xFF, static_cast<uint32_t>(ctx->r5) & 0xFFFF});
    for (uint32_t i = 0; i < 32; i++) dirura::mem_w8(rdram, kGlyphRecord + i, kGameLoaderMark);
}

constexpr uint32_t kSectionRam = 0x80010000;
SectionFunction g_funcs[] = {
    {game_load_glyph, sym::font_load_glyph - kSectionRam, 0xCC},
    {game_map_char, sym::font_map_char - kSectionRam, 0x1F4},
};
CodeSection g_section[] = {{0x1000, kSectionRam, 0x20000, g_funcs, 2, nullptr, 0, 0}};

class AccentHookTest : public testing::Test {
protected:
    void SetUp() override {
        dirura::reset_lookup_for_tests();
        register_overlays(g_section, 1, 1, nullptr, 0);
        init_overlays();
        load_overlay(0, sext32(kSectionRam));
        qv::reset_accent_hooks_for_tests();
        g_calls = Calls{};
        for (uint32_t mode = 0; mode < 8; mode++) dirura::mem_w8(rdram(), sym::font_record_size_table + mode, 0x20);
    }
    void TearDown() override { dirura::reset_lookup_for_tests(); }

    uint8_t* rdram() const { return memory_.rdram(); }

    // One character drawn as the game draws it: map, then load the value.
    uint32_t draw(uint32_t mode, uint32_t code) {
        MipsContext ctx;
        ctx.r4 = mode;
        ctx.r5 = code;
        ctx.r29 = sext32(0x80300000);
        qv::hook_font_map_char(rdram(), &ctx);
        EXPECT_EQ(static_cast<uint32_t>(ctx.r4), mode);  // the caller's arguments stay
        EXPECT_EQ(static_cast<uint32_t>(ctx.r5), code);
        const uint32_t value = static_cast<uint32_t>(ctx.r2) & 0xFFFF;
        load(mode, value);
        return value;
    }
    void load(uint32_t mode, uint32_t value) {
        MipsContext ctx;
        ctx.r4 = mode;
        ctx.r5 = value;
        qv::hook_font_load_glyph(rdram(), &ctx);
    }
    std::array<uint8_t, 32> record() const {
        std::array<uint8_t, 32> out{};
        for (uint32_t i = 0; i < 32; i++) out[i] = dirura::mem_u8(rdram(), kGlyphRecord + i);
        return out;
    }
    static std::array<uint8_t, 32> shifted(const std::array<uint8_t, 32>& g) {
        std::array<uint8_t, 32> out{};
        for (size_t i = 0; i < 32; i++) out[i] = static_cast<uint8_t>((g[i] >> 2) & 0x33);
        return out;
    }
    static std::array<uint8_t, 32> mark() {
        std::array<uint8_t, 32> out{};
        out.fill(kGameLoaderMark);
        return out;
    }

    testkit::GuestMemory memory_;
};

TEST_F(AccentHookTest, MixedTextShowsEachAccentWithItsOwnBitmap) {
    g_calls.donor_value = 0x0122;  // even: the bitmaps as stored
    const qv::AccentGlyph* a_acute = qv::find_accent_glyph_by_code(0xB1A1);
    const qv::AccentGlyph* n_tilde = qv::find_accent_glyph_by_code(0xB1A7);
    ASSERT_NE(a_acute, nullptr);
    ASSERT_NE(n_tilde, nullptr);

    EXPECT_EQ(draw(2, 0xA3C1), 0xC1u);  // an ordinary letter goes to the game
    EXPECT_EQ(record(), mark());
    EXPECT_EQ(draw(2, 0xB1A1), 0x0122u);
    EXPECT_EQ(record(), a_acute->glyph);
    // The top rows of á as the game's packed format holds them.
    EXPECT_EQ(record()[2], 0xC0);
    EXPECT_EQ(record()[5], 0x4C);
    EXPECT_EQ(draw(2, 0xB1A7), 0x0122u);
    EXPECT_EQ(record(), n_tilde->glyph);
    EXPECT_EQ(draw(2, 0xA3C2), 0xC2u);
    EXPECT_EQ(record(), mark());

    // The donor was looked up once for the mode, with the donor code; the
    // accented codes themselves never reached the game.
    using Call = std::array<uint32_t, 2>;
    EXPECT_EQ(g_calls.map, (std::vector<Call>{{2, 0xA3C1}, {2, qv::kAccentDonorCode}, {2, 0xA3C2}}));
    EXPECT_EQ(g_calls.load, (std::vector<Call>{{2, 0xC1}, {2, 0xC2}}));

    // Another mode finds its own donor.
    draw(3, 0xB1B8);
    EXPECT_EQ(g_calls.map.back(), (Call{3, qv::kAccentDonorCode}));
    EXPECT_EQ(record(), qv::find_accent_glyph_by_code(0xB1B8)->glyph);
}

TEST_F(AccentHookTest, OddDonorWritesTheBitmapAsTheOddGlyphOfThePair) {
    g_calls.donor_value = 0x0123;
    const qv::AccentGlyph* e_acute = qv::find_accent_glyph_by_code(0xB1A2);
    draw(0, 0xB1A2);
    EXPECT_EQ(record(), shifted(e_acute->glyph));
}

TEST_F(AccentHookTest, TheGameLoaderRunsWhenTheReplacementDoesNotApply) {
    using Call = std::array<uint32_t, 2>;
    // A mode whose glyphs are not packed 8 x 8 pairs shows the donor glyph.
    dirura::mem_w8(rdram(), sym::font_record_size_table + 5, 0x30);
    draw(5, 0xB1A1);
    EXPECT_EQ(record(), mark());
    EXPECT_EQ(g_calls.load.back(), (Call{5, g_calls.donor_value}));

    // A load of another value leaves the replacement armed for the right one.
    g_calls.load.clear();
    MipsContext ctx;
    ctx.r4 = 1;
    ctx.r5 = 0xB1A3;
    qv::hook_font_map_char(rdram(), &ctx);
    load(1, 0x0077);
    load(2, g_calls.donor_value);
    EXPECT_EQ(g_calls.load, (std::vector<Call>{{1, 0x0077}, {2, g_calls.donor_value}}));
    load(1, g_calls.donor_value);
    EXPECT_EQ(record(), shifted(qv::find_accent_glyph_by_code(0xB1A3)->glyph));
    // ... and is used once.
    load(1, g_calls.donor_value);
    EXPECT_EQ(record(), mark());

    // An ordinary character mapped in between disarms it.
    ctx.r4 = 1;
    ctx.r5 = 0xB1A3;
    qv::hook_font_map_char(rdram(), &ctx);
    ctx.r5 = 0xA3C1;
    qv::hook_font_map_char(rdram(), &ctx);
    g_calls.load.clear();
    load(1, g_calls.donor_value);
    EXPECT_EQ(g_calls.load.size(), 1u);
    EXPECT_EQ(record(), mark());
}

TEST_F(AccentHookTest, RegistrationPutsBothHooksInTheFunctionMap) {
    qv::reset_port_hooks_for_tests();
    qv::install_accent_hooks();
    EXPECT_EQ(qv::accent_hook_installer(), &qv::register_accent_hooks);
    testing::internal::CaptureStderr();
    qv::register_accent_hooks();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[qv] acentos: 25 glifos, donante+origen (func_8001D394/BFE4)\n");
    EXPECT_EQ(dirura::lookup_mapped(sym::font_map_char), &qv::hook_font_map_char);
    EXPECT_EQ(dirura::lookup_mapped(sym::font_load_glyph), &qv::hook_font_load_glyph);
    // The hooks still reach the game's bodies behind them.
    EXPECT_EQ(draw(2, 0xA3C1), 0xC1u);
    qv::reset_port_hooks_for_tests();
}

}  // namespace
