// The save editor's image of the controller pak: loading, the slot fields,
// the summaries and the save header, and the write back through a temporary
// file and a rename.
//
// Pak image file (the runtime's format, little-endian): "QVPK", a u32 file
// count, then per file a 19-byte head (u8 in use, u16, three u32, u32 data
// length) followed by the data of a file in use. The editor's image is the
// first 27 bytes and the first file's data, which is the game's save note:
// the save header, 74 slots and 74 summaries. The pak's other files follow
// the first one and are kept as they are.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dirura/memory.h"
#include "dirura/pak.h"
#include "qv/data_folder.h"
#include "qv/file_replace.h"
#include "qv/port_state.h"
#include "qv/save_edit.h"
#include "sym/main.h"

namespace qv {

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'P', 'K'};
constexpr size_t kMinimumFile = kSlotsOffset;  // up to the end of the save header
constexpr size_t kFileHead = 8;
constexpr size_t kRecordHead = 19;
constexpr size_t kLengthOffset = 23;  // the first file's data length
constexpr size_t kTitleBytes = 13;
constexpr size_t kHeaderChecksum = 255;

// Game offsets of the slot fields.
constexpr size_t kLevelOffsets[kAttributes] = {0x04, 0x0A, 0x52, 0x53, 0x55, 0x54};
constexpr size_t kAttributeWords[kAttributes] = {0x00, 0x08, 0x40, 0x42, 0x46, 0x44};
constexpr size_t kHpSecondWord = 0x02;
constexpr size_t kShownWords[kValueWords] = {0x00, 0x02, 0x08, 0x40, 0x42, 0x44, 0x46};
constexpr size_t kPartGroupOffsets[kPartGroups] = {0x10, 0x1C, 0x68, 0x76};
constexpr size_t kLevelWord = 0x48;
constexpr size_t kProgressWord = 0x566;
constexpr size_t kChecksumByte = 0xCFF;
constexpr size_t kChecksummed = 0xCFC;  // bytes 0x000..0xCFB
// Image offsets inside a slot (used as they stand).
constexpr size_t kLocationHigh = 0x366;
constexpr size_t kLocationLow = 0x367;
constexpr size_t kItemCounts = 0x1A0;
constexpr size_t kAbilityFlags = 0x9E;

uint32_t get_le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}
void put_le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// How a pak image file divides: the first file's data length and where the
// bytes after the editor's image start. `why` is empty when the file is whole.
struct PakLayout {
    std::string why;
    bool too_short = false;  // not a pak at all: too short or another magic
    uint32_t note_length = 0;
    size_t tail_start = 0;
};

PakLayout layout_of(const std::vector<uint8_t>& b) {
    PakLayout l;
    if (b.size() < kMinimumFile || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
        l.too_short = true;
        l.why = "no es un .pak";
        return l;
    }
    const uint32_t count = get_le32(b, 4);
    if (count == 0) {
        l.why = "no tiene ficheros";
        return l;
    }
    if (b[kFileHead] == 0) {
        l.why = "el primer fichero no esta en uso";
        return l;
    }
    l.note_length = get_le32(b, kLengthOffset);
    size_t at = kNoteOffset;
    if (b.size() - at < l.note_length) {
        l.why = "corto";
        return l;
    }
    at += l.note_length;
    for (uint32_t i = 1; i < count; i++) {
        if (b.size() - at < kRecordHead) {
            l.why = "corto";
            return l;
        }
        const bool in_use = b[at] != 0;
        const uint32_t size = get_le32(b, at + 15);
        at += kRecordHead;
        if (in_use) {
            if (b.size() - at < size) {
                l.why = "corto";
                return l;
            }
            at += size;
        }
    }
    if (at != b.size()) {
        l.why = "tamano incorrecto";
        return l;
    }
    l.tail_start = kNoteOffset + std::min<size_t>(l.note_length, kSaveNoteBytes);
    return l;
}

