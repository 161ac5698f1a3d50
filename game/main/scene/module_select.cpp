// The module selector: which code overlays a scene runs with, the companion
// overlay in the shared load block, and the resident resource files of the
// scene's game mode.
#include <initializer_list>

#include "game/kit.h"
#include "sym/main.h"

namespace game::main {

namespace modsel {

constexpr uint32_t kSceneIndex = 0x04;
constexpr uint32_t kGameMode = 0x2C;
constexpr uint32_t kPlayerVariant = 0xF4;
constexpr uint32_t kPlayerForm = 0xF7;
constexpr uint32_t kOverlayBase = sections::file_9.ram;  // common load address of every set's first overlay
constexpr uint32_t kPlayerModel1 = 0x14C;      // player_attributes words of game mode 10
constexpr uint32_t kPlayerModel2 = 0x14E;

// Game files of the overlays.
constexpr uint32_t kFileCommon = 9;
constexpr uint32_t kFileField = 10;
constexpr uint32_t kFileBattle = 11;
constexpr uint32_t kFileBattleAddOn = 12;
constexpr uint32_t kFileFirstFieldModule = 13;
constexpr uint32_t kFileTitle = 24;
constexpr uint32_t kFileSceneScript = 25;
constexpr uint32_t kFileFirstScriptArea = 26;
constexpr uint32_t kFileModule200 = 54;
constexpr uint32_t kFileFieldCompanion = 56;
constexpr uint32_t kFileScriptLibrary = 100;

bool is_script_mode(uint32_t code) { return code >= 100 && code <= 127; }

void load_at_cursor(uint8_t* rdram, MipsContext* ctx, std::initializer_list<uint32_t> files) {
    for (uint32_t file : files) call(rdram, ctx, sym::file_load_at_cursor, file);
}

void load_resources(uint8_t* rdram, MipsContext* ctx, std::initializer_list<uint32_t> files) {
    for (uint32_t file : files) call(rdram, ctx, sym::resource_load, file);
}

// The resource files of model-table id k (low 12 bits): the record's first
// file, then the companion file some player models share.
void model_resource_load(uint8_t* rdram, MipsContext* ctx, uint32_t model) {
    Guest g(rdram, ctx);
    const uint32_t k = model & 0xFFF;
    const uint32_t rec = g.u32(sym::model_table - 4 + 4 * k);
    call(rdram, ctx, sym::resource_load, g.u16(g.u32(rec)));
    switch (k) {
        case 41:
        case 42:
        case 43:
        case 44:
        case 45: call(rdram, ctx, sym::resource_load, 143); break;
        case 283:
        case 284: call(rdram, ctx, sym::resource_load, 248); break;
        case 321:
        case 322: call(rdram, ctx, sym::resource_load, 260); break;
        default: break;
    }
}

// A player model word of game mode 10, given its default when it is 0.
uint32_t player_model_word(Guest& g, uint32_t offset, uint32_t fallback) {
    uint32_t m = g.u16(sym::player_attributes + offset);
    if (m == 0) {
        g.w16(sym::player_attributes + offset, fallback);
        m = fallback;
    }
    return m;
}

}  // namespace modsel

// Resident resources of the game mode; the argument is not read.
void func_80124ED0_101D6A0(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.u16(sym::game_state + modsel::kGameMode);
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 7:
        case 8: modsel::load_resources(rdram, ctx, {143, 126, 118, 115}); return;
        case 9: modsel::load_resources(rdram, ctx, {24, 115}); return;
        case 16: modsel::load_resources(rdram, ctx, {143, 248, 260, 244, 126}); return;
        case 17: modsel::load_resources(rdram, ctx, {305, 270}); return;
        case 200: modsel::load_resources(rdram, ctx, {115}); return;
        default: break;
    }
    if (modsel::is_script_mode(code)) {
        modsel::load_resources(rdram, ctx, {143, 126, 118, 115});
        return;
    }
    modsel::load_resources(rdram, ctx,
                           {191, 118, 494, 495, 305, 195, 196, 270, 115, 224, 192, 124, 116, 204, 294, 430});
    if (code == 10) {
        modsel::model_resource_load(rdram, ctx, modsel::player_model_word(g, modsel::kPlayerModel1, 41));
        modsel::model_resource_load(rdram, ctx, modsel::player_model_word(g, modsel::kPlayerModel2, 284));
        return;
    }
    const bool variant = g.u8(sym::game_state + modsel::kPlayerVariant) != 0;
    switch (g.u8(sym::game_state + modsel::kPlayerForm)) {
        case 0: modsel::model_resource_load(rdram, ctx, variant ? 284 : 41); break;
        case 1: modsel::model_resource_load(rdram, ctx, variant ? 283 : 44); break;
        case 2: modsel::model_resource_load(rdram, ctx, 45); break;
        case 3: modsel::model_resource_load(rdram, ctx, 80); break;
        default: break;
    }
}

