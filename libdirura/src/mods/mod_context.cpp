// The mod-loading context. Mod loading itself is not built: the folder scan
// opens nothing and no mod is loaded into guest memory.
#include <algorithm>

#include "dirura/game.h"
#include "dirura/mods.h"

namespace dirura::mods {

void ModContext::record_mod_game_id(const std::string& mod_game_id) {
    if (std::find(mod_game_ids_.begin(), mod_game_ids_.end(), mod_game_id) == mod_game_ids_.end()) {
        mod_game_ids_.push_back(mod_game_id);
    }
}

void ModContext::set_latest_game_mode(const std::string& game_mode) { latest_game_mode_ = game_mode; }

std::vector<ModOpenError> ModContext::scan_mod_folder(const std::filesystem::path&) { return {}; }

void ModContext::finish_scan() {}

std::vector<ModLoadError> ModContext::load_enabled_mods(const GameRegistration&, const std::string&, uint8_t*, uint32_t,
                                                        uint32_t& code_size) {
    code_size = 0;
    return {};
}

bool ModContext::has_manifest(const std::string&) const { return false; }

std::string ModContext::display_name(const std::string& mod_id) const { return mod_id; }

std::vector<GameMode> ModContext::game_modes(const std::string&) const { return {}; }

std::string mod_error_text(int error) {
    switch (error) {
        case 0: return "Good";
        case 1: return "Mod loading is not available in this build";
        default: return "Unknown error";
    }
}

}  // namespace dirura::mods