// The editor's image of a whole pak file: its head and the save note, cut or
// padded with zero bytes to the note's size.
std::vector<uint8_t> image_of(const std::vector<uint8_t>& file, const PakLayout& l) {
    std::vector<uint8_t> image(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(l.tail_start));
    image.resize(kSaveImageBytes, 0);
    return image;
}

bool read_whole_file(const std::filesystem::path& path, std::vector<uint8_t>* out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The 13 title bytes that the game's header builder writes, from its data in
// guest memory; empty while the game has not put them there.
std::vector<uint8_t> save_title() {
    const uint8_t* rdram = get_hook_rdram();
    if (!rdram) return {};
    std::vector<uint8_t> title(kTitleBytes);
    bool any = false;
    for (size_t i = 0; i < kTitleBytes; i++) {
        title[i] = dirura::mem_u8(rdram, sym::save_identifier_c + static_cast<uint32_t>(i));
        any = any || title[i] != 0;
    }
    return any ? title : std::vector<uint8_t>{};
}

// Bytes of one header entry that belong to the entry: the last byte of the
// last entry is the header's checksum.
size_t entry_bytes(int slot) {
    return std::min<size_t>(sizeof(SlotSummary), kHeaderChecksum - (16 + 8 * static_cast<size_t>(slot)));
}

}  // namespace

SaveEditImage& save_edit_image() {
    static SaveEditImage image;
    return image;
}

std::filesystem::path find_pak_file() {
    const std::filesystem::path path = dirura::pak::get_pak_path();
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute;
}

std::string slot_label(int slot) { return "savegame_slot" + std::to_string(slot + 1); }

// ---- Loading ----

bool SaveEditImage::load() {
    if (loaded_) return true;
    const std::filesystem::path path = find_pak_file();
    std::vector<uint8_t> file;
    if (path.empty() || !read_whole_file(path, &file)) {
        std::fprintf(stderr, "[save-edit] no hay .pak en saves/\n");
        return false;
    }
    const PakLayout l = layout_of(file);
    if (l.too_short) {
        std::fprintf(stderr, "[save-edit] .pak invalido (%zu B)\n", file.size());
        image_.clear();
        return false;
    }
    if (!l.why.empty()) {
        std::fprintf(stderr, "[save-edit] .pak invalido (%zu B): %s; no se toca\n", file.size(), l.why.c_str());
        image_.clear();
        return false;
    }
    image_ = image_of(file, l);
    tail_.assign(file.begin() + static_cast<std::ptrdiff_t>(l.tail_start), file.end());
    note_length_ = std::max(l.note_length, kSaveNoteBytes);
    on_disk_ = std::move(file);
    path_ = path;
    loaded_ = true;
    dirty_.fill(false);
    put_le32(image_, kLengthOffset, note_length_);
    import_header_summaries();
    snapshot_ = image_;
    std::fprintf(stderr, "[save-edit] .pak cargado (%zu B, %d slots)\n", kSaveImageBytes, kSaveSlots);
    return true;
}

void SaveEditImage::unload() {
    image_.clear();
    snapshot_.clear();
    tail_.clear();
    on_disk_.clear();
    path_.clear();
    loaded_ = false;
    note_length_ = kSaveNoteBytes;
    dirty_.fill(false);
}

// ---- The save header and the summaries ----

bool SaveEditImage::header_title_matches() const {
    if (image_.size() < kSlotsOffset) return false;
    const std::vector<uint8_t> title = save_title();
    if (title.empty()) return false;
    for (size_t k = 0; k < kTitleBytes; k++) {
        if (game_byte(kNoteOffset, k) != title[k]) return false;
    }
    return true;
}

void SaveEditImage::import_header_summaries() {
    if (!header_title_matches()) return;
    for (int s = 0; s < kHeaderSlots; s++) {
        const size_t entry = 16 + 8 * static_cast<size_t>(s);
        const size_t summary = kSummariesOffset + 8 * static_cast<size_t>(s);
        for (size_t i = 0; i < entry_bytes(s); i++) image_[summary + i] = game_byte(kNoteOffset, entry + i);
    }
}

