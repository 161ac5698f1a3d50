// Code-file loads: the port follows the game's two file loaders, unloads every
// code section the new file overlaps, loads the file's section at its link
// address and registers its hooks again over the new code.
#include <array>
#include <cstdio>
#include <mutex>

#include "dirura/lookup.h"
#include "game/registration.h"
#include "hostos/platform/platform.h"
#include "qv/hook_set.h"

namespace qv {

namespace code_loads_detail {

struct LinkRow {
    uint32_t file_id;
    uint32_t link;
    uint32_t size;
};

// FileLinkTable: row r is the code file of section entry r + 1 (overlay index
// r), with the section's link address and size.
constexpr size_t kRows = game::kNumSections - 1;
constexpr std::array<LinkRow, kRows> make_file_link_table() {
    std::array<LinkRow, kRows> rows{};
    for (size_t r = 0; r < kRows; r++) {
        const game::SectionInfo& s = game::kAllSections[r + 1];
        rows[r] = {s.file_id, s.ram, s.size};
    }
    return rows;
}
constexpr std::array<LinkRow, kRows> kFileLinkTable = make_file_link_table();
static_assert(kRows == 91);

// The game's two file loaders (boot segment).
constexpr uint32_t kFileLoad = 0x8000469C, kFileLoadSecond = 0x80004838;

std::mutex g_code_load_mutex;
std::array<uint32_t, kRows> g_section_load_address{};

bool env_set(const char* name) {
    const char* v = hostos::platform::get_env(name);
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

void call_body(uint32_t address, uint8_t* rdram, MipsContext* ctx) {
    if (dirura::GuestFn* body = dirura::loaded_section_function(address)) body(rdram, ctx);
}

}  // namespace code_loads_detail

void on_code_file_loaded(uint32_t file_id, uint32_t dest) {
    using namespace code_loads_detail;
    size_t row = kRows;
    for (size_t r = 0; r < kRows; r++) {
        if (kFileLinkTable[r].file_id == file_id) {
            row = r;
            break;
        }
    }
    if (row == kRows) return;
    const uint32_t link = kFileLinkTable[row].link, size = kFileLinkTable[row].size;
    if (dest != link) {
        std::fprintf(stderr,
                     "[qv] file %u cargado en 0x%08X, pero su codigo enlaza en 0x%08X -- se registra en la base de "
                     "enlace\n",
                     file_id, dest, link);
        std::fflush(stderr);
    }
    std::lock_guard<std::mutex> lock(g_code_load_mutex);
    size_t evicted = 0;
    for (size_t j = 0; j < kRows; j++) {
        const uint32_t at = g_section_load_address[j];
        if (at == 0) continue;
        if (uint64_t{at} < uint64_t{link} + size && uint64_t{link} < uint64_t{at} + kFileLinkTable[j].size) {
            unload_overlay(static_cast<uint32_t>(j));
            g_section_load_address[j] = 0;
            evicted++;
        }
    }
    load_overlay_by_index(static_cast<uint32_t>(row), sext32(link));
    g_section_load_address[row] = link;
    register_hook_set();
    if (env_set("QV_DEBUG_LOADS") || dest != link) {
        std::fprintf(stderr, "[qv-load] file %3u (idx %d) -> 0x%08X (0x%06X bytes, %zu evicted)\n", file_id,
                     static_cast<int>(row), dest, size, evicted);
        std::fflush(stderr);
    }
}

// (file id, destination) The section is swapped in before the game copies the
// file's bytes.
void hook_file_load(uint8_t* rdram, MipsContext* ctx) {
    on_code_file_loaded(static_cast<uint32_t>(ctx->r4), static_cast<uint32_t>(ctx->r5));
    code_loads_detail::call_body(code_loads_detail::kFileLoad, rdram, ctx);
}

// (file id, destination) -> the loader's v0; the section is swapped in only
// once the loader reports the file complete.
void hook_file_load_second(uint8_t* rdram, MipsContext* ctx) {
    const uint32_t file_id = static_cast<uint32_t>(ctx->r4), dest = static_cast<uint32_t>(ctx->r5);
    code_loads_detail::call_body(code_loads_detail::kFileLoadSecond, rdram, ctx);
    if (static_cast<uint32_t>(ctx->r2) != 0) on_code_file_loaded(file_id, dest);
}

void register_loader_hooks() {
    register_function_override(code_loads_detail::kFileLoad, hook_file_load);
    register_function_override(code_loads_detail::kFileLoadSecond, hook_file_load_second);
}

uint32_t code_section_address(size_t row) {
    using namespace code_loads_detail;
    std::lock_guard<std::mutex> lock(g_code_load_mutex);
    return row < kRows ? g_section_load_address[row] : 0;
}

void reset_code_loads_for_tests() {
    using namespace code_loads_detail;
    std::lock_guard<std::mutex> lock(g_code_load_mutex);
    g_section_load_address.fill(0);
}

}  // namespace qv
