// The save editor's image of the pak: loading and refusing files, the header
// summaries, the slot fields, checksums, and the write through a temporary
// file that keeps the pak's other files and the game's newer saves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <numeric>

#include "save_fixture.h"

namespace {

using namespace save_test;
using ::testing::HasSubstr;

class SaveImageTest : public SaveTest {
protected:
    // A note whose slots hold distinct bytes.
    static Note patterned_note() {
        Note n;
        n.title();
        for (int s = 0; s < 74; s++) {
            for (size_t k = 0; k < 0xD00; k++) n.slots[s][k] = static_cast<uint8_t>(s * 31 + k * 7);
        }
        return n;
    }
    std::string load_with_log() {
        testing::internal::CaptureStderr();
        qv::load_save_image();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(SaveImageTest, HeaderOnlyPakIsPaddedAndWrittenAtFullSizeForTheRuntime) {
    write_pak(pak_with(Note{}.title().seal_header().bytes(0)).bytes());
    ASSERT_EQ(pak().size(), 283u);
    EXPECT_THAT(load_with_log(), HasSubstr("[save-edit] .pak cargado (247147 B, 74 slots)\n"));
    auto& image = qv::save_edit_image();
    ASSERT_TRUE(image.loaded());
    ASSERT_EQ(image.bytes().size(), 247147u);
    EXPECT_EQ(std::vector<uint8_t>(image.bytes().begin() + 23, image.bytes().begin() + 27),
              (std::vector<uint8_t>{0x50, 0xC5, 0x03, 0x00}));
    for (int s = 0; s < 74; s++) EXPECT_FALSE(image.slot_present(s)) << s;
    EXPECT_EQ(image.first_free_slot(), 0);

    ASSERT_TRUE(qv::flush_save_image());
    EXPECT_EQ(pak().size(), 247147u);
    // The runtime reloaded the written image as a whole pak with the note at full size.
    const dirura::pak::PakView view = dirura::pak::pak_view();
    EXPECT_TRUE(view.formatted);
    ASSERT_EQ(view.files.size(), 1u);
    EXPECT_EQ(view.files[0].size, 247120u);
}

TEST_F(SaveImageTest, DamagedPaksAreRefusedAndLeftAsTheyAre) {
    const std::vector<uint8_t> note = Note{}.title().bytes(2);
    std::vector<uint8_t> wrong_magic = pak_with(note).bytes();
    wrong_magic[3] = 'X';
    std::vector<uint8_t> cut = pak_with(note).bytes();
    cut.resize(cut.size() - 1);
    std::vector<uint8_t> trailing = pak_with(note).bytes();
    trailing.push_back(0);
    std::vector<uint8_t> not_in_use = pak_with(note).bytes();
    not_in_use[8] = 0;
    std::vector<uint8_t> no_files = pak_with(note).bytes();
    no_files[4] = 0;
    std::vector<uint8_t> second_cut = pak_with(note, 2).record(1, 1, 2, 3, 4, 100, std::vector<uint8_t>(99)).bytes();
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
    } cases[] = {
        {"short", std::vector<uint8_t>{'Q', 'V', 'P', 'K', 1, 0, 0, 0}, "[save-edit] .pak invalido (8 B)\n"},
        {"magic", wrong_magic, ".pak invalido"},
        {"note cut short", cut, "corto"},
        {"bytes after the last file", trailing, "tamano incorrecto"},
        {"first file not in use", not_in_use, "no esta en uso"},
        {"no files", no_files, "no tiene ficheros"},
        {"second file cut short", second_cut, "corto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::unload_save_image();
        write_pak(c.file);
        EXPECT_THAT(load_with_log(), HasSubstr(c.message));
        EXPECT_FALSE(qv::save_image_loaded());
        // Readers give nothing, writers do nothing, and nothing reaches the file.
        EXPECT_FALSE(qv::save_edit_image().slot_present(0));
        qv::save_edit_image().set_progress(0, 22);
        EXPECT_EQ(qv::save_edit_image().progress(0), 0);
        EXPECT_FALSE(qv::write_save_slot(0));
        EXPECT_FALSE(qv::flush_save_image());
        EXPECT_EQ(pak(), c.file);
        EXPECT_FALSE(fs::exists(pak_path().string() + ".tmp"));
    }
}

TEST_F(SaveImageTest, MissingPakLoadsNothing) {
    EXPECT_THAT(load_with_log(), HasSubstr("[save-edit] no hay .pak en saves/\n"));
    EXPECT_FALSE(qv::save_image_loaded());
    EXPECT_EQ(qv::save_edit_image().first_free_slot(), 0);
    EXPECT_FALSE(fs::exists(pak_path()));
}

TEST_F(SaveImageTest, SummariesComeFromTheHeaderOnlyWhenItsTitleMatches) {
    Note note;
    for (int s = 0; s < 74; s++) note.summaries[s] = {1, 9, 9, 9, 0, 0, 0, 2};
    note.entry(3, {1, 4, 2, 17, 0x12, 0x34, 0, 1})
        .entry(29, {1, 8, 3, 50, 0, 9, 0, 0})
        .entry(5, {0, 0, 0, 0, 0, 0, 0, 0});
    for (bool matching : {true, false}) {
        SCOPED_TRACE(matching ? "matching title" : "other title");
        qv::unload_save_image();
        Note n = note;
        n.title(matching ? kTitle : "ANOTHER GAME!").seal_header();
        write_pak(pak_with(n.bytes()).bytes());
        ASSERT_TRUE(qv::load_save_image());
        auto& image = qv::save_edit_image();
        EXPECT_EQ(image.header_title_matches(), matching);
        if (matching) {
            EXPECT_EQ(image.slot_area(3), 4);
            EXPECT_EQ(image.slot_part(3), 2);
            EXPECT_EQ(image.slot_summary_level(3), 17);
            EXPECT_EQ(image.slot_time(3), 0x1234);
            EXPECT_EQ(image.slot_difficulty(3), 1);
            EXPECT_FALSE(image.slot_present(5));
            // The last entry's last byte is the header checksum, not a difficulty.
            EXPECT_EQ(image.slot_area(29), 8);
            EXPECT_EQ(image.slot_difficulty(29), 2);
        } else {
            for (int s : {3, 5, 29}) EXPECT_EQ(image.slot_area(s), 9) << s;
        }
        EXPECT_EQ(image.slot_area(30), 9);  // beyond the header: the file's summary
        EXPECT_EQ(image.first_free_slot(), matching ? 0 : 44);
    }
}

TEST_F(SaveImageTest, EveryWriteLeavesEverySlotAcceptedByTheGamesChecksum) {
    write_pak(pak_with(patterned_note().bytes()).bytes());
    ASSERT_TRUE(qv::load_save_image());
    qv::save_edit_image().set_item_count(12, 3, 77);
    for (bool through_slot_write : {false, true}) {
        ASSERT_TRUE(through_slot_write ? qv::write_save_slot(12) : qv::flush_save_image());
        const std::vector<uint8_t> file = pak();
        for (int s = 0; s < 74; s++) {
            uint8_t sum = 0;
            for (size_t k = 0; k < 0xCFC; k++) sum = static_cast<uint8_t>(sum + slot_byte(file, s, k));
            EXPECT_EQ(slot_byte(file, s, 0xCFF), sum) << s;
            for (size_t k = 0xCFC; k < 0xCFF; k++) EXPECT_EQ(slot_byte(file, s, k), 0) << s;
        }
        EXPECT_EQ(file[qv::kSlotsOffset + 12 * 0xD00 + 0x1A0 + 3], 77);
    }
}

TEST_F(SaveImageTest, WriteReplacesTheFileByRenameAndAFailedWriteKeepsTheOldOne) {
    write_pak(pak_with(patterned_note().bytes()).bytes());
    const std::vector<uint8_t> before = pak();
    ASSERT_TRUE(qv::load_save_image());
    qv::save_edit_image().set_progress(4, 40);

    // Another name of the old file still holds the old bytes: the file was
    // replaced whole, never rewritten in place.
    const fs::path other_name = folder_.path() / "old_link.pak";
    fs::create_hard_link(pak_path(), other_name);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(qv::flush_save_image());
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("[save-edit] flush (.pak) + pak del runtime recargado\n"));
    EXPECT_EQ(testkit::read_file(other_name), before);
    EXPECT_EQ(slot_byte(pak(), 4, 0x567), 40);
    EXPECT_FALSE(fs::exists(pak_path().string() + ".tmp"));

    // The temporary file cannot be made: nothing written, the file as it was.
    const std::vector<uint8_t> written = pak();
    qv::save_edit_image().set_progress(4, 50);
    fs::create_directory(pak_path().string() + ".tmp");
    EXPECT_FALSE(qv::flush_save_image());
    EXPECT_FALSE(qv::write_save_slot(4));
    EXPECT_EQ(pak(), written);
    fs::remove(pak_path().string() + ".tmp");

    // The disk fills up while the copy is written: the short copy never
    // replaces the file.
    if (fs::exists("/dev/full")) {
        fs::create_symlink("/dev/full", pak_path().string() + ".tmp");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(qv::write_save_slot(4));
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("[save-edit] no se pudo escribir "));
        ASSERT_FALSE(fs::is_symlink(pak_path()));  // (reading /dev/full would never end)
        EXPECT_EQ(pak(), written);
        EXPECT_FALSE(fs::exists(fs::symlink_status(pak_path().string() + ".tmp")));
    }