void SaveEditImage::write_header_entry(int slot, const SlotSummary& e) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&e);
    const size_t entry = 16 + 8 * static_cast<size_t>(slot);
    for (size_t i = 0; i < entry_bytes(slot); i++) {
        if (i == 6) continue;  // the header's own byte, left as it is
        set_game_byte(kNoteOffset, entry + i, bytes[i]);
    }
    uint8_t sum = 0;
    for (size_t k = 0; k < kHeaderChecksum; k++) sum = static_cast<uint8_t>(sum + game_byte(kNoteOffset, k));
    set_game_byte(kNoteOffset, kHeaderChecksum, sum);
}

SlotSummary SaveEditImage::summary(int slot) {
    if (!loaded_) load();
    if (!slot_ok(slot)) return {};
    SlotSummary s;
    std::memcpy(&s, image_.data() + kSummariesOffset + 8 * static_cast<size_t>(slot), sizeof s);
    return s;
}

void SaveEditImage::write_slot_summary(int slot, int area, int part, int time, int difficulty) {
    if (!slot_ok(slot) || image_.size() != kSaveImageBytes) return;
    if (area < 0 || part < 0) {
        const int w = location(slot);
        area = w / 10;
        part = w % 10;
    }
    SlotSummary s = summary(slot);
    s.present = 1;
    s.area = static_cast<uint8_t>(area);
    s.part = static_cast<uint8_t>(part);
    s.level = static_cast<uint8_t>(std::min(slot_level(slot), 255));
    if (time >= 0) {
        s.time_high = static_cast<uint8_t>(time >> 8);
        s.time_low = static_cast<uint8_t>(time);
    }
    if (difficulty >= 0) s.difficulty = static_cast<uint8_t>(difficulty);
    std::memcpy(image_.data() + kSummariesOffset + 8 * static_cast<size_t>(slot), &s, sizeof s);
    if (slot < kHeaderSlots && header_title_matches()) write_header_entry(slot, s);
    mark(slot);
    std::fprintf(stderr, "[save-edit] cabecera: slot %d -> AREA %d-%d LEVEL %u TIME %d\n", slot, s.area, s.part,
                 static_cast<unsigned>(s.level), s.time_high * 256 + s.time_low);
}

void SaveEditImage::clear_slot_summary(int slot) {
    if (!slot_ok(slot)) return;
    std::fill_n(image_.begin() + static_cast<std::ptrdiff_t>(kSummariesOffset + 8 * static_cast<size_t>(slot)), 8, 0);
    if (slot < kHeaderSlots && header_title_matches()) {
        const size_t entry = 16 + 8 * static_cast<size_t>(slot);
        for (size_t i = 0; i < entry_bytes(slot); i++) set_game_byte(kNoteOffset, entry + i, 0);
        write_header_entry(slot, SlotSummary{});
    }
    mark(slot);
    std::fprintf(stderr, "[save-edit] cabecera: slot %d -> NO presente\n", slot);
}

int SaveEditImage::first_free_slot() {
    if (!loaded_) load();
    for (int s = 0; s < kFirstFreeSlotLimit; s++) {
        if (!loaded_ || summary(s).present == 0) return s;
    }
    return kFirstFreeSlotLimit - 1;
}

// ---- Slot fields ----

uint16_t SaveEditImage::game_word(size_t base, size_t k) const {
    return static_cast<uint16_t>(game_byte(base, k) << 8 | game_byte(base, k + 1));
}

void SaveEditImage::set_game_word(size_t base, size_t k, uint16_t v) {
    set_game_byte(base, k, static_cast<uint8_t>(v >> 8));
    set_game_byte(base, k + 1, static_cast<uint8_t>(v));
}

int SaveEditImage::attribute_level(int slot, int attribute) const {
    if (!slot_ok(slot) || attribute < 0 || attribute >= kAttributes) return 0;
    return game_byte(slot_base(slot), kLevelOffsets[attribute]);
}

