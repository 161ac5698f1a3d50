// A mini-cartridge for tests of the game's file code: an encoder of the
// game's compressed stream format, and a builder of a cartridge image with
// its file table, file extent table, item archives, segment records and
// attachment lists, written into guest memory where the game keeps them.
//
//   testkit::MiniCart cart;
//   cart.compressed_file(12, bytes).plain_file(13, other).segment(625, 5);
//   cart.install(rdram());
//   fake(0x80001FE8).does([&](uint8_t* r, MipsContext* c) { cart.serve_rom_read(r, c); });
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "dirura/context.h"

namespace testkit {

// ---- The compressed stream format -------------------------------------------

namespace stream {

// Tokens of a byte sequence (back-references at most 1023 elements back,
// literal runs, byte runs and zero runs), with the end of each token, so that
// a caller can cut them into blocks at token boundaries.
struct Tokens {
    std::vector<uint8_t> bytes;
    std::vector<size_t> ends;
};

// Greedy encoder. Back-references search a hash chain over the window.
Tokens encode_tokens(std::span<const uint8_t> data);

// The form decode_memory reads: a big-endian length word that counts itself,
// then the tokens, with no blocks.
std::vector<uint8_t> memory_stream(std::span<const uint8_t> data);

// A block header word: plane count minus one in bits 31-28, length (counting
// the header) in bits 27-0.
inline uint32_t block_header(uint32_t length, uint32_t planes = 1) { return ((planes - 1) << 28) | length; }

// Builds a stream of blocks as decode_stream and decode_staged read it from
// cartridge offset `at`: every block after the first starts on a 16-byte
// boundary of the cartridge, the gap filled with pad bytes.
class StreamBuilder {
public:
    explicit StreamBuilder(uint32_t at = 0, uint8_t pad = 0xEE) : at_(at), pad_(pad) {}

    // One plain block of the given token bytes.
    StreamBuilder& block(const std::vector<uint8_t>& tokens);
    // One multi-plane block: plane p's tokens follow its own header.
    StreamBuilder& planes(const std::vector<std::vector<uint8_t>>& plane_tokens);
    // Encodes data into plain blocks of at most max_block token bytes each.
    StreamBuilder& data(std::span<const uint8_t> bytes, size_t max_block = 0x800);
    // Encodes data as one block of S planes: byte i goes to plane i % S.
    StreamBuilder& plane_data(std::span<const uint8_t> bytes, unsigned planes);
    // Raw bytes appended as they are (for damaged streams).
    StreamBuilder& raw(std::span<const uint8_t> bytes);

    // The stream up to the end of its last block, or with that block's pad.
    const std::vector<uint8_t>& bytes() const { return out_; }
    std::vector<uint8_t> padded() const;

private:
    void start_block();
    void put32(uint32_t v);

    uint32_t at_;
    uint8_t pad_;
    std::vector<uint8_t> out_;
};

}  // namespace stream

// Deterministic sample data with runs, zeros, repeats of recent bytes and
// noise, so that every token kind occurs when it is encoded.
std::vector<uint8_t> sample_data(size_t n, uint32_t seed);

// ---- The cartridge ---------------------------------------------------------

class MiniCart {
public:
    // Guest addresses of the tables in the boot segment's data.
    static constexpr uint32_t kFileTable = 0x80038FEC;        // 626 u32
    static constexpr uint32_t kExtentTable = 0x80037C5C;      // 624 x {u32 start, u32 end}
    static constexpr uint32_t kSegmentTable = 0x80037A30;     // {u16 id limit, u16 segment}
    static constexpr uint32_t kArchiveTable = 0x800399B8;     // {u16 first item, u16 archive file}
    static constexpr uint32_t kItemOffsetTable = 0x80039A78;  // u32 per item from 0x8000
    static constexpr uint32_t kAttachmentTable = 0x800429B8;  // u32 per file id
    // Where install() puts the attachment lists (past the attachment table).
    static constexpr uint32_t kAttachmentLists = 0x80043400;
    static constexpr uint32_t kFileEntries = 626;
    static constexpr uint32_t kLastFileId = 624;
    static constexpr uint32_t kFirstItem = 0x8000;
    static constexpr uint32_t kItemEnd = 0x8B8A;

