// Shared pieces of the start-up tests: a scratch data folder, synthetic
// cartridge images with their own digest, and a registered test game.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dirura/game.h"
#include "dirura/pi.h"
#include "testkit/files.h"

namespace startup_test {

inline constexpr const char* kGameId = "qv.test";
inline constexpr const char* kInternalName = "QUORVALE TEST";

using testkit::read_file;
using testkit::read_text;
using testkit::TempFolder;
using testkit::write_file;

// A big-endian image of `size` bytes: the cartridge's first word, the internal
// name at 0x20, and a fixed pseudo-random body.
inline std::vector<uint8_t> make_image(size_t size = 0x4000, const std::string& name = kInternalName,
                                       uint32_t seed = 1) {
    std::vector<uint8_t> image(size);
    std::mt19937 gen(seed);
    for (auto& b : image) b = static_cast<uint8_t>(gen());
    const uint8_t magic[4] = {0x80, 0x37, 0x12, 0x40};
    for (size_t i = 0; i < 4 && i < size; i++) image[i] = magic[i];
    for (size_t i = 0; i < name.size() && 0x20 + i < size; i++) image[0x20 + i] = static_cast<uint8_t>(name[i]);
    return image;
}

inline std::vector<uint8_t> to_word_swapped(std::vector<uint8_t> image) {
    for (size_t i = 0; i + 3 < image.size(); i += 4) {
        std::swap(image[i], image[i + 3]);
        std::swap(image[i + 1], image[i + 2]);
    }
    return image;
}

inline std::vector<uint8_t> to_half_swapped(std::vector<uint8_t> image) {
    for (size_t i = 0; i + 1 < image.size(); i += 2) std::swap(image[i], image[i + 1]);
    return image;
}

inline GameRegistration test_registration(uint64_t digest, uint32_t save_type = 0) {
    GameRegistration g;
    g.rom_hash = digest;
    g.internal_name = kInternalName;
    g.display_name = "Quorvale test";
    g.game_id = kGameId;
    g.save_type = save_type;
    g.entrypoint_address = dirura::get_entrypoint_address();
    return g;
}

// A scratch data folder and a test game registered with the digest of `image`.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        dirura::reset_game_registry_for_tests();
        dirura::reset_saving_for_tests();
        dirura::set_rom_contents({});
        dirura::set_data_folder(folder_.path());
    }
    void TearDown() override {
        dirura::reset_saving_for_tests();
        dirura::reset_game_registry_for_tests();
        dirura::set_rom_contents({});
    }
    void register_for(const std::vector<uint8_t>& image, uint32_t save_type = 0) {
        register_game(test_registration(dirura::rom_digest(image), save_type));
    }
    const std::filesystem::path& data() const { return folder_.path(); }

    TempFolder folder_;
};

}  // namespace startup_test