int SaveEditImage::value_word(int slot, int index) const {
    if (!slot_ok(slot) || index < 0 || index >= kValueWords) return 0;
    return game_word(slot_base(slot), kShownWords[index]);
}

int SaveEditImage::part_level(int slot, int part, int group) const {
    if (!slot_ok(slot) || part < 0 || part >= kParts || group < 0 || group >= kPartGroups) return 0;
    return game_word(slot_base(slot), kPartGroupOffsets[group] + 2 * static_cast<size_t>(part));
}

int SaveEditImage::progress(int slot) const {
    if (!slot_ok(slot)) return 0;
    return game_word(slot_base(slot), kProgressWord);
}

int SaveEditImage::item_count(int slot, int item) const {
    if (!slot_ok(slot) || item < 0 || item >= kItems) return 0;
    return image_[slot_base(slot) + kItemCounts + static_cast<size_t>(item)];
}

int SaveEditImage::ability_flag(int slot, int ability) const {
    if (!slot_ok(slot) || ability < 0 || ability >= kAbilities) return 0;
    return image_[slot_base(slot) + kAbilityFlags + 3 * static_cast<size_t>(ability)];
}

int SaveEditImage::location(int slot) const {
    if (!slot_ok(slot)) return 0;
    return image_[slot_base(slot) + kLocationHigh] << 8 | image_[slot_base(slot) + kLocationLow];
}

int SaveEditImage::level_word(int slot) const {
    if (!slot_ok(slot)) return 0;
    return game_word(slot_base(slot), kLevelWord);
}

int SaveEditImage::slot_level(int slot) const {
    int sum = 0;
    for (int a = 0; a < kAttributes; a++) sum += attribute_level(slot, a);
    return (sum + 9) / 6;
}

void SaveEditImage::set_part_level(int slot, int part, int group, int level) {
    if (!slot_ok(slot) || part < 0 || part >= kParts || group < 0 || group >= kPartGroups) return;
    set_game_word(slot_base(slot), kPartGroupOffsets[group] + 2 * static_cast<size_t>(part),
                  static_cast<uint16_t>(level));
    mark(slot);
}

void SaveEditImage::set_value_word(int slot, int index, int value) {
    if (!slot_ok(slot) || index < 0 || index >= kValueWords) return;
    set_game_word(slot_base(slot), kShownWords[index], static_cast<uint16_t>(value));
    mark(slot);
}

void SaveEditImage::set_level_word(int slot, int value) {
    if (!slot_ok(slot)) return;
    set_game_word(slot_base(slot), kLevelWord, static_cast<uint16_t>(value));
    mark(slot);
}

void SaveEditImage::set_attribute_level(int slot, int attribute, int level) {
    raise_attribute(slot, attribute, level - attribute_level(slot, attribute));
}

void SaveEditImage::raise_attribute(int slot, int attribute, int delta) {
    if (attribute < 0 || attribute >= kAttributes || delta == 0 || !slot_ok(slot)) return;
    const int from = attribute_level(slot, attribute);
    const int to = std::clamp(from + delta, 0, 99);
    if (to == from) return;
    const int gain = growth_between(attribute, from, to);
    const size_t base = slot_base(slot);
    auto raise_word = [&](size_t k) {
        set_game_word(base, k, static_cast<uint16_t>(std::clamp(game_word(base, k) + gain, 0, 9999)));
    };
    raise_word(kAttributeWords[attribute]);
    if (attribute == 0) raise_word(kHpSecondWord);
    set_game_byte(base, kLevelOffsets[attribute], static_cast<uint8_t>(to));
    set_game_word(base, kLevelWord, static_cast<uint16_t>(slot_level(slot)));
    mark(slot);
}

void SaveEditImage::set_item_count(int slot, int item, int count) {
    if (!slot_ok(slot) || item < 0 || item >= kItems) return;
    image_[slot_base(slot) + kItemCounts + static_cast<size_t>(item)] = static_cast<uint8_t>(count);
    mark(slot);
}

