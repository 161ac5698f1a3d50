// Code-file loads: the port follows the game's two file loaders, unloads every
// code section the new file overlaps, loads the file's section at its link
// address and registers its hooks again over the new code.
#include <array>
#include <cstdio>
#include <mutex>

#include "dirura/log.h"
#include "dirura/lookup.h"
#include "game/kit.h"
#include "qv/hook_set.h"

namespace qv {

// The code files of the game: row r is section entry r + 1 (overlay index r),
// with the section's link address and size. Rows sharing a range are
// overlays of one another.
// clang-format off
constexpr std::array<FileLinkRow, kFileLinkRowCount> FileLinkTable = {{
    {8, 0x80107830, 0x89CF0},
    {9, 0x801BF1A0, 0x24E70},
    {10, 0x801E4AA0, 0x36510},
    {11, 0x8021B150, 0x255E0},
    {12, 0x802408F0, 0x8C10},
    {13, 0x802408F0, 0x9280},
    {14, 0x802408F0, 0xA250},
    {15, 0x802408F0, 0x19980},
    {16, 0x802408F0, 0xEC00},
    {17, 0x802408F0, 0x1D4B0},
    {18, 0x802408F0, 0x1BDF0},
    {19, 0x802408F0, 0x21A0},
    {20, 0x802408F0, 0x6370},
    {21, 0x802408F0, 0x16860},
    {22, 0x802408F0, 0x11FB0},
    {24, 0x801BF1A0, 0x10B50},
    {25, 0x801BF1A0, 0x1E4D0},
    {26, 0x801E1BE0, 0x1B840},
    {27, 0x801E1BE0, 0x13E80},
    {28, 0x801E1BE0, 0x27230},
    {29, 0x801E1BE0, 0x4F60},
    {30, 0x801E1BE0, 0xABA0},
    {31, 0x801E1BE0, 0x1250},
    {32, 0x801E1BE0, 0x9DE0},
    {33, 0x801E1BE0, 0x12F10},
    {34, 0x801E1BE0, 0x7B50},
    {35, 0x801E1BE0, 0x7180},
    {36, 0x801E1BE0, 0x3620},
    {37, 0x801E1BE0, 0x5230},
    {38, 0x801E1BE0, 0x56E0},
    {39, 0x801E1BE0, 0x97F0},
    {40, 0x801E1BE0, 0x6D30},
    {41, 0x801E1BE0, 0x6D80},
    {42, 0x801E1BE0, 0x34D0},
    {43, 0x801E1BE0, 0x8630},
    {44, 0x801E1BE0, 0xC310},
    {45, 0x801E1BE0, 0x7130},
    {46, 0x801E1BE0, 0x97F0},
    {47, 0x801E1BE0, 0x2270},
    {48, 0x801E1BE0, 0x8A10},
    {49, 0x801E1BE0, 0x5B80},
    {50, 0x801E1BE0, 0x21B0},
    {51, 0x801E1BE0, 0x5D70},
    {52, 0x801E1BE0, 0x3EA0},
    {53, 0x801E1BE0, 0x7DB0},
    {54, 0x802408F0, 0x7F10},
    {55, 0x803837E0, 0xA5E0},
    {56, 0x803757E0, 0x14700},
    {57, 0x80358820, 0x343A0},
    {58, 0x8038CFC0, 0xD00},
    {59, 0x8038CFC0, 0xA30},
    {60, 0x8038CFC0, 0x900},
    {61, 0x8038CFC0, 0xA80},
    {62, 0x8038CFC0, 0xBD0},
    {63, 0x8038CFC0, 0xAA0},
    {64, 0x8038CFC0, 0xCC0},
    {65, 0x8038CFC0, 0x7F0},
    {66, 0x8038CFC0, 0xBE0},
    {67, 0x8038CFC0, 0xD80},
    {68, 0x8038CFC0, 0xD90},
    {69, 0x8038CFC0, 0xB10},
    {70, 0x8038CFC0, 0xD40},
    {71, 0x8038CFC0, 0xAF0},
    {72, 0x8038CFC0, 0xB00},
    {73, 0x8038CFC0, 0xCF0},
    {74, 0x8038CFC0, 0xC90},
    {75, 0x8038CFC0, 0xAD0},
    {76, 0x8038CFC0, 0xAF0},
    {77, 0x8038CFC0, 0xB60},
    {78, 0x8038CFC0, 0x8D0},
    {79, 0x8038CFC0, 0xB50},
    {80, 0x8038CFC0, 0x8A0},
    {81, 0x8038CFC0, 0x8C0},
    {82, 0x8038CFC0, 0xA50},
    {83, 0x8038CFC0, 0x9B0},
    {84, 0x8038CFC0, 0xCD0},
    {85, 0x8038CFC0, 0xC10},
    {86, 0x8038CFC0, 0xCF0},
    {87, 0x8038CFC0, 0xF00},
    {88, 0x8038CFC0, 0xA50},
    {89, 0x8038CFC0, 0xE20},
    {90, 0x8038CFC0, 0xA40},
    {91, 0x8038CFC0, 0xBA0},
    {92, 0x8038CFC0, 0xA50},
    {93, 0x8038CFC0, 0x1150},
    {94, 0x8038CFC0, 0x1160},
    {95, 0x8038CFC0, 0x11F0},
    {96, 0x8038CFC0, 0xC90},
    {97, 0x8038CFC0, 0x750},
    {98, 0x8038CFC0, 0xD50},
    {100, 0x8038B7E0, 0x2580},
}};
// clang-format on

namespace code_loads_detail {

// The section table of the game code agrees with the file-link table.
constexpr bool table_matches_sections() {
    static_assert(game::kNumSections == kFileLinkRowCount + 1);
    for (size_t r = 0; r < kFileLinkRowCount; r++) {
        const FileLinkRow& row = FileLinkTable[r];
        const game::SectionInfo& s = game::kAllSections[r + 1];
        if (s.file_id != row.file_id || s.ram != row.link || s.size != row.size) return false;
    }
    return true;
}
static_assert(table_matches_sections(), "the file-link table and the section table disagree");

std::mutex g_code_load_mutex;
std::array<uint32_t, kFileLinkRowCount> g_section_load_address{};

// The file-select text step after a load, when an area handed one over.
void file_select_text(uint8_t* rdram) {
    if (void (*step)(uint8_t*) = file_select_text_step()) step(rdram);
}

}  // namespace code_loads_detail

void on_code_file_loaded(uint32_t file_id, uint32_t dest) {
    using namespace code_loads_detail;
    size_t row = kFileLinkRowCount;
    for (size_t r = 0; r < kFileLinkRowCount; r++) {
        if (FileLinkTable[r].file_id == file_id) {
            row = r;
            break;
        }
    }
    if (row == kFileLinkRowCount) return;
    const uint32_t link = FileLinkTable[row].link, size = FileLinkTable[row].size;
    if (dest != link) {
        std::fprintf(stderr,
                     "[qv] file %u cargado en 0x%08X, pero su codigo enlaza en 0x%08X -- se registra en la base de "
                     "enlace\n",
                     file_id, dest, link);
        std::fflush(stderr);
    }
    std::lock_guard<std::mutex> lock(g_code_load_mutex);
    size_t evicted = 0;
    for (size_t j = 0; j < kFileLinkRowCount; j++) {
        const uint32_t at = g_section_load_address[j];
        if (at == 0) continue;
        if (uint64_t{at} < uint64_t{link} + size && uint64_t{link} < uint64_t{at} + FileLinkTable[j].size) {
            unload_overlay(static_cast<uint32_t>(j));
            g_section_load_address[j] = 0;
            evicted++;
        }
    }
    load_overlay_by_index(static_cast<uint32_t>(row), sext32(link));
    g_section_load_address[row] = link;
    register_hook_set();
    if (env_switch_set("QV_DEBUG_LOADS") || dest != link) {
        std::fprintf(stderr, "[qv-load] file %3u (idx %d) -> 0x%08X (0x%06X bytes, %zu evicted)\n", file_id,
                     static_cast<int>(row), dest, size, evicted);
        std::fflush(stderr);
    }
}

// (file id, destination) The section is swapped in before the game copies the
// file's bytes.
void hook_file_load(uint8_t* rdram, MipsContext* ctx) {
    const game::Guest g(rdram, ctx);
    const uint32_t file_id = g.a0(), dest = g.a1();
    on_code_file_loaded(file_id, dest);
    call_game_body(sym::file_load, rdram, ctx);
    if (env_switch_set("QV_MENU_TRACE") && (file_id == 23 || file_id == 24)) {
        log_printf("[load] modulo titulo id=%u dest=%08X\n", file_id, dest);
    }
    code_loads_detail::file_select_text(rdram);
}

// (file id, destination) -> the loader's v0; the section is swapped in only
// once the loader reports the file complete.
void hook_file_load_second(uint8_t* rdram, MipsContext* ctx) {
    const game::Guest g(rdram, ctx);
    const uint32_t file_id = g.a0(), dest = g.a1();
    call_game_body(sym::file_load_staged, rdram, ctx);
    if (static_cast<uint32_t>(ctx->r2) == 0) return;
    on_code_file_loaded(file_id, dest);
    code_loads_detail::file_select_text(rdram);
}

void register_loader_hooks() {
    register_function_override(sym::file_load, hook_file_load);
    register_function_override(sym::file_load_staged, hook_file_load_second);
}

uint32_t code_section_address(size_t row) {
    using namespace code_loads_detail;
    std::lock_guard<std::mutex> lock(g_code_load_mutex);
    return row < kFileLinkRowCount ? g_section_load_address[row] : 0;
}

void reset_code_loads_for_tests() {
    using namespace code_loads_detail;
    std::lock_guard<std::mutex> lock(g_code_load_mutex);
    g_section_load_address.fill(0);
}

}  // namespace qv