    // The rename fails: the temporary file is removed and the failure logged.
    fs::rename(pak_path(), folder_.path() / "moved.pak");
    fs::create_directories(pak_path() / "busy");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(qv::flush_save_image());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("[save-edit] flush: no se pudo escribir "));
    EXPECT_TRUE(fs::is_directory(pak_path() / "busy"));
    EXPECT_FALSE(fs::exists(pak_path().string() + ".tmp"));
}

TEST_F(SaveImageTest, ThePaksOtherFilesAndALongerNoteAreKeptByteForByte) {
    const std::vector<uint8_t> other = pak_test::pattern(700, 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> note;
        uint32_t written_length;
    } cases[] = {
        {"30-slot note", Note{}.title().bytes(30), 247120},
        {"note longer than the editor's",
         [] {
             std::vector<uint8_t> n = Note{}.title().bytes();
             for (uint8_t b : pak_test::pattern(40, 9)) n.push_back(b);
             return n;
         }(),
         247160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::unload_save_image();
        const std::vector<uint8_t> file =
            pak_with(c.note, 3).record(1, 7, 8, 9, 10, 700, other).record(0, 1, 2, 3, 4, 0).bytes();
        write_pak(file);
        const size_t others_at = 27 + c.note.size();
        ASSERT_TRUE(qv::load_save_image());
        qv::save_edit_image().set_part_level(2, 1, 0, 55);
        ASSERT_TRUE(qv::flush_save_image());

        const std::vector<uint8_t> now = pak();
        ASSERT_GE(now.size(), 27 + size_t{c.written_length});
        EXPECT_EQ(std::vector<uint8_t>(now.begin() + 27 + c.written_length, now.end()),
                  std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(others_at), file.end()));
        if (c.written_length > 247120) {
            EXPECT_EQ(std::vector<uint8_t>(now.begin() + 247147, now.begin() + 247187), pak_test::pattern(40, 9));
        }
        const dirura::pak::PakView view = dirura::pak::pak_view();
        EXPECT_TRUE(view.formatted);
        ASSERT_EQ(view.files.size(), 3u);
        EXPECT_EQ(view.files[0].size, c.written_length);
        EXPECT_EQ(view.files[1].data, other);
        EXPECT_EQ(view.files[2].in_use, 0);
    }
}

