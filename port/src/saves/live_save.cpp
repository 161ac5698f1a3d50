// The save editor's operations on the running game: the live save, the
// attribute maximum of the Ostrel mode, the Code Key removal, the item and
// ability names from the game's tables, and the save-state dumps.
#include <algorithm>
#include <cstdio>
#include <string>

#include "game/kit.h"
#include "qv/port_state.h"
#include "qv/save_edit.h"
#include "qv/trace_log.h"
#include "sym/main.h"

namespace qv {

namespace {

// The running game's attribute block has the slot's layout.
constexpr uint32_t kLevels[kAttributes] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};
constexpr uint32_t kWords[kAttributes] = {0x00, 0x08, 0x40, 0x42, 0x46, 0x44};
constexpr uint32_t kHpSecondWord = 0x02;
constexpr uint32_t kPartLevels = 0x10;  // groups 0 and 1: twelve words
constexpr uint32_t kLevelWord = 0x48;
// Item records of 8 bytes: the name word, then the count at +4.
constexpr uint32_t kItemRecords = sym::item_table + 8;
constexpr uint32_t kItemCount = 4;
constexpr uint32_t kSlotBytes32 = static_cast<uint32_t>(kSlotBytes);
constexpr size_t kNameLimit = 40;

bool high(uint32_t address) { return (address & 0x80000000u) != 0; }

// A guest byte; 0 for an address outside the cached and uncached segments.
uint8_t guest_byte(const uint8_t* rdram, uint32_t address) {
    return high(address) ? dirura::mem_u8(rdram, address) : 0;
}

// A guest word read byte by byte, big-endian.
uint32_t guest_word(const uint8_t* rdram, uint32_t address) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; i++) v = v << 8 | guest_byte(rdram, address + i);
    return v;
}

std::string hex_bytes(const uint8_t* rdram, uint32_t address, size_t count) {
    std::string out;
    char text[4];
    for (size_t i = 0; i < count; i++) {
        std::snprintf(text, sizeof text, "%02x ", guest_byte(rdram, address + static_cast<uint32_t>(i)));
        out += text;
    }
    return out;
}

void dump_lines(const uint8_t* rdram, const char* tag, uint32_t base, uint32_t from, int lines) {
    for (int i = 0; i < lines; i++) {
        const uint32_t offset = from + 16u * static_cast<uint32_t>(i);
        trace_log_printf("[save-dump][%s]  +%03X %s\n", tag, offset, hex_bytes(rdram, base + offset, 16).c_str());
    }
}

// The name without a final size suffix.
std::string base_name(const std::string& name) {
    for (const char* suffix : {" SP", " S", " M", " L", " X"}) {
        const std::string s(suffix);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            return name.substr(0, name.size() - s.size());
        }
    }
    return name;
}

}  // namespace

std::string read_guest_text(const uint8_t* rdram, uint32_t address, size_t limit) {
    std::string text;
    bool in_run = false;
    for (size_t i = 0; i < limit && rdram; i++) {
        const uint32_t a = address + static_cast<uint32_t>(i);
        if (!high(a)) break;
        const uint8_t c = dirura::mem_u8(rdram, a);
        if (c == 0) break;
        if (c < 128) {
            text += static_cast<char>(c);
            in_run = false;
        } else if (!in_run) {
            text += ' ';
            in_run = true;
        }
    }
    return text;
}

std::string item_name(int item) {
    if (item < 0 || item >= kItems) return {};
    const uint8_t* rdram = get_hook_rdram();
    std::string name;
    if (rdram) {
        const uint32_t word = guest_word(rdram, kItemRecords + 8u * static_cast<uint32_t>(item));
        const uint32_t address =
            high(word) ? guest_word(rdram, word) : guest_word(rdram, sym::item_name_words + 4u * item);
        name = read_guest_text(rdram, address, kNameLimit);
    }
    return name.empty() ? "ITEM " + std::to_string(item + 1) : name;
}

std::string ability_name(int ability) {
    if (ability < 0 || ability >= kAbilities) return {};
    const uint8_t* rdram = get_hook_rdram();
    std::string name;
    if (rdram) {
        name = read_guest_text(rdram, guest_word(rdram, sym::move_name_table + 4u * ability), kNameLimit);
    }
    return name.empty() ? "TECH " + std::to_string(ability + 1) : name;
}

int item_count_partner(int item) {
    if (item < 0 || item >= kItems) return item;
    const std::string base = base_name(item_name(item));
    int first = item;
    while (first > 0 && base_name(item_name(first - 1)) == base) first--;
    int last = item;
    while (last + 1 < kItems && base_name(item_name(last + 1)) == base) last++;
    return first + last - item;
}

