// The game's text in the chosen language: the cache of decoded game files
// (trans.bin), the host decoder of the game's compressed files, the text table
// with the fitting of translations into the game's text runs, and the hook
// that places every compressed game file in guest memory, translated.
//
// The text table is filled by the language module (qv/lang.h); its first use
// runs the language module's set-up, which the program registers with
// set_text_table_initialiser at start.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dirura/context.h"

namespace qv {

// ---------------------------------------------------------------------------
// trans.bin: the decoded, untranslated game files of one cartridge image.
//
// Header (little-endian): "QVTRANS1", u32 entry count, u32 version 2, u64
// source key. Entries back to back up to the end of the file: u32 src, u32
// size, u32 length (1..0x800000), u32 reserved 0, then the length decoded
// bytes in the order the game sees them in guest memory.
struct TranslationCacheFile {
    static constexpr char kMagic[9] = "QVTRANS1";  // the first eight bytes
    static constexpr size_t kMagicSize = 8;
    static constexpr uint32_t kVersion = 2;
    static constexpr size_t kHeaderSize = 24;
    static constexpr size_t kEntryHeadSize = 16;
    static constexpr uint32_t kMaxLength = 0x800000;
    static constexpr size_t kCountOffset = 8;
    static constexpr size_t kVersionOffset = 12;
    static constexpr size_t kSourceKeyOffset = 16;
};

// The key of a cached file: (src << 32) | size.
constexpr uint64_t cache_entry_key(uint32_t src, uint32_t size) { return (uint64_t{src} << 32) | size; }

// The 64-bit hash of a cartridge image that ties a cache file to it.
uint64_t cache_source_key(const uint8_t* data, size_t size);

struct CacheEntry {
    uint64_t offset = 0;  // of the entry's data within the image
    uint32_t length = 0;
};

// The cache file held whole in memory, with an index by entry key. Not locked:
// the translation mutex of the file-decode hook guards the process's cache.
class TranslationCache {
public:
    void set_path(std::filesystem::path path) { path_ = std::move(path); }
    const std::filesystem::path& path() const { return path_; }
    void set_source_key(uint64_t key) { source_key_ = key; }
    uint64_t source_key() const { return source_key_; }

    // Reads the file at the path, or starts a fresh image. A damaged entry
    // cuts the image back to the entries before it; the next append writes
    // the file whole again.
    void load();
    // Appends one entry to the image and to the file.
    void save(uint32_t src, uint32_t size, const uint8_t* data, uint32_t length);
    // Stores `length` guest bytes from the KSEG0 address dst as the entry of
    // (src, size), unless the length is out of 1..0x800000, the range is not
    // guest RAM, or the key is cached already.
    void store_guest_block(const uint8_t* rdram, uint32_t src, uint32_t size, uint32_t dst, uint32_t length);

    // The cached bytes of (src, size): null when not cached.
    const uint8_t* find(uint32_t src, uint32_t size, uint32_t* length) const;
    bool contains(uint32_t src, uint32_t size) const;
    size_t size() const { return index_.size(); }
    const std::unordered_map<uint64_t, CacheEntry>& index() const { return index_; }
    const std::vector<uint8_t>& image() const { return image_; }
    // True when the file on disk equals the image up to its end.
    bool file_matches() const { return file_matches_; }

private:
    void write_whole_file();

