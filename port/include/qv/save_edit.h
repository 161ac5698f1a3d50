// The save editor: an in-memory copy of the controller pak's image file, whose
// first file is the game's save note (a header and 74 slots of 0xD00 bytes,
// extended by the port with one summary per slot), edited in place and
// written back whole through a temporary file and a rename, after which the
// runtime reloads its pak. Also the editor's operations on the running game:
// the live save, the attribute tools, the name readers and the save dumps.
//
// Everything here runs on the game thread (title and save hooks, the menu
// driver); nothing takes a lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dirura/context.h"

namespace qv {

// ---- save_image.cpp: the image ----

inline constexpr int kSaveSlots = 74;
inline constexpr int kHeaderSlots = 30;         // slots with an entry in the save header
inline constexpr int kFirstFreeSlotLimit = 45;  // first_free_slot looks at slots 0..44
inline constexpr size_t kSlotBytes = 0xD00;
inline constexpr size_t kSaveHeaderBytes = 256;
inline constexpr size_t kNoteOffset = 27;  // the first file's data in the pak image
inline constexpr size_t kSlotsOffset = kNoteOffset + kSaveHeaderBytes;
inline constexpr size_t kSummariesOffset = kSlotsOffset + kSaveSlots * kSlotBytes;
inline constexpr size_t kSaveImageBytes = kSummariesOffset + kSaveSlots * 8;
inline constexpr uint32_t kSaveNoteBytes = static_cast<uint32_t>(kSaveImageBytes - kNoteOffset);
static_assert(kSaveImageBytes == 247147 && kSaveNoteBytes == 247120);

inline constexpr int kAttributes = 6;  // HP, RESISTENCIA, OFENSA, DEFENSA, REFLEJOS, VELOCIDAD
inline constexpr int kValueWords = 7;
inline constexpr int kPartGroups = 4;
inline constexpr int kParts = 6;
inline constexpr int kItems = 45;
inline constexpr int kAbilities = 86;
inline constexpr int kCodeKeyItem = 38;

// The port's summary of one slot, 8 bytes in plain order (also the layout of
// a save-header entry).
struct SlotSummary {
    uint8_t present = 0;  // non-zero when the slot holds a game
    uint8_t area = 0;
    uint8_t part = 0;
    uint8_t level = 0;  // capped at 255
    uint8_t time_high = 0;
    uint8_t time_low = 0;
    uint8_t unused = 0;
    uint8_t difficulty = 0;  // 0 normal, 1 hard, 2 ultimate
};
static_assert(sizeof(SlotSummary) == 8);

// The editor's copy of the pak image. Offsets of slot fields are the game's
// own (big-endian words); the image keeps each group of four bytes reversed,
// as the runtime stores guest memory.
class SaveEditImage {
public:
    // Loads the runtime's pak image file once; true when loaded. A missing
    // file, one that is not a pak, or one whose records do not add up (or
    // whose first file holds no save note) is refused with a message, and the
    // file is left as it is.
    bool load();
    bool loaded() const { return loaded_; }
    void unload();
    const std::filesystem::path& path() const { return path_; }
    // The image bytes (kSaveImageBytes while loaded).
    const std::vector<uint8_t>& bytes() const { return image_; }

    // The summaries and the save header.
    void import_header_summaries();
    bool header_title_matches() const;
    // A slot's summary; loads the image when needed; zero for a bad slot.
    SlotSummary summary(int slot);
    bool slot_present(int slot) { return summary(slot).present != 0; }
    int slot_area(int slot) { return summary(slot).area; }
    int slot_part(int slot) { return summary(slot).part; }
    int slot_summary_level(int slot) { return summary(slot).level; }
    int slot_time(int slot) {
        const SlotSummary s = summary(slot);
        return s.time_high * 256 + s.time_low;
    }
    int slot_difficulty(int slot) { return summary(slot).difficulty; }

    // Slot readers: 0 when not loaded, the slot above 73 or an index out of range.
    int attribute_level(int slot, int attribute) const;
    int value_word(int slot, int index) const;  // index 0..6
    int part_level(int slot, int part, int group) const;
    int progress(int slot) const;
    int item_count(int slot, int item) const;
    int ability_flag(int slot, int ability) const;
    int location(int slot) const;
    int level_word(int slot) const;
    // (the sum of the six attribute levels + 9) / 6.
    int slot_level(int slot) const;
    bool slot_has_progress(int slot) const { return progress(slot) != 0; }

    // Slot writers: nothing when not loaded, the slot above 73 or an index out
    // of range. Memory only.
    void set_part_level(int slot, int part, int group, int level);
    void set_value_word(int slot, int index, int value);
    void set_level_word(int slot, int value);
    // The level and the value words with it, through the growth table.
    void set_attribute_level(int slot, int attribute, int level);
    void raise_attribute(int slot, int attribute, int delta);
    void set_item_count(int slot, int item, int count);
    void set_ability_flag(int slot, int ability, int flag);
    // The progress word and the location word.
    void set_progress(int slot, int scene);
    // Copies a slot's 0xD00 bytes as guest memory holds them (image order).
    void set_slot_bytes(int slot, const uint8_t* guest_order_bytes);