TEST_F(SaveImageTest, AWriteKeepsWhatTheGameSavedSinceTheImageWasRead) {
    Note note = patterned_note();
    write_pak(pak_with(note.bytes()).bytes());
    ASSERT_TRUE(qv::load_save_image());
    auto& image = qv::save_edit_image();
    image.set_part_level(3, 0, 1, 42);

    // The game saves slot 7 through the runtime's pak, and a second file appears.
    for (size_t k = 0; k < 0xD00; k++) note.slots[7][k] = 0xA5;
    const std::vector<uint8_t> newer =
        pak_with(note.bytes(), 2).record(1, 1, 2, 3, 4, 8, pak_test::pattern(8, 1)).bytes();
    write_pak(newer);

    ASSERT_TRUE(qv::write_save_slot(3));
    const std::vector<uint8_t> now = pak();
    EXPECT_EQ(slot_byte(now, 3, 0x1C), 0);
    EXPECT_EQ(slot_byte(now, 3, 0x1D), 42);
    EXPECT_EQ(slot_byte(now, 7, 0x100), 0xA5);
    EXPECT_EQ(std::vector<uint8_t>(now.begin() + 247147, now.end()),
              std::vector<uint8_t>(newer.begin() + 247147, newer.end()));
    EXPECT_EQ(image.value_word(7, 0), 0xA5A5);

    // A newer file that is damaged is not written over.
    image.set_part_level(3, 0, 1, 43);
    std::vector<uint8_t> damaged = now;
    damaged.resize(1000);
    write_pak(damaged);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(qv::flush_save_image());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("no se escribe encima"));
    EXPECT_EQ(pak(), damaged);
}