// The module selector: records the scene's module code as the game mode and
// loads the code's overlay files one after another from the overlay base.
void func_801251BC_101D98C(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.u16(sym::module_code_table + 2 * (g.a0() & 0xFFFF));
    g.w32(sym::file_load_cursor, modsel::kOverlayBase);
    g.w16(sym::game_state + modsel::kGameMode, code);
    const uint32_t area = g.u16(sym::game_state + modsel::kSceneIndex) / 10;
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 7:
        case 8: modsel::load_at_cursor(rdram, ctx, {modsel::kFileCommon, modsel::kFileField}); return;
        case 5:
        case 6:
        case 10:
        case 11:
        case 15:
            modsel::load_at_cursor(rdram, ctx, {modsel::kFileCommon, modsel::kFileField, modsel::kFileBattle});
            if ((area >= 14 && area <= 18) || area == 21)
                modsel::load_at_cursor(rdram, ctx, {modsel::kFileBattleAddOn});
            return;
        case 9:
        case 16:
        case 17: modsel::load_at_cursor(rdram, ctx, {modsel::kFileTitle}); return;
        case 200:
            modsel::load_at_cursor(
                rdram, ctx, {modsel::kFileCommon, modsel::kFileField, modsel::kFileBattle, modsel::kFileModule200});
            return;
        default: break;
    }
    if (modsel::is_script_mode(code)) {
        modsel::load_at_cursor(rdram, ctx, {modsel::kFileSceneScript, modsel::kFileFirstScriptArea + (code - 100)});
        return;
    }
    call(rdram, ctx, sym::battle_flag_set, 0);
    modsel::load_at_cursor(rdram, ctx, {modsel::kFileCommon, modsel::kFileField, modsel::kFileBattle});
    if (area <= 10) modsel::load_at_cursor(rdram, ctx, {modsel::kFileFirstFieldModule + area});
}

// The game mode's companion overlay in the shared load block: 1 when the mode
// has one.
void func_801256C4_101DE94(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t code = g.u16(sym::game_state + modsel::kGameMode);
    uint32_t block_size = 0;
    uint32_t file = 0;
    switch (code) {
        case 4:
        case 5:
        case 10:
        case 11:
        case 15:
        case 17:
            block_size = 0x1A000;
            file = modsel::kFileFieldCompanion;
            break;
        default:
            if (!modsel::is_script_mode(code)) {
                g.ret(0);
                return;
            }
            block_size = 0x4000;
            file = modsel::kFileScriptLibrary;
            break;
    }
    call(rdram, ctx, sym::resource_alloc_shared_block, block_size);
    call(rdram, ctx, sym::file_load_to_shared_block, file);
    g.ret(1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_80124ED0_101D6A0, 0x2EC),
    QV_FN(func_801251BC_101D98C, 0x508),
    QV_FN(func_801256C4_101DE94, 0xB0))
// clang-format on

}  // namespace game::main
