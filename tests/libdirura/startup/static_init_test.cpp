// The runtime's process-wide objects exist, in their first state, before the
// first call into the runtime. This binary makes no other call first.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "dirura/game.h"
#include "dirura/lookup.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "dirura/runtime_version.h"

namespace {

// The largest single allocation made while `counting` is set: an object built
// lazily on first use allocates during the first call, one built before main
// does not.
std::atomic<bool> counting{false};
std::atomic<size_t> largest{0};

void* counted_alloc(size_t size) {
    if (counting.load(std::memory_order_relaxed) && size > largest.load(std::memory_order_relaxed)) largest = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return counted_alloc(size); }
void* operator new[](size_t size) { return counted_alloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

TEST(StaticInit, TheFunctionMapAndSectionTablesExistBeforeTheFirstCall) {
    counting = true;
    const bool unmapped = dirura::lookup_mapped(0x80000400) == nullptr && dirura::lookup_mapped(0x81234560) == nullptr;
    const bool empty = dirura::loaded_sections().empty() && dirura::base_section_addresses().empty();
    counting = false;
    EXPECT_TRUE(unmapped);
    EXPECT_TRUE(empty);
    EXPECT_EQ(largest.load(), 0u) << "an object of the lookup was built on first use";
}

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
    EXPECT_TRUE(dirura::mods::mod_context().latest_game_mode.empty());
    EXPECT_TRUE(dirura::mods::mod_context().mod_game_ids.empty());
}

}  // namespace
