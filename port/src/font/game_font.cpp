// The game's four fonts as one RGBA atlas, read from the cartridge image the
// runtime validated at start-up, with the accent marks, symbols and accented
// Latin letters the game's fonts lack; and the lookups from characters to
// atlas cells and metrics.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

#include "dirura/log.h"
#include "dirura/pi.h"
#include "qv/font.h"

namespace qv {

namespace game_font_detail {

constexpr int kAtlasW = GameFontAtlas::kWidth;
constexpr int kMarksY = 128, kKind1Y = 140, kLatinY = 212, kKind2Y = 308, kKind3Y = 347;

// ---- tables ----

struct KanaRow {
    uint32_t code_point;
    uint16_t glyph;
};

// Hiragana in the game font's order; the katakana follow at +0x60.
constexpr uint16_t kKanaOrder[] = {
    // あいうえお かきくけこ さしすせそ たちつてと なにぬねの はひふへほ まみむめも やゆよ らりるれろ わをん
    0x3042, 0x3044, 0x3046, 0x3048, 0x304A, 0x304B, 0x304D, 0x304F, 0x3051, 0x3053, 0x3055, 0x3057, 0x3059, 0x305B,
    0x305D, 0x305F, 0x3061, 0x3064, 0x3066, 0x3068, 0x306A, 0x306B, 0x306C, 0x306D, 0x306E, 0x306F, 0x3072, 0x3075,
    0x3078, 0x307B, 0x307E, 0x307F, 0x3080, 0x3081, 0x3082, 0x3084, 0x3086, 0x3088, 0x3089, 0x308A, 0x308B, 0x308C,
    0x308D, 0x308F, 0x3092, 0x3093,
    // がぎぐげご ざじずぜぞ だぢづでど ばびぶべぼ
    0x304C, 0x304E, 0x3050, 0x3052, 0x3054, 0x3056, 0x3058, 0x305A, 0x305C, 0x305E, 0x3060, 0x3062, 0x3065, 0x3067,
    0x3069, 0x3070, 0x3073, 0x3076, 0x3079, 0x307C,
    // ぱぴぷぺぽ, ぁぃぅぇぉ, っ, ゃゅょ
    0x3071, 0x3074, 0x3077, 0x307A, 0x307D, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087};
static_assert(std::size(kKanaOrder) == 80);

std::vector<KanaRow> make_kana_rows() {
    std::vector<KanaRow> rows;
    for (size_t i = 0; i < std::size(kKanaOrder); i++) {
        rows.push_back({kKanaOrder[i], static_cast<uint16_t>(85 + i)});
        rows.push_back({kKanaOrder[i] + 0x60u, static_cast<uint16_t>(165 + i)});
    }
    rows.push_back({0x30F4, 245});  // ヴ
    rows.push_back({0x30FC, 246});  // ー
    rows.push_back({0x3001, 247});
    rows.push_back({0x3002, 248});
    rows.push_back({0x30F6, 1});  // ヶ
    rows.push_back({0xFF01, 74});
    rows.push_back({0xFF1F, 75});
    std::sort(rows.begin(), rows.end(), [](const KanaRow& a, const KanaRow& b) { return a.code_point < b.code_point; });
    return rows;
}

const std::vector<KanaRow>& kana_glyphs() {
    static const std::vector<KanaRow> rows = make_kana_rows();
    return rows;
}

struct DecomposeRow {
    uint32_t code_point;
    uint8_t base;
    uint8_t mark;
};
constexpr DecomposeRow kDecompose[] = {
    {0xC1, 37, 0}, {0xC9, 41, 0}, {0xCD, 45, 0}, {0xD3, 51, 0}, {0xDA, 57, 0}, {0xDD, 61, 0},   // acute
    {0xC0, 37, 1}, {0xC8, 41, 1}, {0xCC, 45, 1}, {0xD2, 51, 1}, {0xD9, 57, 1},                  // grave
    {0xC2, 37, 2}, {0xCA, 41, 2}, {0xCE, 45, 2}, {0xD4, 51, 2}, {0xDB, 57, 2},                  // circumflex
    {0xC4, 37, 3}, {0xCB, 41, 3}, {0xCF, 45, 3}, {0xD6, 51, 3}, {0xDC, 57, 3}, {0x178, 61, 3},  // diaeresis
    {0xD1, 50, 4}, {0xC7, 39, 5}, {0xB7, 0, 6},  {0xC6, 0, 7},  {0x152, 0, 8}, {0xBF, 0, 9},   {0xA1, 0, 10},
};
static_assert(std::size(kDecompose) == 29);

// Marks: w x h values row by row ('1' stroke, '2' shade, anything else empty).
struct MarkArt {
    uint8_t width, height;
    int8_t y_offset;
    const char* rows;
};
constexpr MarkArt kMarkArt[11] = {
    {5, 3, -2,
     "00110"
     "11122"
     "02220"},
    {5, 3, -2,
     "11000"
     "01110"
     "00222"},
    {5, 3, -2,
     "01100"
     "10210"
     "02002"},
    {4, 2, -1,
     "1010"
     "0202"},
    {5, 3, -2,
     "01010"
     "10102"
     "02020"},
    {4, 3, 7,
     "0010"
     "1102"
     "0220"},
    {2, 2, 3,
     "10"
     "02"},
    {8, 9, 0,
     "01111110"
     "11012222"
     "11020000"
     "11111100"
     "11112220"
     "11020000"
     "11020000"
     "11011111"
     "02202222"},
    {8, 9, 0,
     "01111110"
     "11012222"
     "11020000"
     "11011100"
     "11012220"
     "11020000"
     "11020000"
     "01111111"
     "00222222"},
    {7, 9, 0,
     "0011000"
     "0002200"
     "0011000"
     "0011200"
     "0110200"
     "1102000"
     "1100110"
     "0111122"
     "0022220"},
    {3, 9, 0,
     "110"
     "022"
     "110"
     "112"
     "112"
     "112"
     "112"
     "112"
     "022"},
};

struct Mark {
    uint8_t width, height, zero;
    int8_t y_offset;
    std::array<uint8_t, 96> values;
};
static_assert(sizeof(Mark) == 100);

std::array<Mark, 11> make_font_marks() {
    std::array<Mark, 11> marks{};
    for (size_t m = 0; m < marks.size(); m++) {
        const MarkArt& a = kMarkArt[m];
        marks[m].width = a.width;
        marks[m].height = a.height;
        marks[m].y_offset = a.y_offset;
        for (size_t i = 0; i < size_t(a.width) * a.height; i++) {
            marks[m].values[i] = a.rows[i] == '1' ? 1 : (a.rows[i] == '2' ? 2 : 0);
        }
    }
    return marks;
}

const std::array<Mark, 11>& font_marks() {
    static const std::array<Mark, 11> marks = make_font_marks();
    return marks;
}

// ---- the accented Latin letters of the 8 x 12 font ----
//
// Each letter is a base shape and an accent drawn in its own rows; stroke
// pixels take value 1, and every empty pixel right of or below a stroke takes
// the shade value 2, as in the game's 8 x 12 font. Capitals stand on rows 3 to
// 10 with their accent on rows 0 and 1; small letters on rows 5 to 10 with
// their accent on rows 2 and 3; row 11 holds a cedilla or a descender.

struct ExtraLatin {
    uint16_t code_point;
    uint8_t unused[4];
    std::array<uint8_t, 48> rows;  // 12 rows of 4 bytes
};
static_assert(sizeof(ExtraLatin) == 54);

enum Base : uint8_t {
    bA,
    bC,
    bE,
    bI,
    bN,
    bO,
    bU,
    bY,
    bAE,
    bOE,
    bS,
    ba,
    bc,
    be,
    bi,
    bn,
    bo,
    bu,
    by,
    bae,
    boe,
    bs,
    bsz,
    bInvExcl,
    bInvQuest,
    bDot
};
enum Accent : uint8_t { aNone, aAcute, aGrave, aCirc, aDiaer, aTilde };

struct BaseArt {
    uint8_t top;  // first row
    const char* rows[8];
};
// '#' stroke, '.' empty; rows may be shorter than 8.
constexpr BaseArt kBases[] = {
    {3, {"..##..", ".#..#.", "#....#", "#....#", "######", "#....#", "#....#", "#....#"}},          // A
    {3, {".####.", "#....#", "#.....", "#.....", "#.....", "#.....", "#....#", ".####."}},          // C
    {3, {"######", "#.....", "#.....", "#####.", "#.....", "#.....", "#.....", "######"}},          // E
    {3, {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},                  // I
    {3, {"#....#", "##...#", "#.#..#", "#..#.#", "#...##", "#....#", "#....#", "#....#"}},          // N
    {3, {".####.", "#....#", "#....#", "#....#", "#....#", "#....#", "#....#", ".####."}},          // O
    {3, {"#....#", "#....#", "#....#", "#....#", "#....#", "#....#", "#....#", ".####."}},          // U
    {3, {"#....#", "#....#", ".#..#.", "..##..", "..##..", "..##..", "..##..", "..##.."}},          // Y
    {3, {".######", "#..#...", "#..#...", "#######", "#..#...", "#..#...", "#..#...", "#..####"}},  // Æ
    {3, {".######", "#..#...", "#..#...", "#..####", "#..#...", "#..#...", "#..#...", ".######"}},  // Œ
    {3, {".####.", "#....#", "#.....", ".####.", ".....#", ".....#", "#....#", ".####."}},          // S
    {5, {".####.", ".....#", ".#####", "#....#", "#...##", ".###.#"}},                              // a
    {5, {".####.", "#....#", "#.....", "#.....", "#....#", ".####."}},                              // c
    {5, {".####.", "#....#", "######", "#.....", "#....#", ".####."}},                              // e
    {5, {".##.", "..#.", "..#.", "..#.", "..#.", ".###"}},                                          // dotless i
    {5, {"#.###.", "##...#", "#....#", "#....#", "#....#", "#....#"}},                              // n
    {5, {".####.", "#....#", "#....#", "#....#", "#....#", ".####."}},                              // o
    {5, {"#....#", "#....#", "#....#", "#....#", "#...##", ".###.#"}},                              // u
    {5, {"#....#", "#....#", "#....#", "#...##", ".###.#", ".....#", ".####."}},                    // y
    {5, {".##.##.", "...#..#", ".######", "#..#...", "#..#..#", ".##.##."}},                        // æ
    {5, {".##.##.", "#..#..#", "#..####", "#..#...", "#..#..#", ".##.##."}},                        // œ
    {5, {".####.", "#.....", ".####.", ".....#", ".....#", "#####."}},                              // s
    {3, {".###..", "#...#.", "#...#.", "#.##..", "#...#.", "#....#", "#....#", "#.###."}},          // ß
    {3, {"..#..", ".....", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},                  // ¡
    {3, {"..#...", "......", "..#...", "..#...", ".#....", "#.....", "#....#", ".####."}},          // ¿
    {6, {"..##..", "..##.."}},                                                                      // ·
};

constexpr const char* kAccents[][2] = {
    {"", ""},
    {"....#.", "...#.."},  // acute
    {".#....", "..#..."},  // grave
    {"..##..", ".#..#."},  // circumflex
    {"......", ".#..#."},  // diaeresis
    {".##..#", "#..##."},  // tilde
};

struct LatinRecipe {
    uint16_t code_point;
    Base base;
    Accent accent;
    bool cedilla;
};
constexpr LatinRecipe kLatin[] = {
    {0xA1, bInvExcl, aNone, false}, {0xB7, bDot, aNone, false}, {0xBF, bInvQuest, aNone, false},
    {0xC0, bA, aGrave, false},      {0xC1, bA, aAcute, false},  {0xC2, bA, aCirc, false},
    {0xC4, bA, aDiaer, false},      {0xC6, bAE, aNone, false},  {0xC7, bC, aNone, true},
    {0xC8, bE, aGrave, false},      {0xC9, bE, aAcute, false},  {0xCA, bE, aCirc, false},
    {0xCB, bE, aDiaer, false},      {0xCC, bI, aGrave, false},  {0xCD, bI, aAcute, false},
    {0xCE, bI, aCirc, false},       {0xCF, bI, aDiaer, false},  {0xD1, bN, aTilde, false},
    {0xD2, bO, aGrave, false},      {0xD3, bO, aAcute, false},  {0xD4, bO, aCirc, false},
    {0xD6, bO, aDiaer, false},      {0xD9, bU, aGrave, false},  {0xDA, bU, aAcute, false},
    {0xDB, bU, aCirc, false},       {0xDC, bU, aDiaer, false},  {0xDD, bY, aAcute, false},
    {0xDF, bsz, aNone, false},      {0xE0, ba, aGrave, false},  {0xE1, ba, aAcute, false},
    {0xE2, ba, aCirc, false},       {0xE4, ba, aDiaer, false},  {0xE6, bae, aNone, false},
    {0xE7, bc, aNone, true},        {0xE8, be, aGrave, false},  {0xE9, be, aAcute, false},
    {0xEA, be, aCirc, false},       {0xEB, be, aDiaer, false},  {0xEC, bi, aGrave, false},
    {0xED, bi, aAcute, false},      {0xEE, bi, aCirc, false},   {0xEF, bi, aDiaer, false},
    {0xF1, bn, aTilde, false},      {0xF2, bo, aGrave, false},  {0xF3, bo, aAcute, false},
    {0xF4, bo, aCirc, false},       {0xF6, bo, aDiaer, false},  {0xF9, bu, aGrave, false},
    {0xFA, bu, aAcute, false},      {0xFB, bu, aCirc, false},   {0xFC, bu, aDiaer, false},
    {0xFD, by, aAcute, false},      {0xFF, by, aDiaer, false},  {0x106, bC, aAcute, false},
    {0x107, bc, aAcute, false},     {0x143, bN, aAcute, false}, {0x144, bn, aAcute, false},
    {0x152, bOE, aNone, false},     {0x153, boe, aNone, false}, {0x15A, bS, aAcute, false},
    {0x15B, bs, aAcute, false},     {0x178, bY, aDiaer, false},
};
static_assert(std::size(kLatin) == 62);

ExtraLatin make_latin(const LatinRecipe& r) {
    uint8_t v[12][8] = {};
    auto draw = [&](int top, const char* row, int y) {
        for (int x = 0; row[x] != '\0' && x < 8; x++) {
            if (row[x] == '#') v[top + y][x] = 1;
        }
    };
    const BaseArt& b = kBases[r.base];
    for (int y = 0; y < 8 && b.rows[y] != nullptr; y++) draw(b.top, b.rows[y], y);
    if (r.accent != aNone) {
        const int top = b.top == 3 ? 0 : 2;
        draw(top, kAccents[r.accent][0], 0);
        draw(top, kAccents[r.accent][1], 1);
    }
    if (r.cedilla) draw(11, "..##..", 0);
    // Shade: empty pixels right of or below a stroke.
    uint8_t out[12][8];
    std::memcpy(out, v, sizeof(v));
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 8; x++) {
            if (v[y][x] != 0) continue;
            const bool left = x > 0 && v[y][x - 1] == 1;
            const bool above = y > 0 && v[y - 1][x] == 1;
            if (left || above) out[y][x] = 2;
        }
    }
    ExtraLatin e{};
    e.code_point = r.code_point;
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 8; x += 2) {
            e.rows[y * 4 + x / 2] = static_cast<uint8_t>((out[y][x] << 6) | (out[y][x + 1] << 2));
        }
    }
    return e;
}

