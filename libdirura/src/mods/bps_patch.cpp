// BPS patches: "BPS1", source size, target size, metadata size (BPS numbers),
// the metadata, then actions up to the last 12 bytes, which hold the CRC-32 of
// the source, of the target and of the patch before them.
#include "dirura/mods/bps.h"

#include <array>
#include <cstring>

namespace dirura::mods {

namespace {

constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = make_crc_table();

uint32_t read_le32(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Reads the patch's numbers and action bytes; never past `end`.
struct PatchReader {
    const uint8_t* data;
    size_t pos;
    size_t end;

    bool byte(uint8_t& out) {
        if (pos >= end) return false;
        out = data[pos++];
        return true;
    }
    // A BPS number: seven bits a byte, the last byte marked by bit 7, each
    // further byte adding the offset that makes encodings unique.
    bool number(uint64_t& out) {
        uint64_t value = 0;
        uint64_t shift = 1;
        for (;;) {
            uint8_t x;
            if (!byte(x)) return false;
            const uint64_t part = uint64_t{x & 0x7Fu};
            if (shift > (UINT64_MAX >> 8) || part * shift > UINT64_MAX - value) return false;
            value += part * shift;
            if (x & 0x80) break;
            shift <<= 7;
            if (value > UINT64_MAX - shift) return false;
            value += shift;
        }
        out = value;
        return true;
    }
};

// Moves a relative offset by a signed BPS delta (bit 0 the sign); false when
// it would leave 0..limit.
bool move_offset(uint64_t& offset, uint64_t delta, uint64_t limit) {
    const uint64_t magnitude = delta >> 1;
    if (delta & 1) {
        if (magnitude > offset) return false;
        offset -= magnitude;
    } else {
        if (magnitude > limit || offset > limit - magnitude) return false;
        offset += magnitude;
    }
    return true;
}

}  // namespace

uint32_t crc32_ieee(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    for (size_t i = 0; i < size; i++) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

BpsResult apply_bps_patch(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
                          std::vector<uint8_t>& out) {
    if (patch_size < 4 + 12 || std::memcmp(patch, "BPS1", 4) != 0) return BpsResult::Malformed;
    PatchReader reader{patch, 4, patch_size - 12};
    uint64_t declared_source = 0, declared_target = 0, metadata_size = 0;
    if (!reader.number(declared_source) || !reader.number(declared_target) || !reader.number(metadata_size)) {
        return BpsResult::Malformed;
    }
    if (declared_source != source_size) return BpsResult::SourceSizeMismatch;
    if (declared_target > kMaxBpsTargetSize) return BpsResult::Malformed;
    if (metadata_size > reader.end - reader.pos) return BpsResult::Malformed;
    reader.pos += metadata_size;

    std::vector<uint8_t> target;
    target.reserve(declared_target);
    uint64_t source_relative = 0;
    uint64_t target_relative = 0;
    while (reader.pos < reader.end) {
        uint64_t value;
        if (!reader.number(value)) return BpsResult::Malformed;
        const uint64_t length = (value >> 2) + 1;
        if (length > declared_target - target.size()) return BpsResult::Malformed;
        switch (value & 3) {
            case 0: {  // source read: the source's bytes at the output's position
                const uint64_t at = target.size();
                if (at > source_size || length > source_size - at) return BpsResult::Malformed;
                target.insert(target.end(), source + at, source + at + length);
                break;
            }
            case 1: {  // target read: bytes from the patch
                if (length > reader.end - reader.pos) return BpsResult::Malformed;
                target.insert(target.end(), patch + reader.pos, patch + reader.pos + length);
                reader.pos += length;
                break;
            }
            case 2: {  // source copy from a relative source offset
                uint64_t delta;
                if (!reader.number(delta) || !move_offset(source_relative, delta, source_size)) {
                    return BpsResult::Malformed;
                }
                if (source_relative > source_size || length > source_size - source_relative) {
                    return BpsResult::Malformed;
                }
                target.insert(target.end(), source + source_relative, source + source_relative + length);
                source_relative += length;
                break;
            }
            default: {  // target copy: byte by byte, so a run may repeat what it writes
                uint64_t delta;
                if (!reader.number(delta) || !move_offset(target_relative, delta, target.size())) {
                    return BpsResult::Malformed;
                }
                if (target_relative >= target.size()) return BpsResult::Malformed;
                for (uint64_t i = 0; i < length; i++) target.push_back(target[target_relative++]);
                break;
            }
        }
    }

    const uint8_t* checksums = patch + patch_size - 12;
    if (crc32_ieee(source, source_size) != read_le32(checksums) ||
        crc32_ieee(target.data(), target.size()) != read_le32(checksums + 4) ||
        crc32_ieee(patch, patch_size - 4) != read_le32(checksums + 8)) {
        return BpsResult::ChecksumMismatch;
    }
    out = std::move(target);
    return BpsResult::Success;
}

}  // namespace dirura::mods