TEST_F(SaveImageTest, DeleteClearsSlotSummaryAndHeaderEntryAndRestoreBringsTheSlotBack) {
    Note note = patterned_note();
    for (int s : {5, 40}) note.summaries[s] = {1, 2, 1, 30, 0, 5, 0, 0};
    note.entry(5, {1, 2, 1, 30, 0, 5, 0, 0}).seal_header();
    write_pak(pak_with(note.bytes()).bytes());
    ASSERT_TRUE(qv::load_save_image());
    auto& image = qv::save_edit_image();
    const std::vector<uint8_t> loaded = image.bytes();

    const size_t header_begin = qv::kNoteOffset, header_end = qv::kNoteOffset + 256;
    image.delete_slot(40);
    EXPECT_FALSE(image.slot_present(40));
    EXPECT_TRUE(
        std::equal(loaded.begin() + header_begin, loaded.begin() + header_end, image.bytes().begin() + header_begin));

    image.delete_slot(5);
    EXPECT_FALSE(image.slot_present(5));
    for (size_t k = 0; k < 0xD00; k++) ASSERT_EQ(image.bytes()[qv::kSlotsOffset + 5 * 0xD00 + k], 0) << k;
    ASSERT_TRUE(qv::flush_save_image());
    const std::vector<uint8_t> file = pak();
    for (size_t i = 0; i < 8; i++) EXPECT_EQ(header_byte(file, 16 + 40 + i), 0) << i;
    uint8_t sum = 0;
    for (size_t k = 0; k < 255; k++) sum = static_cast<uint8_t>(sum + header_byte(file, k));
    EXPECT_EQ(header_byte(file, 255), sum);

    image.restore_slot(5);
    EXPECT_TRUE(image.slot_present(5));
    EXPECT_EQ(image.slot_time(5), 5);
    EXPECT_TRUE(std::equal(loaded.begin() + qv::kSlotsOffset + 5 * 0xD00, loaded.begin() + qv::kSlotsOffset + 6 * 0xD00,
                           image.bytes().begin() + qv::kSlotsOffset + 5 * 0xD00));
}

