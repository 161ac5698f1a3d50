// The runtime's process-wide objects exist, in their first state, before the
// first call into the runtime. This binary makes no other call first.
#include <gtest/gtest.h>

#include "dirura/game.h"
#include "dirura/lookup.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "dirura/runtime.h"

namespace {

TEST(StaticInit, EveryObjectStartsEmptyBeforeTheRuntimeIsCalled) {
    EXPECT_TRUE(dirura::get_data_folder().empty());
    EXPECT_TRUE(dirura::registered_games().empty());
    EXPECT_FALSE(dirura::current_game_registration().has_value());
    EXPECT_TRUE(dirura::current_game_mode().empty());
    EXPECT_EQ(dirura::game_status(), dirura::GameStatus::none);
    EXPECT_EQ(dirura::get_rom().size, 0u);
    EXPECT_TRUE(dirura::save_buffer_copy().empty());
    EXPECT_TRUE(dirura::get_save_file_path().empty());
    EXPECT_TRUE(dirura::loaded_sections().empty());
    EXPECT_EQ(dirura::lookup_mapped(0x80000400), nullptr);
    const dirura::ProjectVersion version = dirura::get_project_version();
    EXPECT_EQ(version.major + version.minor + version.patch, 0u);
    EXPECT_TRUE(version.suffix.empty());
    std::lock_guard lock(dirura::mods::mods_mutex());
    EXPECT_TRUE(dirura::mods::mod_context().latest_game_mode().empty());
    EXPECT_TRUE(dirura::mods::mod_context().mod_game_ids().empty());
}

}  // namespace
