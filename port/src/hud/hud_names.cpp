// Names of display lists, textures and fills, the HUD classes they give, and
// the shapes of the map panel.
#include <cstdlib>
#include <string>

#include "hud_detail.h"
#include "qv/hud.h"

namespace qv::hud_detail {

namespace {

constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 16777619u;

uint32_t fnv_word(uint32_t hash, uint32_t word) {
    for (int i = 0; i < 4; i++) {
        hash ^= (word >> (8 * i)) & 0xFF;
        hash *= kFnvPrime;
    }
    return hash;
}

}  // namespace

uint32_t fnv1a_words(const uint8_t* rdram, uint32_t physical, int words) {
    uint32_t hash = kFnvBasis;
    for (int i = 0; i < words; i++) hash = fnv_word(hash, read_word(rdram, physical + 4u * i));
    return hash;
}

std::string list_name(const uint8_t* rdram, uint32_t w1, uint32_t target) {
    uint32_t hash = kFnvBasis;
    for (int i = 0; i < 16; i++) {
        const uint32_t a = target + 8u * i;
        if (a >= kGuestLimit) break;
        const uint32_t c0 = read_word(rdram, a);
        hash = fnv_word(fnv_word(hash, c0), read_word(rdram, a + 4));
        if ((c0 >> 24) == kEndList) break;
    }
    char text[40];
    std::snprintf(text, sizeof(text), "dl:0x%08x#%08x", w1, hash);
    return text;
}

std::string texture_name(const uint8_t* rdram, uint32_t w1, uint32_t physical) {
    char text[40];
    std::snprintf(text, sizeof(text), "tex:0x%08x#%08x", w1, fnv1a_words(rdram, physical, 16));
    return text;
}

std::string fill_name(uint32_t color, const Box& b) {
    char text[80];
    std::snprintf(text, sizeof(text), "fill:0x%08x@%d,%d,%d,%d", color, b.ulx, b.uly, b.lrx, b.lry);
    return text;
}

bool right_panel_shape(const Box& b, int width) {
    const int w4 = 4 * width;
    return (b.ulx != 0 || b.lrx < w4) && b.ulx < b.lrx && b.uly < b.lry && b.lrx <= w4 && b.lry <= 3 * width &&
           b.ulx >= 2 * width && b.lrx - b.ulx >= 32 && b.lry - b.uly >= 32;
}

bool canonical_map_box(const Box& b) {
    return b.ulx >= 196 && b.ulx <= 198 && b.uly >= 142 && b.uly <= 144 && b.lrx >= 276 && b.lrx <= 278 &&
           b.lry >= 222 && b.lry <= 224;
}

bool SeenSet::first(const std::string& key) {
    if (perCapture) {
        const uint32_t now = hud_capture_generation();
        if (now != generation) {
            keys.clear();
            generation = now;
        }
    }
    if (keys.size() >= cap || keys.count(key) != 0) return false;
    keys.insert(key);
    return true;
}

bool switch_not_zero(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::string(value) != "0";
}

}  // namespace qv::hud_detail

namespace qv {

int hud_classify(const std::string& name, int ulx, int uly, int lrx, int lry) {
    if (name == "dl:0x80181860#e59a0172") return kHudLeftEdge;
    if (name.rfind("tex:", 0) != 0) {
        return uly >= 24 && uly <= 38 && lry >= 24 && lry <= 38 && lrx <= 190 ? kHudLeftEdge : kHudNoElement;
    }
    const size_t hash = name.rfind('#');
    const uint32_t h =
        hash == std::string::npos ? 0 : static_cast<uint32_t>(std::strtoul(name.c_str() + hash + 1, nullptr, 16));
    switch (h) {
        case 0xDDE74E45:
        case 0x49F54BFA:
        case 0x18BAFA7E:
        case 0x2D78F1B6:
        case 0x37A5C505:
        case 0x26092CB3: return kHudLeftEdge;
        case 0xA3036828:
        case 0xDFDE6AC5: return ulx == 27 && uly == 19 && lrx == 59 && lry == 51 ? kHudLeftEdge : kHudNoElement;
        default: return kHudNoElement;
    }
}

}  // namespace qv