const std::vector<ExtraLatin>& extra_latin_glyphs() {
    static const std::vector<ExtraLatin> rows = [] {
        std::vector<ExtraLatin> r;
        for (const LatinRecipe& recipe : kLatin) r.push_back(make_latin(recipe));
        return r;
    }();
    return rows;
}

// ---- the atlas ----

std::mutex g_load_mutex;
std::atomic<int> g_state{0};  // 0 not tried, 1 built, -1 failed
GameFontAtlas g_atlas;

void put_pixel(GameFontAtlas& atlas, int x, int y, uint8_t red, uint8_t alpha) {
    uint8_t* p = atlas.pixels.data() + (size_t(y) * kAtlasW + x) * 4;
    p[0] = red;
    p[1] = 255;
    p[2] = 255;
    p[3] = alpha;
}

// A 2-bit value of the cartridge fonts.
void put_cart_value(GameFontAtlas& atlas, int x, int y, int v) {
    put_pixel(atlas, x, y, v == 1 ? 255 : (v == 2 ? 140 : 0), v != 0 ? 255 : 0);
}

// A value of the port's own marks and letters.
void put_own_value(GameFontAtlas& atlas, int x, int y, int v) {
    put_pixel(atlas, x, y, v == 1 ? 255 : 0, v != 0 ? 255 : 0);
}