TEST_F(SaveImageTest, SlotWritersReachTheGamesOffsetsAndTheSummary) {
    write_pak(pak_with(Note{}.title().seal_header().bytes()).bytes());
    ASSERT_TRUE(qv::load_save_image());
    auto& image = qv::save_edit_image();
    image.set_progress(6, 22);
    const int levels[6] = {10, 20, 30, 40, 50, 61};
    for (int a = 0; a < 6; a++) image.set_attribute_level(6, a, levels[a]);
    image.set_value_word(6, 3, 1234);
    image.set_ability_flag(6, 85, 1);
    image.set_item_count(6, 44, 9);
    image.set_part_level(6, 5, 3, 77);
    image.set_part_level(6, 6, 3, 1);  // no such part
    image.set_item_count(6, 45, 1);    // no such item
    image.set_progress(74, 1);         // no such slot
    EXPECT_EQ(image.slot_level(6), (210 + 9) / 6);
    ASSERT_TRUE(qv::write_save_slot(6, -1, -1, 0x0102, 2));

    const std::vector<uint8_t> file = pak();
    EXPECT_EQ(slot_byte(file, 6, 0x566), 0);
    EXPECT_EQ(slot_byte(file, 6, 0x567), 22);
    const size_t slot6 = qv::kSlotsOffset + 6 * 0xD00;
    EXPECT_EQ(file[slot6 + 0x366], 0);
    EXPECT_EQ(file[slot6 + 0x367], 22);
    const size_t level_offsets[6] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};
    for (int a = 0; a < 6; a++) EXPECT_EQ(slot_byte(file, 6, level_offsets[a]), levels[a]) << a;
    EXPECT_EQ(slot_byte(file, 6, 0x40) << 8 | slot_byte(file, 6, 0x41), 1234);
    EXPECT_EQ(slot_byte(file, 6, 0x48) << 8 | slot_byte(file, 6, 0x49), 36);
    EXPECT_EQ(slot_byte(file, 6, 0x76 + 10) << 8 | slot_byte(file, 6, 0x76 + 11), 77);
    EXPECT_EQ(file[slot6 + 0x9E + 3 * 85], 1);
    EXPECT_EQ(file[slot6 + 0x1A0 + 44], 9);
    EXPECT_EQ(std::accumulate(file.begin() + qv::kSlotsOffset + 74 * 0xD00, file.end(), 0) -
                  std::accumulate(file.begin() + qv::kSummariesOffset + 6 * 8,
                                  file.begin() + qv::kSummariesOffset + 7 * 8, 0),
              0);  // only slot 6 has a summary

    // Area and part come from the location word: 22 is area 2, part 2.
    const qv::SlotSummary expected{1, 2, 2, 36, 0x01, 0x02, 0, 2};
    EXPECT_EQ(std::memcmp(file.data() + qv::kSummariesOffset + 6 * 8, &expected, 8), 0);
    for (size_t i = 0; i < 8; i++) {
        if (i != 6) {
            EXPECT_EQ(header_byte(file, 16 + 48 + i), reinterpret_cast<const uint8_t*>(&expected)[i]) << i;
        }
    }
    uint8_t sum = 0;
    for (size_t k = 0; k < 255; k++) sum = static_cast<uint8_t>(sum + header_byte(file, k));
    EXPECT_EQ(header_byte(file, 255), sum);
    EXPECT_EQ(qv::slot_label(6), "savegame_slot7");
}

TEST_F(SaveImageTest, TemplateSlotIsCheckedThenCopiedAsItStands) {
    write_pak(pak_with(Note{}.title().bytes()).bytes());
    const fs::path path = folder_.path() / "saves" / "templates" / "template_slot.bin";
    auto& image = qv::save_edit_image();

    testing::internal::CaptureStderr();
    EXPECT_FALSE(image.write_template_slot(9));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("[save-edit] no encuentro la plantilla"));

    testkit::write_file(path, std::vector<uint8_t>(100, 1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(image.write_template_slot(9));
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("plantilla con tamaño invalido (100 B)"));

    std::vector<uint8_t> slot = pak_test::pattern(0xD00, 5);
    testkit::write_file(path, slot);
    EXPECT_TRUE(image.write_template_slot(9));
    EXPECT_FALSE(image.slot_present(9));
    const std::vector<uint8_t>& bytes = image.bytes();
    const size_t base = qv::kSlotsOffset + 9 * 0xD00;
    EXPECT_TRUE(std::equal(slot.begin(), slot.begin() + 0xCFC, bytes.begin() + base));
    uint8_t sum = 0;
    for (size_t i = 0; i < 0xCFC; i++) sum = static_cast<uint8_t>(sum + slot[i]);
    EXPECT_EQ(bytes[base + 0xCFC], sum);
    EXPECT_EQ(pak(), pak_with(Note{}.title().bytes()).bytes());  // memory only
}

}  // namespace
