// The texts of mod support's result codes: exact where the user reads them,
// and a named number for values outside the tables.
#include <gtest/gtest.h>

#include <set>

#include "dirura/mods/errors.h"

namespace {

using namespace dirura::mods;

TEST(ModErrorTexts, TextsWithPunctuationStandExactly) {
    EXPECT_EQ(mod_opening_error_text(ModOpeningError::Good), "Good");
    EXPECT_EQ(mod_opening_error_text(ModOpeningError::ErrorReadingModFiles), "Error reading mod file(s)");
    EXPECT_EQ(mod_opening_error_text(ModOpeningError::ModJsonParseFailed), "Failed to parse mod's mod.json");
    EXPECT_EQ(mod_opening_error_text(ModOpeningError::DuplicateEnumStrings),
              "Duplicate enum strings found in mod.json (enum strings are case insensitive)");
    EXPECT_EQ(mod_loading_error_text(ModLoadingError::InvalidRomPatch), "Invalid ROM patch");
    EXPECT_EQ(code_mod_loading_error_text(CodeModLoadingError::ReplacesBasePatchedFunction),
              "Attempted to replace a function that's been patched by the base dirura");
    EXPECT_EQ(code_mod_loading_error_text(CodeModLoadingError::LibraryUnsupportedApiVersion),
              "Mod DLL has an unsupported API version");
}

TEST(ModErrorTexts, ValuesOutsideTheTablesAreNamedByNumber) {
    EXPECT_EQ(mod_opening_error_text(static_cast<ModOpeningError>(21)), "Unknown mod opening error: 21");
    EXPECT_EQ(mod_opening_error_text(static_cast<ModOpeningError>(-1)), "Unknown mod opening error: -1");
    EXPECT_EQ(mod_loading_error_text(static_cast<ModLoadingError>(8)), "Unknown mod loading error 8");
    EXPECT_EQ(mod_loading_error_text(static_cast<ModLoadingError>(-3)), "Unknown mod loading error -3");
    EXPECT_EQ(code_mod_loading_error_text(static_cast<CodeModLoadingError>(24)), "Unknown code mod loading error 24");
}

// Every value of the tables has its own text, none of them the unknown one.
TEST(ModErrorTexts, EveryTableValueHasItsOwnText) {
    std::set<std::string> seen;
    for (int v = 0; v <= 20; ++v) seen.insert(mod_opening_error_text(static_cast<ModOpeningError>(v)));
    for (int v = 1; v <= 7; ++v) seen.insert(mod_loading_error_text(static_cast<ModLoadingError>(v)));
    for (int v = 1; v <= 23; ++v) seen.insert(code_mod_loading_error_text(static_cast<CodeModLoadingError>(v)));
    EXPECT_EQ(seen.size(), 21u + 7u + 23u);
    for (const auto& text : seen) EXPECT_EQ(text.find("Unknown"), std::string::npos) << text;
}

}  // namespace