void SaveEditImage::set_ability_flag(int slot, int ability, int flag) {
    if (!slot_ok(slot) || ability < 0 || ability >= kAbilities) return;
    image_[slot_base(slot) + kAbilityFlags + 3 * static_cast<size_t>(ability)] = static_cast<uint8_t>(flag);
    mark(slot);
}

void SaveEditImage::set_progress(int slot, int scene) {
    if (!slot_ok(slot)) return;
    set_game_word(slot_base(slot), kProgressWord, static_cast<uint16_t>(scene));
    image_[slot_base(slot) + kLocationHigh] = static_cast<uint8_t>(scene >> 8);
    image_[slot_base(slot) + kLocationLow] = static_cast<uint8_t>(scene);
    mark(slot);
}

void SaveEditImage::set_slot_bytes(int slot, const uint8_t* guest_order_bytes) {
    if (!slot_ok(slot)) return;
    std::memcpy(image_.data() + slot_base(slot), guest_order_bytes, kSlotBytes);
    mark(slot);
}

void SaveEditImage::set_slot_checksum(int slot) {
    if (!slot_ok(slot)) return;
    const size_t base = slot_base(slot);
    uint8_t sum = 0;
    for (size_t i = 0; i < kChecksummed; i++) sum = static_cast<uint8_t>(sum + image_[base + i]);
    // Image bytes 0..0xCFB are the game's bytes 0..0xCFB, whatever their order.
    for (size_t k = kChecksummed; k < kChecksumByte; k++) set_game_byte(base, k, 0);
    set_game_byte(base, kChecksumByte, sum);
}

// ---- Whole slots ----

void SaveEditImage::delete_slot(int slot) {
    if (!slot_ok(slot)) return;
    std::fill_n(image_.begin() + static_cast<std::ptrdiff_t>(slot_base(slot)), kSlotBytes, 0);
    clear_slot_summary(slot);
    mark(slot);
    std::fprintf(stderr, "[save-edit] ELIMINAR slot %d (vaciado)\n", slot);
}

void SaveEditImage::restore_slot(int slot) {
    if (!slot_ok(slot) || snapshot_.size() != image_.size()) return;
    const auto from = static_cast<std::ptrdiff_t>(slot_base(slot));
    std::copy_n(snapshot_.begin() + from, kSlotBytes, image_.begin() + from);
    const auto summary = static_cast<std::ptrdiff_t>(kSummariesOffset + 8 * static_cast<size_t>(slot));
    std::copy_n(snapshot_.begin() + summary, 8, image_.begin() + summary);
    mark(slot);
    std::fprintf(stderr, "[save-edit] RESTAURAR slot %d (estado al cargar)\n", slot);
}

bool SaveEditImage::write_template_slot(int slot) {
    if (slot < 0 || slot >= kSaveSlots) return false;
    const std::filesystem::path path = get_data_folder() / "saves" / "templates" / "template_slot.bin";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        std::fprintf(stderr, "[save-edit] no encuentro la plantilla %s\n", path.string().c_str());
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    std::vector<uint8_t> bytes;
    if (ec || size != kSlotBytes || !read_whole_file(path, &bytes) || bytes.size() != kSlotBytes) {
        std::fprintf(stderr, "[save-edit] plantilla con tamaño invalido (%zu B)\n", static_cast<size_t>(ec ? 0 : size));
        return false;
    }
    if (!load()) return false;
    set_slot_bytes(slot, bytes.data());
    set_slot_checksum(slot);
    std::fprintf(stderr, "[save-edit] plantilla base escrita en slot %d (en memoria)\n", slot);
    return true;
}

// ---- Writing ----

