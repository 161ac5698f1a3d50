// The TrueType font of the port's texts: QV_TTF or the font the program
// carries, its Latin-1 characters rendered once at a 22-pixel line into a
// 512-pixel-wide RGBA atlas, with a glyph record per code point.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "dirura/log.h"
#include "hostos/platform/platform.h"
#include "qv/font.h"

namespace qv::embedded {
extern const unsigned char default_ttf[];
extern const size_t default_ttf_size;
}  // namespace qv::embedded

namespace qv {

namespace ttf_detail {

constexpr int kAtlasWidth = 512;
constexpr float kLineHeight = 22.0f;

struct TtfFont {
    std::atomic<bool> tried{false};
    std::atomic<bool> ready{false};
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 0, ascent = 0, descent = 0, line_height = 0;
    int atlas_height = 0;
    std::vector<uint8_t> atlas;
    std::unordered_map<int32_t, TtfGlyph> glyphs;
};

std::mutex g_load_mutex;

TtfFont& ttf_font() {
    static TtfFont font;
    return font;
}

// The character set: 32 to 126, then 160 to 255.
std::vector<int32_t> character_set() {
    std::vector<int32_t> cps;
    for (int32_t c = 32; c <= 126; c++) cps.push_back(c);
    for (int32_t c = 160; c <= 255; c++) cps.push_back(c);
    return cps;
}

void load(TtfFont& f) {
    f.tried = true;
    f.data.clear();
    const char* path = hostos::platform::get_env("QV_TTF");
    if (path != nullptr && path[0] != '\0') {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!bytes.empty()) {
                log_printf("[ttf] fuente: %s (%lu B)\n", path, static_cast<unsigned long>(bytes.size()));
                f.data = std::move(bytes);
            }
        }
    }
    if (f.data.empty()) f.data.assign(embedded::default_ttf, embedded::default_ttf + embedded::default_ttf_size);

    const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset)) return;

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
    if (ascent - descent <= 0) return;
    f.scale = kLineHeight / static_cast<float>(ascent - descent);
    f.ascent = ascent * f.scale;
    f.descent = -descent * f.scale;
    f.line_height = (ascent - descent) * f.scale;

    struct Placed {
        int32_t cp;
        int glyph;
        TtfGlyph rec;
    };
    std::vector<Placed> placed;
    int pen_x = 1, pen_y = 1, row_height = 0;
    for (int32_t cp : character_set()) {
        const int glyph = stbtt_FindGlyphIndex(&f.info, cp);
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &lsb);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&f.info, glyph, f.scale, f.scale, &x0, &y0, &x1, &y1);
        const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
        if (pen_x + w + 1 > kAtlasWidth) {
            pen_y += row_height + 1;
            pen_x = 1;
            row_height = 0;
        }
        TtfGlyph rec;
        rec.x = pen_x;
        rec.y = pen_y;
        rec.width = w;
        rec.height = h;
        rec.x_offset = static_cast<float>(x0);
        rec.y_offset = static_cast<float>(y0);
        rec.advance = advance * f.scale;
        placed.push_back({cp, glyph, rec});
        pen_x += w + 1;
        row_height = std::max(row_height, h);
    }
    f.atlas_height = std::max(16, pen_y + row_height + 1);
    f.atlas.assign(size_t(kAtlasWidth) * f.atlas_height * 4, 0);

    std::vector<unsigned char> coverage;
    for (Placed& p : placed) {
        TtfGlyph& r = p.rec;
        if (r.width > 0 && r.height > 0) {
            coverage.assign(size_t(r.width) * r.height, 0);
            stbtt_MakeGlyphBitmap(&f.info, coverage.data(), r.width, r.height, r.width, f.scale, f.scale, p.glyph);
            for (int row = 0; row < r.height; row++) {
                for (int col = 0; col < r.width; col++) {
                    const uint8_t c = coverage[size_t(row) * r.width + col];
                    uint8_t* px = f.atlas.data() + (size_t(r.y + row) * kAtlasWidth + r.x + col) * 4;
                    px[0] = px[1] = px[2] = px[3] = c;
                }
            }
            r.has_bitmap = true;
        }
        f.glyphs[p.cp] = r;
    }
    f.ready = true;
}

TtfFont& loaded_font() {
    TtfFont& f = ttf_font();
    if (!f.tried.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(g_load_mutex);
        if (!f.tried.load(std::memory_order_relaxed)) load(f);
    }
    return f;
}

}  // namespace ttf_detail

bool load_ttf_font() { return ttf_detail::loaded_font().ready; }

bool ttf_ready() { return ttf_detail::loaded_font().ready; }

TtfGlyph ttf_glyph(int32_t code_point) {
    ttf_detail::TtfFont& f = ttf_detail::loaded_font();
    if (!f.ready) return {};
    const auto it = f.glyphs.find(code_point);
    return it == f.glyphs.end() ? TtfGlyph{} : it->second;
}

int ttf_atlas_width() { return ttf_detail::kAtlasWidth; }
int ttf_atlas_height() { return ttf_detail::ttf_font().ready ? ttf_detail::ttf_font().atlas_height : 0; }
const uint8_t* ttf_atlas_pixels() {
    return ttf_detail::ttf_font().ready ? ttf_detail::ttf_font().atlas.data() : nullptr;
}

float ttf_ascent() { return ttf_detail::ttf_font().ready ? ttf_detail::ttf_font().ascent : 0.0f; }
float ttf_descent() { return ttf_detail::ttf_font().ready ? ttf_detail::ttf_font().descent : 0.0f; }
float ttf_line_height() { return ttf_detail::ttf_font().ready ? ttf_detail::ttf_font().line_height : 0.0f; }

float ttf_text_width(const char* utf8) {
    if (utf8 == nullptr) return 0.0f;
    ttf_detail::TtfFont& f = ttf_detail::loaded_font();
    if (!f.ready) return 0.0f;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    float width = 0;
    while (*s != 0) {
        int32_t cp = '?';
        size_t n = 1;
        if (s[0] < 0x80) {
            cp = s[0];
        } else if ((s[0] & 0xE0) == 0xC0 && s[1] != 0) {
            cp = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
            n = 2;
        } else if ((s[0] & 0xF0) == 0xE0 && s[1] != 0 && s[2] != 0) {
            cp = ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
            n = 3;
        }
        const auto it = f.glyphs.find(cp);
        if (it != f.glyphs.end()) width += it->second.advance;
        s += n;
    }
    return width;
}

void reset_ttf_font_for_tests() {
    std::lock_guard<std::mutex> lock(ttf_detail::g_load_mutex);
    ttf_detail::TtfFont& f = ttf_detail::ttf_font();
    f.tried = false;
    f.ready = false;
    f.data.clear();
    f.atlas.clear();
    f.glyphs.clear();
    f.atlas_height = 0;
}

}  // namespace qv
