// Shared pieces of the save editor's tests: a scratch data folder that is also
// the working folder (the runtime's pak image is "saves/mempak.bin" there
// until the game names its save file), guest memory holding the game's save
// title, and a builder of save notes and pak image files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../libdirura/pak/pak_fixture.h"
#include "dirura/pak.h"
#include "qv/data_folder.h"
#include "qv/port_state.h"
#include "qv/save_edit.h"
#include "qv/trace_log.h"
#include "sym/main.h"
#include "testkit/files.h"
#include "testkit/guest.h"

namespace save_test {

namespace fs = std::filesystem;
using pak_test::ImageBytes;

inline constexpr char kTitle[] = "QUORVALE SAVE";  // 13 bytes, as the game's data holds them
static_assert(sizeof kTitle == 14);

// A save note in the game's byte order (header and slots) with the port's
// summaries; bytes() gives it as the pak stores it.
struct Note {
    std::vector<uint8_t> header = std::vector<uint8_t>(256, 0);
    std::vector<std::vector<uint8_t>> slots = std::vector<std::vector<uint8_t>>(74, std::vector<uint8_t>(0xD00, 0));
    std::vector<qv::SlotSummary> summaries = std::vector<qv::SlotSummary>(74);

    Note& title(const char* text = kTitle) {
        for (size_t i = 0; i < 13; i++) header[i] = static_cast<uint8_t>(text[i]);
        return *this;
    }
    Note& entry(int slot, qv::SlotSummary e) {
        const auto* b = reinterpret_cast<const uint8_t*>(&e);
        for (size_t i = 0; i < 8 && 16 + 8 * slot + i < 255; i++) header[16 + 8 * slot + i] = b[i];
        return *this;
    }
    Note& seal_header() {
        uint8_t sum = 0;
        for (size_t i = 0; i < 255; i++) sum = static_cast<uint8_t>(sum + header[i]);
        header[255] = sum;
        return *this;
    }
    // The first `slot_count` slots (the summaries only with all 74), each group
    // of four bytes reversed as guest memory keeps them.
    std::vector<uint8_t> bytes(int slot_count = 74) const {
        std::vector<uint8_t> game(header);
        for (int s = 0; s < slot_count; s++) game.insert(game.end(), slots[s].begin(), slots[s].end());
        std::vector<uint8_t> out = image_order(game);
        if (slot_count == 74) {
            const auto* b = reinterpret_cast<const uint8_t*>(summaries.data());
            out.insert(out.end(), b, b + 74 * 8);
        }
        return out;
    }
    static std::vector<uint8_t> image_order(const std::vector<uint8_t>& game) {
        std::vector<uint8_t> out(game.size());
        for (size_t k = 0; k < game.size(); k++) out[k ^ 3] = game[k];
        return out;
    }
};

// A pak image whose first file is the note, then the given extra records.
inline ImageBytes pak_with(const std::vector<uint8_t>& note, uint32_t files = 1) {
    ImageBytes pak(files);
    pak.record(1, 0x3459, 0x4E515645, 0x53415645, 0x44415430, static_cast<uint32_t>(note.size()), note);
    return pak;
}

// The game's byte k of slot s in a written file.
inline uint8_t slot_byte(const std::vector<uint8_t>& file, int s, size_t k) {
    return file.at(qv::kSlotsOffset + 0xD00 * static_cast<size_t>(s) + (k ^ 3));
}
inline uint8_t header_byte(const std::vector<uint8_t>& file, size_t k) { return file.at(qv::kNoteOffset + (k ^ 3)); }

class SaveTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        previous_ = fs::current_path();
        fs::current_path(folder_.path());
        setenv("QV_DATA_DIR", folder_.path().c_str(), 1);
        unsetenv("QV_PAKLOG");
        qv::reset_data_folder_for_tests();
        qv::reset_trace_log_for_tests();
        dirura::pak::reset_pak_for_tests();
        qv::unload_save_image();
        qv::set_hook_rdram(rdram());
        for (size_t i = 0; i < 13; i++) put8(sym::save_identifier_c + static_cast<uint32_t>(i), kTitle[i]);
    }
    void TearDown() override {
        qv::unload_save_image();
        qv::set_hook_rdram(nullptr);
        dirura::pak::reset_pak_for_tests();
        qv::reset_trace_log_for_tests();
        fs::current_path(previous_);
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
        GameTest::TearDown();
    }

    fs::path pak_path() const { return folder_.path() / "saves" / "mempak.bin"; }
    void write_pak(const std::vector<uint8_t>& bytes) const { testkit::write_file(pak_path(), bytes); }
    std::vector<uint8_t> pak() const { return testkit::read_file(pak_path()); }

    testkit::TempFolder folder_{"qv_saves_"};

private:
    fs::path previous_;
};

}  // namespace save_test