// When the file changed since it was read or written (the game saved through
// the runtime's pak meanwhile), the image becomes the newer file with the
// slots the editor changed put back on it. False when the file is no longer
// a pak the editor can write over.
bool SaveEditImage::adopt_newer_file() {
    std::vector<uint8_t> now;
    if (!read_whole_file(path_, &now) || now == on_disk_) return true;
    const PakLayout l = layout_of(now);
    if (!l.why.empty()) {
        std::fprintf(stderr, "[save-edit] %s ha cambiado y ya no es valido (%s): no se escribe encima\n",
                     path_.string().c_str(), l.why.c_str());
        return false;
    }
    std::vector<uint8_t> fresh = image_of(now, l);
    std::swap(fresh, image_);  // `fresh` now holds the editor's image
    const bool title = header_title_matches();
    for (int s = 0; s < kSaveSlots; s++) {
        if (!dirty_[static_cast<size_t>(s)]) continue;
        const auto slot = static_cast<std::ptrdiff_t>(slot_base(s));
        std::copy_n(fresh.begin() + slot, kSlotBytes, image_.begin() + slot);
        const auto summary = static_cast<std::ptrdiff_t>(kSummariesOffset + 8 * static_cast<size_t>(s));
        std::copy_n(fresh.begin() + summary, 8, image_.begin() + summary);
        if (s < kHeaderSlots && title) {
            SlotSummary e;
            std::memcpy(&e, fresh.data() + summary, sizeof e);
            write_header_entry(s, e);
        }
    }
    tail_.assign(now.begin() + static_cast<std::ptrdiff_t>(l.tail_start), now.end());
    note_length_ = std::max(l.note_length, kSaveNoteBytes);
    on_disk_ = std::move(now);
    std::fprintf(stderr,
                 "[save-edit] %s ha cambiado desde que se leyo: se parte de el y se aplican los cambios del editor\n",
                 path_.string().c_str());
    return true;
}

// Writes image and tail to path + ".tmp" and renames that over the path.
bool SaveEditImage::write_file(bool* report, std::string* error) {
    *report = false;
    std::vector<uint8_t> bytes = image_;
    bytes.insert(bytes.end(), tail_.begin(), tail_.end());
    const FileReplaceResult replaced =
        replace_file(path_, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!replaced.ok()) {
        // A temporary file that cannot be opened is not reported; a short copy
        // or a failed rename is, and never replaces the file.
        if (replaced.stage != FileReplaceResult::kOpen) {
            *report = true;
            *error = replaced.error;
        }
        return false;
    }
    on_disk_ = std::move(bytes);
    dirty_.fill(false);
    return true;
}

bool SaveEditImage::flush() {
    if (!loaded_) return false;
    if (!adopt_newer_file()) return false;
    put_le32(image_, kLengthOffset, note_length_);
    for (int s = 0; s < kSaveSlots; s++) set_slot_checksum(s);
    bool report = false;
    std::string error;
    if (!write_file(&report, &error)) {
        if (report)
            std::fprintf(stderr, "[save-edit] flush: no se pudo escribir %s: %s\n", path_.string().c_str(),
                         error.c_str());
        return false;
    }
    dirura::pak::reload_controller_pak();
    std::fprintf(stderr, "[save-edit] flush (.pak) + pak del runtime recargado\n");
    return true;
}

bool SaveEditImage::write_save_slot(int slot, int area, int part, int time, int difficulty) {
    if (!slot_ok(slot)) return false;
    if (!adopt_newer_file()) return false;
    put_le32(image_, kLengthOffset, note_length_);
    for (int s = 0; s < kSaveSlots; s++) set_slot_checksum(s);
    write_slot_summary(slot, area, part, time, difficulty);
    bool report = false;
    std::string error;
    if (!write_file(&report, &error)) {
        if (report)
            std::fprintf(stderr, "[save-edit] no se pudo escribir %s: %s\n", path_.string().c_str(), error.c_str());
        return false;
    }
    dirura::pak::reload_controller_pak();
    std::fprintf(stderr, "[save-edit] guardado slot %d (.pak) + pak del runtime recargado\n", slot);
    return true;
}

}  // namespace qv