// Value of pixel (col, row) of glyph g in a packed block of w x h glyph pairs.
int packed_value(const uint8_t* block, int w, int h, int g, int col, int row) {
    const uint8_t* pair = block + size_t(g / 2) * (size_t(w) * h / 2);
    const uint8_t byte = pair[row * (w / 2) + col / 2];
    const int nibble = (col % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
    return (g % 2 == 0) ? ((nibble >> 2) & 3) : (nibble & 3);
}

void copy_glyph(GameFontAtlas& atlas, const uint8_t* block, int w, int h, int g, int x, int y, bool value1_only) {
    for (int row = 0; row < h; row++) {
        for (int col = 0; col < w; col++) {
            int v = packed_value(block, w, h, g, col, row);
            if (value1_only && v != 1) v = 0;
            put_cart_value(atlas, x + col, y + row, v);
        }
    }
}

FontCell kind0_cell(uint32_t glyph) { return {true, int(glyph % 16) * 8, int(glyph / 16) * 8}; }
FontCell kind1_cell(uint32_t glyph) { return {true, int(glyph % 16) * 8, kKind1Y + int(glyph / 16) * 12}; }
FontCell kind3_cell(uint32_t glyph) { return {true, int(glyph % 12) * 10, kKind3Y + int(glyph / 12) * 10}; }
FontCell latin_cell(uint32_t cp) { return {true, int(cp % 16) * 8, kLatinY + int((cp - 128) / 16) * 12}; }
FontCell kind2_cell(uint32_t item) { return {true, int(item % 10) * 12, kKind2Y + int(item / 10) * 13}; }

bool read_block(const dirura::RomView& rom, size_t offset, size_t size, const uint8_t*& out, long long& got) {
    got = rom.size > offset ? static_cast<long long>(std::min(size, rom.size - offset)) : 0;
    if (got < static_cast<long long>(size)) return false;
    out = rom.data + offset;
    return true;
}

}  // namespace game_font_detail