    // Files are laid out in id order from data_start.
    explicit MiniCart(uint32_t data_start = 0x200000) : data_start_(data_start) {}

    // A file stored as it is; its image in memory is `unpacked` bytes (the
    // stored size when omitted).
    MiniCart& plain_file(uint16_t id, std::vector<uint8_t> bytes, int64_t unpacked = -1);
    // A file stored compressed with the test encoder (plain blocks); its image
    // is `image_size` bytes (the data's size when omitted).
    MiniCart& compressed_file(uint16_t id, std::vector<uint8_t> unpacked, size_t max_block = 0x800,
                              int64_t image_size = -1);
    // A file whose stored bytes are given as they are (a hand-made or damaged
    // stream), flagged compressed or not, with its unpacked size.
    MiniCart& stored_file(uint16_t id, std::vector<uint8_t> stored, bool compressed, uint32_t unpacked);
    // Makes a file start on a multiple of `alignment` (1 by default: files
    // follow one another without gaps).
    MiniCart& align_file(uint16_t id, uint32_t alignment);

    // An archive file holding items first_item, first_item + 1, ... in order;
    // `tag` fills the top byte of their offset-table words.
    MiniCart& archive(uint16_t file_id, uint16_t first_item, std::vector<std::vector<uint8_t>> items, uint8_t tag = 0);
    // A segment record (records stay in the order given).
    MiniCart& segment(uint16_t id_limit, uint16_t seg);
    // A file's attachment list: {item id, target} records, then the
    // terminator {0, end_target}.
    MiniCart& attachments(uint16_t file_id, std::vector<std::pair<uint32_t, uint32_t>> list, uint32_t end_target = 0);

    // The image, laid out on first use.
    const std::vector<uint8_t>& image();
    uint32_t offset(uint16_t id);  // cartridge offset of a file
    uint32_t packed_size(uint16_t id);
    uint32_t unpacked_size(uint16_t id) const;
    bool compressed(uint16_t id) const;
    // The bytes a file must have in memory after loading.
    std::vector<uint8_t> contents(uint16_t id) const;
    // Guest address of a file's attachment list after install().
    uint32_t attachment_list(uint16_t file_id);

    // Writes every table (and the attachment lists) into guest memory.
    void install(uint8_t* rdram);
    // Copies cartridge bytes to guest memory as the PI would; bytes past the
    // image read as 0. Every transfer is recorded.
    void dma(uint8_t* rdram, uint32_t rom, uint32_t ram, uint32_t size);
    // The body of a fake rom_read(cartridge offset, RAM address, size).
    void serve_rom_read(uint8_t* rdram, MipsContext* ctx);

    struct Transfer {
        uint32_t rom, ram, size;
    };
    const std::vector<Transfer>& transfers() const { return transfers_; }
    void clear_transfers() { transfers_.clear(); }

private:
    struct File {
        std::vector<uint8_t> stored;
        std::vector<uint8_t> unpacked;  // what a load must produce
        uint32_t unpacked_size = 0;
        bool compressed = false;
        bool encode = false;  // stored bytes are made from `unpacked` at layout
        size_t max_block = 0x800;
        uint32_t alignment = 1;
    };
    struct Archive {
        uint16_t file_id, first_item;
        std::vector<uint32_t> offsets;
        uint8_t tag;
    };
    struct List {
        std::vector<std::pair<uint32_t, uint32_t>> records;
        uint32_t end_target;
    };

    void layout();

    uint32_t data_start_;
    bool laid_out_ = false;
    std::map<uint16_t, File> files_;
    std::vector<Archive> archives_;
    std::vector<std::pair<uint16_t, uint16_t>> segments_;
    std::map<uint16_t, List> lists_;
    std::vector<uint8_t> image_;
    std::vector<uint32_t> entries_;  // 626 file table words
    std::vector<Transfer> transfers_;
};

}  // namespace testkit
