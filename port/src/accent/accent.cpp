// The accent-glyph hooks on the game's font functions.
#include "qv/accent.h"

#include <array>
#include <cstdio>

#include "dirura/lookup.h"
#include "dirura/memory.h"
#include "game/kit.h"
#include "qv/hook_set.h"
#include "sym/boot.h"

namespace qv {

namespace accent_detail {

// The bitmap of the glyph being drawn (the glyph buffer's record).
constexpr uint32_t kGlyphRecord = sym::glyph_buffer + 0x20;
constexpr uint8_t kPackedGlyphStride = 0x20;

// Port state of the hooks; both run on the guest thread that draws text, and
// only one guest thread runs at a time.
struct AccentState {
    std::array<uint16_t, 256> donor{};
    std::array<bool, 256> donor_known{};
    bool armed = false;
    uint8_t mode = 0;
    uint16_t value = 0;
    const AccentGlyph* glyph = nullptr;
};

AccentState& state() {
    static AccentState s;
    return s;
}

}  // namespace accent_detail

void write_accent_glyph(uint8_t* rdram, const AccentGlyph& glyph, bool odd) {
    for (uint32_t i = 0; i < glyph.glyph.size(); i++) {
        const uint8_t b = glyph.glyph[i];
        dirura::mem_w8(rdram, accent_detail::kGlyphRecord + i, odd ? static_cast<uint8_t>((b >> 2) & 0x33) : b);
    }
}

void hook_font_map_char(uint8_t* rdram, MipsContext* ctx) {
    using namespace accent_detail;
    AccentState& s = state();
    game::Guest g(rdram, ctx);
    const AccentGlyph* accent = find_accent_glyph_by_code(static_cast<uint16_t>(g.a1() & 0xFFFF));
    if (accent == nullptr) {
        call_game_body(sym::font_map_char, rdram, ctx);
        s.armed = false;
        return;
    }
    const uint8_t mode = g.a0() & 0xFF;
    if (!s.donor_known[mode]) {
        s.donor[mode] = static_cast<uint16_t>(
            call_game_body_on_copy(sym::font_map_char, rdram, ctx, {mode, kAccentDonorCode}) & 0xFFFF);
        s.donor_known[mode] = true;
    }
    g.ret(s.donor[mode]);
    s.armed = true;
    s.mode = mode;
    s.value = s.donor[mode];
    s.glyph = accent;
}

void hook_font_load_glyph(uint8_t* rdram, MipsContext* ctx) {
    using namespace accent_detail;
    AccentState& s = state();
    game::Guest g(rdram, ctx);
    const uint8_t mode = g.a0() & 0xFF;
    const uint16_t value = g.a1() & 0xFFFF;
    if (s.armed && mode == s.mode && value == s.value) {
        s.armed = false;
        if (g.u8(sym::font_record_size_table + mode) == kPackedGlyphStride) {
            write_accent_glyph(rdram, *s.glyph, (value & 1) != 0);
            return;
        }
    }
    call_game_body(sym::font_load_glyph, rdram, ctx);
}

void register_accent_hooks() {
    register_function_override(sym::font_map_char, hook_font_map_char);
    register_function_override(sym::font_load_glyph, hook_font_load_glyph);
    std::fprintf(stderr, "[qv] acentos: %u glifos, donante+origen (func_8001D394/BFE4)\n",
                 static_cast<unsigned>(accent_glyphs.size()));
}

void install_accent_hooks() { set_accent_hook_installer(&register_accent_hooks); }

void reset_accent_hooks_for_tests() { accent_detail::state() = accent_detail::AccentState{}; }

}  // namespace qv