bool save_live(int slot, uint8_t* rdram, const MipsContext* ctx) {
    SaveEditImage& image = save_edit_image();
    image.load();
    if (!image.loaded() || slot < 0 || slot >= kSaveSlots || !rdram || !ctx) {
        std::fprintf(stderr, "[save] save_live: slot %d no válido (loaded=%d)\n", slot, image.loaded() ? 1 : 0);
        return false;
    }
    MipsContext copy = *ctx;
    const uint32_t block = game::call(rdram, &copy, sym::heap_alloc_zeroed, kSlotBytes32);
    if (block == 0) {
        std::fprintf(stderr, "[save] save_live: no se pudo reservar 0x%zX\n", kSlotBytes);
        return false;
    }
    game::call(rdram, &copy, sym::slot_save_to_buffer, block);
    // The slot as guest memory holds it: each group of four bytes reversed.
    std::vector<uint8_t> bytes(kSlotBytes);
    for (uint32_t k = 0; k < kSlotBytes32; k++) bytes[k ^ 3] = dirura::mem_u8(rdram, block + k);
    image.set_slot_bytes(slot, bytes.data());
    game::call(rdram, &copy, sym::heap_free, block);

    const game::Guest g(rdram, &copy);
    const int scene = g.u16(sym::game_state + 0x04);
    const int time = g.u16(sym::game_state + 0x0A);
    const int difficulty = g.u8(sym::game_state + 0x1D);
    const AreaPart where = scene_to_area(scene);
    const uint32_t area_code = game::call(rdram, &copy, sym::current_area_code);
    std::fprintf(stderr,
                 "[save] save_live slot %d: scene=%u -> AREA %d-%d TIME=%d DIFF=%d | fn8280=%08X 0x564=%u 0x366=%u\n",
                 slot, static_cast<unsigned>(scene), where.area, where.part, time, difficulty, area_code,
                 static_cast<unsigned>(image.progress(slot)), static_cast<unsigned>(image.location(slot)));
    return image.write_save_slot(slot, where.area, where.part, time, difficulty);
}

void max_live_attributes(uint8_t* rdram) {
    if (!rdram) return;
    const uint32_t block = sym::player_attributes;
    auto raise_word = [&](uint32_t at, int gain) {
        const int v = std::min(dirura::mem_u16(rdram, block + at) + gain, 9999);
        dirura::mem_w16(rdram, block + at, static_cast<uint16_t>(v));
    };
    int sum = 0;
    for (int a = 0; a < kAttributes; a++) {
        const int level = dirura::mem_u8(rdram, block + kLevels[a]);
        if (level < 99) {
            const int gain = growth_between(a, level, 99);
            raise_word(kWords[a], gain);
            if (a == 0) raise_word(kHpSecondWord, gain);
            dirura::mem_w8(rdram, block + kLevels[a], 99);
        }
        sum += dirura::mem_u8(rdram, block + kLevels[a]);
    }
    for (uint32_t p = 0; p < 12; p++) dirura::mem_w16(rdram, block + kPartLevels + 2 * p, 99);
    dirura::mem_w16(rdram, block + kLevelWord, static_cast<uint16_t>((sum + 9) / 6));
    for (uint32_t k = 0; k < kAbilities; k++) {
        dirura::mem_w8(rdram, sym::ability_table + 6 * k, 1);
        dirura::mem_w8(rdram, sym::ability_table_second + 6 * k, 1);
        dirura::mem_w8(rdram, sym::ability_row_bytes + k, 0);
    }
    std::fprintf(stderr, "[ostrel] runtime: 0x8017DC40 al max (ATRIBUTOS/ESTADO 99) + 86 habilidades\n");
}

void remove_code_key(uint8_t* rdram) {
    if (!rdram) return;
    dirura::mem_w8(rdram, kItemRecords + 8u * kCodeKeyItem + kItemCount, 0);
    std::fprintf(stderr, "[elegir-nivel] Code Key (item 38) quitada al cargar 1-0\n");
}

void dump_save_state(const uint8_t* rdram, const char* tag) {
    if (!rdram) return;
    trace_log_printf("[save-dump][%s] === D_80175490 (300 punteros) ===\n", tag);
    for (int index = 0; index < 300; index++) {
        const uint32_t record = guest_word(rdram, sym::scene_table + 4u * static_cast<uint32_t>(index));
        if (record == 0) continue;
        trace_log_printf("[save-dump][%s]  idx=%3d (N=%d P=%d) rec=%08X  bytes=%s\n", tag, index, index / 10,
                         index % 10, record, hex_bytes(rdram, record, 16).c_str());
    }
    trace_log_printf("[save-dump][%s] === 0x801BBBF0 (+0..0x40) ===\n", tag);
    dump_lines(rdram, tag, sym::game_state, 0x00, 4);
    trace_log_printf("[save-dump][%s] === 0x801BBBF0 (+0x180..0x1A0, +0x390..0x3A0) ===\n", tag);
    dump_lines(rdram, tag, sym::game_state, 0x180, 2);
    dump_lines(rdram, tag, sym::game_state, 0x390, 1);
    const auto word16 = [&](uint32_t at) {
        return static_cast<unsigned>(dirura::mem_u16(rdram, sym::game_state + at));
    };
    trace_log_printf("[save-dump][%s] progreso global [+4]=%u nivel [+8]=%u [+2]=%u [+6]=%u\n", tag, word16(4),
                     word16(8), word16(2), word16(6));
    trace_log_printf("[save-dump][%s] === 0x801BED38 (512 B, va al slot 0x364) ===\n", tag);
    dump_lines(rdram, tag, sym::actor_state_records, 0, 32);
}

void dump_slot_buffer(const uint8_t* rdram, uint32_t address, const char* tag) {
    if (!rdram || !high(address)) return;
    trace_log_printf("[save-dump][%s] === buffer 0xD00 en %08X ===\n", tag, address);
    for (uint32_t offset = 0; offset < kSlotBytes32; offset += 16) {
        bool zero = true;
        for (uint32_t i = 0; i < 16 && zero; i++) zero = guest_byte(rdram, address + offset + i) == 0;
        if (!zero) dump_lines(rdram, tag, address, offset, 1);
    }
}

}  // namespace qv