    int first_free_slot();
    void write_slot_summary(int slot, int area, int part, int time, int difficulty);
    void clear_slot_summary(int slot);
    void delete_slot(int slot);
    void restore_slot(int slot);
    bool write_template_slot(int slot);

    // Writes the image to its file; true when the file now holds it and the
    // runtime has reloaded its pak.
    bool flush();
    bool write_save_slot(int slot, int area, int part, int time, int difficulty);

    // The slot's checksum byte: the sum of its bytes 0x000..0xCFB, with
    // 0xCFC..0xCFE zero. Set for every slot at each write.
    void set_slot_checksum(int slot);

private:
    bool slot_ok(int slot) const { return loaded_ && slot >= 0 && slot < kSaveSlots; }
    size_t slot_base(int slot) const { return kSlotsOffset + static_cast<size_t>(slot) * kSlotBytes; }
    uint8_t game_byte(size_t base, size_t k) const { return image_[base + (k ^ 3)]; }
    void set_game_byte(size_t base, size_t k, uint8_t v) { image_[base + (k ^ 3)] = v; }
    uint16_t game_word(size_t base, size_t k) const;
    void set_game_word(size_t base, size_t k, uint16_t v);
    void write_header_entry(int slot, const SlotSummary& entry);
    void mark(int slot) { dirty_[static_cast<size_t>(slot)] = true; }
    bool adopt_newer_file();
    bool write_file(bool* report, std::string* error);

    std::vector<uint8_t> image_;
    std::vector<uint8_t> snapshot_;
    std::filesystem::path path_;
    bool loaded_ = false;
    // The first file's data length in the file (kept when it is longer than
    // the note), and the bytes that follow the first file: the pak's other
    // files, kept byte for byte.
    uint32_t note_length_ = kSaveNoteBytes;
    std::vector<uint8_t> tail_;
    // The file as last read or written: a write finding something else there
    // takes the newer file and puts only the editor's own changes on it.
    std::vector<uint8_t> on_disk_;
    std::array<bool, kSaveSlots> dirty_{};
};

// The editor's image of the run.
SaveEditImage& save_edit_image();

// The runtime's pak image file when it exists as a regular file; empty otherwise.
std::filesystem::path find_pak_file();
// "savegame_slot" followed by slot + 1.
std::string slot_label(int slot);

inline bool load_save_image() { return save_edit_image().load(); }
inline bool save_image_loaded() { return save_edit_image().loaded(); }
inline void unload_save_image() { save_edit_image().unload(); }
inline bool flush_save_image() { return save_edit_image().flush(); }
inline bool write_save_slot(int slot, int area = -1, int part = -1, int time = -1, int difficulty = -1) {
    return save_edit_image().write_save_slot(slot, area, part, time, difficulty);
}

// ---- growth.cpp: the attribute growth tables ----

// Step k of an attribute's row: the value gained from level k to k + 1
// (k 0..98); 0 out of range.
int growth_step(int attribute, int k);
// The value gained from level `from` to level `to` (negative when falling),
// both clamped to 0..99.
int growth_between(int attribute, int from, int to);

// ---- live_save.cpp: the running game ----

// Serialises the running game with the game's own routine into `slot` and
// writes the pak; false on an early failure or a failed write.
bool save_live(int slot, uint8_t* rdram, const MipsContext* ctx);
// raise_attribute on the run's image.
inline void raise_slot_attribute(int slot, int attribute, int delta) {
    save_edit_image().raise_attribute(slot, attribute, delta);
}
// The running game's attributes, part levels and abilities at their maximum.
void max_live_attributes(uint8_t* rdram);
// The running game's count of the Code Key (item 38) to 0.
void remove_code_key(uint8_t* rdram);
// Names from the game's tables ("ITEM n" / "TECH n" when they give nothing).
std::string item_name(int item);
std::string ability_name(int ability);
// The index whose count an item's line shows: the mirror of `item` in its run
// of items sharing one base name.
int item_count_partner(int item);
// Text at a guest address, at most `limit` bytes.
std::string read_guest_text(const uint8_t* rdram, uint32_t address, size_t limit);
// Save-state dumps to the trace log.
void dump_save_state(const uint8_t* rdram, const char* tag);
void dump_slot_buffer(const uint8_t* rdram, uint32_t address, const char* tag);

// ---- area_table.cpp ----

struct AreaPart {
    int area = 0;
    int part = 0;
};
inline constexpr int kAreaPairCount = 29;
// The (area, part) pairs of the game in list order (the PROGRESS choice
// offers them in this order).
const std::array<AreaPart, kAreaPairCount>& area_list();
// A pair's scene number: (area - 1) x 10 + (part - 1) x 2.
int scene_of_pair(const AreaPart& pair);
// The area and part of a scene number: the listed pair with that scene
// number, else area scene / 10 + 1 and part (scene % 10) / 2 + 1.
AreaPart scene_to_area(int scene);

}  // namespace qv