    std::filesystem::path path_;
    uint64_t source_key_ = 0;
    std::vector<uint8_t> image_;
    std::unordered_map<uint64_t, CacheEntry> index_;
    bool file_matches_ = false;
};

// The process's cache (created on first use) and its operations; each runs
// with the translation mutex held by its caller.
TranslationCache& translation_cache();
void load_translation_cache();
void save_translation_cache(uint32_t src, uint32_t size, const uint8_t* data, uint32_t length);
void cache_store_guest_block(const uint8_t* rdram, uint32_t src, uint32_t size, uint32_t dst, uint32_t length);

// ---------------------------------------------------------------------------
// The game's compressed file format, decoded on the host: a big-endian u32
// total length (itself included, top four bits clear), then tokens. Decodes
// at most n bytes of data into out (emptied first); false for any malformed
// stream or an output above 8 MiB, out then holding nothing useful.
bool decode_game_file(const uint8_t* data, size_t n, std::vector<uint8_t>& out);

// ---------------------------------------------------------------------------
// Text table and fitting of translations.

struct TextEntry {
    std::string source;       // printable ASCII, as the game stores it
    std::string translation;  // UTF-8
    bool nul_pad = false;     // pad the record with NULs rather than spaces
};

struct TextTable {
    bool translating = false;  // a table of a language other than "en" is loaded
    // Longest source first, equal lengths in file order.
    std::vector<TextEntry> entries;
    bool trace = false;        // QV_TEXT_TRACE
    bool initialised = false;  // set by the language module's first use
    std::string code;          // the current language code
};

// The process's table (created on first use, thread-safe).
TextTable& text_table();

// The language module's set-up of the table (its text_table_init), run by the
// first call of ensure_text_table; a call from inside it passes straight on.
using TextTableInitialiser = void (*)();
void set_text_table_initialiser(TextTableInitialiser init);
void ensure_text_table();

// True while a translation is loaded (after ensure_text_table).
bool translating_active();

// Appends an entry unless the source or the translation is empty or the
// source has an entry already (the first one wins).
void add_text_entry(const std::string& source, const std::string& translation, bool nul_pad);

// Translates the text runs of a decoded block in place; returns how many runs
// were replaced.
int translate_block(uint8_t* bytes, size_t length);

// Replaces the run of run_length bytes at `run` by its translation, padded to
// record_size bytes (the run, then the NULs it may grow into); false, and the
// bytes untouched, when the run has no entry or the translation does not fit.
bool fit_translation(uint8_t* run, size_t run_length, size_t record_size, const TextTable& table);

// A UTF-8 translation as game text: ASCII as it is, the 25 accented letters
// and marks as their two-byte game codes (high byte first). False when the
// text holds any other character.
std::pair<bool, std::string> utf8_to_game_text(std::string_view text);

// The translation of one of the port's own texts by exact match, or the text.
std::string translate_ui_text(const std::string& text);

// The accented letters and marks the game's font lacks: the game code a
// translation writes, the Unicode code point, and an 8 x 8 glyph of 32 bytes
// (8 rows of 4 bytes, left pixel in the high nibble, each pixel's value 0..3
// in bits 3-2 of its nibble).
struct AccentGlyph {
    uint16_t code;
    uint32_t code_point;
    std::array<uint8_t, 32> glyph;
};
extern const std::array<AccentGlyph, 25> accent_glyphs;

// The row of a game code or of a code point; null when none.
const AccentGlyph* find_accent_glyph_by_code(uint16_t code);
const AccentGlyph* find_accent_glyph_by_code_point(uint32_t code_point);

// ---------------------------------------------------------------------------
// Translated loading of compressed game files.

// The body that runs in place of the game's decode_stream: a0 = cartridge
// offset, a1 = destination, a2 = compressed size; v0 = the end of the decoded
// bytes. Places the file from the cache, the host decoder or guest_routine
// (the game's own decoder, called with the caller's context), translated.
void hook_file_decode(uint8_t* rdram, MipsContext* ctx, dirura::GuestFn* guest_routine);

// Writes n host bytes so that the guest sees byte i at dst + i; false, and
// nothing written, when the range is not guest RAM.
bool write_guest_bytes(uint8_t* rdram, uint32_t dst, const uint8_t* bytes, size_t n);
bool write_translated_block(uint8_t* rdram, uint32_t dst, const uint8_t* bytes, size_t n);

// Where the game last placed the file (src, size); 0 when never.
uint32_t loaded_block_address(uint32_t src, uint32_t size);

// Translates the loaded files again with the current table, keeping every
// byte the game has changed since.
void reapply_language();

// The loaded files as the hook remembers them.
struct LoadedBlock {
    uint32_t src = 0;
    uint32_t size = 0;
    uint32_t dst = 0;
    uint32_t length = 0;
    std::vector<uint8_t> snapshot;  // what the port last wrote at dst; emptied over budget
};
inline constexpr size_t kLoadedSnapshotBudget = 0x2000000;
std::vector<LoadedBlock> loaded_blocks_copy();
uint64_t verify_mismatch_count();

// Forgets the hook's state, its switches, the cache and the loaded files; the
// table keeps its entries (tests only).
void reset_file_decode_for_tests();
// Empties the table and forgets the registered set-up (tests only).
void reset_text_table_for_tests();

}  // namespace qv
