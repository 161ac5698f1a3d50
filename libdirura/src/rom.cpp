// Cartridge image validation and the stored, normalised image.
#include <xxhash.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "dirura/game.h"
#include "dirura/mods.h"
#include "dirura/pi.h"
#include "runtime_state.h"

namespace dirura {

namespace rom_detail {

// Reads a whole file. Missing, unreadable, non-regular and oversized files
// read as nothing; `too_large` says which of them was refused for its size.
std::vector<uint8_t> read_image_file(const std::filesystem::path& path, bool& too_large) {
    too_large = false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {};
    if (size > kMaxRomFileSize) {
        too_large = true;
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// Writes the stored image through a temporary file, so that a failed write
// never leaves a partial copy under the real name.
bool write_stored_image(const std::filesystem::path& path, const std::vector<uint8_t>& image, std::string& why) {
    const std::filesystem::path temp = mods::with_suffix(path, ".temp");
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            why = "cannot create " + temp.string();
            return false;
        }
        out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        out.close();
        if (!out) {
            why = "write failed";
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        why = ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace rom_detail

bool normalize_rom_byte_order(std::vector<uint8_t>& image) {
    image.resize((image.size() + 3) & ~size_t{3}, 0);
    if (image.size() < 4) return false;
    const uint8_t* b = image.data();
    if (b[0] == 0x80 && b[1] == 0x37 && b[2] == 0x12 && b[3] == 0x40) return true;
    if (b[0] == 0x40 && b[1] == 0x12 && b[2] == 0x37 && b[3] == 0x80) {
        for (size_t i = 0; i < image.size(); i += 4) {
            std::swap(image[i], image[i + 3]);
            std::swap(image[i + 1], image[i + 2]);
        }
        return true;
    }
    if (b[0] == 0x37 && b[1] == 0x80 && b[2] == 0x40 && b[3] == 0x12) {
        for (size_t i = 0; i < image.size(); i += 2) std::swap(image[i], image[i + 1]);
        return true;
    }
    return false;
}

uint64_t rom_digest(const std::vector<uint8_t>& image) { return XXH3_64bits(image.data(), image.size()); }

std::filesystem::path stored_rom_path(const std::string& game_id) { return get_data_folder() / (game_id + ".z64"); }

RomCheck select_rom(const std::filesystem::path& path, const std::string& game_id) {
    const std::optional<GameRegistration> game = find_game(game_id);
    if (!game) return RomCheck::unknown_game;

    bool too_large = false;
    std::vector<uint8_t> image = rom_detail::read_image_file(path, too_large);
    if (too_large) {
        std::fprintf(stderr, "ROM candidate %s is larger than any cartridge (over 64 MiB); not read\n",
                     path.string().c_str());
        return RomCheck::not_a_rom;
    }
    if (image.empty()) return RomCheck::unreadable;
    if (!normalize_rom_byte_order(image)) return RomCheck::not_a_rom;

    if (rom_digest(image) == game->rom_hash) {
        std::string why;
        const std::filesystem::path stored = stored_rom_path(game_id);
        if (!rom_detail::write_stored_image(stored, image, why)) {
            std::fprintf(stderr, "Failed to store the validated ROM as %s: %s\n", stored.string().c_str(), why.c_str());
            return RomCheck::store_failed;
        }
        return RomCheck::good;
    }
    const std::string& name = game->internal_name;
    if (image.size() >= 0x20 + name.size() && std::memcmp(image.data() + 0x20, name.data(), name.size()) == 0) {
        return RomCheck::other_version;
    }
    return RomCheck::other_game;
}

namespace rom_detail {

// Reads the stored image of a game and checks its digest; a copy that does not
// match is deleted. The bytes are returned on success.
bool read_stored_image(const GameRegistration& game, std::vector<uint8_t>& out) {
    const std::filesystem::path path = stored_rom_path(game.game_id);
    bool too_large = false;
    std::vector<uint8_t> bytes = read_image_file(path, too_large);
    if (!bytes.empty() && rom_digest(bytes) == game.rom_hash) {
        out = std::move(bytes);
        return true;
    }
    std::error_code ec;
    if (std::filesystem::remove(path, ec)) {
        std::fprintf(stderr, "Stored ROM %s no longer matches its game; deleted it\n", path.string().c_str());
    } else if (ec) {
        std::fprintf(stderr, "Stored ROM %s no longer matches its game and cannot be deleted: %s\n",
                     path.string().c_str(), ec.message().c_str());
    }
    return false;
}

}  // namespace rom_detail

bool check_stored_rom(const GameRegistration& game) {
    std::vector<uint8_t> bytes;
    return rom_detail::read_stored_image(game, bytes);
}

bool load_stored_rom() {
    const std::optional<GameRegistration> game = current_game_registration();
    if (!game) return false;
    std::vector<uint8_t> bytes;
    if (!rom_detail::read_stored_image(*game, bytes)) return false;
    set_rom_contents(std::move(bytes));
    return true;
}

}  // namespace dirura