void build_font_atlas(GameFontAtlas& atlas, const uint8_t* color0, const uint8_t* color4, const uint8_t* color3,
                      const uint8_t* color1) {
    using namespace game_font_detail;
    for (int g = 0; g < 256; g++) {
        const FontCell c = kind0_cell(g);
        copy_glyph(atlas, color0, 8, 8, g, c.x, c.y, g >= 64);
    }
    const auto& marks = font_marks();
    for (int m = 0; m < int(marks.size()); m++) {
        const Mark& mk = marks[m];
        const int x0 = (m % 16) * 8, y0 = kMarksY + (m / 16) * 12;
        for (int row = 0; row < mk.height; row++) {
            for (int col = 0; col < mk.width; col++) {
                const int v = mk.values[row * mk.width + col];
                if (v != 0) put_own_value(atlas, x0 + col, y0 + row, v);
            }
        }
    }
    for (int g = 0; g < 88; g++) {
        const FontCell c = kind1_cell(g);
        copy_glyph(atlas, color4, 8, 12, g, c.x, c.y, false);
    }
    for (const ExtraLatin& e : extra_latin_glyphs()) {
        if (e.code_point < 128 || e.code_point > 255) continue;
        const FontCell c = latin_cell(e.code_point);
        for (int row = 0; row < 12; row++) {
            for (int col = 0; col < 8; col++) {
                const uint8_t byte = e.rows[row * 4 + col / 2];
                const int nibble = (col % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
                put_own_value(atlas, c.x + col, c.y + row, (nibble >> 2) & 3);
            }
        }
    }
    for (int item = 0; item < 27; item++) {
        const FontCell c = kind2_cell(item);
        copy_glyph(atlas, color3, 12, 13, item == 0 ? 0 : 117 + item, c.x, c.y, false);
    }
    for (int g = 0; g < 256; g++) {
        const FontCell c = kind3_cell(g);
        copy_glyph(atlas, color1, 10, 10, g, c.x, c.y, false);
    }
}

bool load_game_font() {
    using namespace game_font_detail;
    const int state = g_state.load(std::memory_order_acquire);
    if (state != 0) return state > 0;
    std::lock_guard<std::mutex> lock(g_load_mutex);
    if (g_state.load(std::memory_order_relaxed) != 0) return g_state.load(std::memory_order_relaxed) > 0;

    // Only the image the runtime checked and loaded at start-up is read.
    const dirura::RomView rom = dirura::get_rom();
    if (rom.data == nullptr || rom.size == 0) {
        log_printf("[font] ROM no encontrada; fuente del juego no disponible\n");
        g_state.store(-1, std::memory_order_release);
        return false;
    }
    const uint8_t *color0 = nullptr, *color4 = nullptr, *color3 = nullptr, *color1 = nullptr;
    long long got = 0;
    const char* failure = nullptr;
    if (!read_block(rom, kFontColor0Offset, kFontColor0Size, color0, got)) {
        failure = "[font] ROM corta al leer la fuente color0 (%lld B)\n";
    } else if (!read_block(rom, kFontColor4Offset, kFontColor4Size, color4, got)) {
        failure = "[font] ROM corta al leer color4 (%lld B)\n";
    } else if (!read_block(rom, kFontColor3Offset, kFontColor3Size, color3, got)) {
        failure = "[font] ROM corta al leer color3 (%lld B)\n";
    } else if (!read_block(rom, kFontColor1Offset, kFontColor1Size, color1, got)) {
        failure = "[font] ROM corta al leer color1 (%lld B)\n";
    }
    if (failure != nullptr) {
        log_printf(failure, got);
        g_state.store(-1, std::memory_order_release);
        return false;
    }
    g_atlas = GameFontAtlas{};
    build_font_atlas(g_atlas, color0, color4, color3, color1);
    g_state.store(1, std::memory_order_release);
    log_printf("[font] atlas RGBA8: %ux%u (%u B; color0 %ux%u + marcas %ux%u + color4 %ux%u + color3 %ux%u)\n", 128u,
               567u, 290304u, 128u, 128u, 128u, 12u, 128u, 72u, 128u, 39u);
    return true;
}

int font_atlas_width() { return GameFontAtlas::kWidth; }
int font_atlas_height() { return GameFontAtlas::kHeight; }
const uint8_t* font_atlas_pixels() { return game_font_detail::g_atlas.pixels.data(); }
int font_kind0_cell_size() { return 8; }

GameGlyph ascii_to_game_glyph(uint32_t ch) {
    if (ch == ' ') return {true, 0};
    if (ch >= '0' && ch <= '9') return {true, int(ch - '0') + 1};
    if (ch >= 'a' && ch <= 'z') return {true, int(ch - 'a') + 11};
    if (ch >= 'A' && ch <= 'Z') return {true, int(ch - 'A') + 37};
    static constexpr std::string_view kPunct = ",.;:";
    if (const size_t i = kPunct.find(static_cast<char>(ch)); ch < 128 && i != std::string_view::npos) {
        return {true, 63 + int(i)};
    }
    static constexpr std::string_view kSymbols = "=-+*/!?#$%&@()<>";
    if (const size_t i = kSymbols.find(static_cast<char>(ch)); ch < 128 && i != std::string_view::npos) {
        return {true, 69 + int(i)};
    }
    return {};
}

GameGlyph kana_to_game_glyph(uint32_t code_point) {
    for (const auto& row : game_font_detail::kana_glyphs()) {
        if (row.code_point == code_point) return {true, row.glyph};
    }
    return {};
}

AccentedChar decompose_accented_char(uint32_t code_point) {
    for (const auto& row : game_font_detail::kDecompose) {
        if (row.code_point == code_point) return {true, row.base, row.mark};
    }
    return {};
}

FontMarkCell font_mark_cell(int mark) {
    if (mark < 0 || mark > 10) return {};
    const auto& m = game_font_detail::font_marks()[mark];
    return {true, (mark % 16) * 8, game_font_detail::kMarksY + (mark / 16) * 12, m.width, m.height, m.y_offset};
}

FontCell font_glyph_cell(int kind, uint32_t glyph) {
    using namespace game_font_detail;
    if (kind == kGameFont8x12) return glyph < 88 ? kind1_cell(glyph) : FontCell{};
    if (kind == kGameFont10x10) return glyph < 256 ? kind3_cell(glyph) : FontCell{};
    return glyph < 256 ? kind0_cell(glyph) : FontCell{};
}

FontCell font_char_cell(int kind, uint32_t ch) {
    using namespace game_font_detail;
    ch &= 0xFF;
    if (kind == kGameFont12x13) {
        if (ch == ' ') return kind2_cell(0);
        if (ch >= 'A' && ch <= 'Z') return kind2_cell(ch - 'A' + 1);
        return {};
    }
    const GameGlyph g = ascii_to_game_glyph(ch);
    if (kind == kGameFont8x12) {
        if (g.ok && g.glyph < 88) return kind1_cell(g.glyph);
        if (ch >= 128) return latin_cell(ch);
        return {};
    }
    if (!g.ok) return {};
    if (kind == kGameFont10x10) return kind3_cell(g.glyph);
    return kind0_cell(g.glyph);
}

FontCell font_char_cell_8x8(uint32_t ch) { return font_char_cell(kGameFont8x8, ch); }
FontCell font_glyph_cell_8x8(uint32_t glyph) { return font_glyph_cell(kGameFont8x8, glyph); }

int font_cell_width(int kind) { return kind == kGameFont12x13 ? 12 : (kind == kGameFont10x10 ? 10 : 8); }

int font_cell_height(int kind) {
    switch (kind) {
        case kGameFont8x12: return 12;
        case kGameFont12x13: return 13;
        case kGameFont10x10: return 10;
        default: return 8;
    }
}

int font_advance(int kind, uint32_t ch) {
    switch (kind) {
        case kGameFont8x12:
            if (ch == ' ') return 4;
            if (ch == 'f' || ch == 'i' || ch == 'j' || ch == 'l' || ch == 'r' || ch == 't') return 6;
            return 8;
        case kGameFont12x13: return 12;
        case kGameFont10x10: return 10;
        default: return 8;
    }
}

int font_glyph_left_column(uint32_t ch) {
    // Until the atlas is built (never loaded, failed, or being built on
    // another thread) there is no glyph to look at.
    if (game_font_detail::g_state.load(std::memory_order_acquire) != 1) return -1;
    const FontCell c = font_char_cell_8x8(ch);
    if (!c.ok) return -1;
    const uint8_t* px = font_atlas_pixels();
    for (int col = 0; col < 8; col++) {
        for (int row = 0; row < 8; row++) {
            if (px[(size_t(c.y + row) * GameFontAtlas::kWidth + c.x + col) * 4] != 0) return col;
        }
    }
    return -1;
}

void reset_game_font_for_tests() {
    using namespace game_font_detail;
    std::lock_guard<std::mutex> lock(g_load_mutex);
    g_atlas = GameFontAtlas{};
    g_state.store(0);
}

}  // namespace qv
