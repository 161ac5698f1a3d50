// The game's compressed file format decoded on the host, straight from the
// cartridge image: the same output the game's own decoder writes into guest
// memory for a stream of one block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qv/text.h"

namespace qv {

namespace {
constexpr size_t kMaxOutput = 0x800000;
}

bool decode_game_file(const uint8_t* data, size_t n, std::vector<uint8_t>& out) {
    out.clear();
    if (data == nullptr || n < 5) return false;
    const uint32_t total = (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | data[3];
    if (total < 4 || total > n || (total & 0xF0000000u) != 0) return false;
    out.reserve(2 * n);
    if (total == 4) return true;

    const size_t end = total;
    size_t p = 4;
    for (;;) {
        const uint8_t e = data[p];
        if (e < 0x80) {
            if (p + 1 >= end) return false;
            const size_t distance = ((size_t{e} << 8) | data[p + 1]) & 0x3FF;
            if (distance == 0 || distance > out.size()) return false;
            const size_t count = ((e >> 2) & 0x1F) + 2;
            // One byte at a time: a count above the distance repeats the pattern.
            for (size_t i = 0; i < count; i++) out.push_back(out[out.size() - distance]);
            p += 2;
        } else if (e < 0xA0) {
            const size_t count = e & 0x1F;
            if (p + 1 + count > end) return false;
            out.insert(out.end(), data + p + 1, data + p + 1 + count);
            p += 1 + count;
        } else if (e < 0xE0) {
            if (p + 1 >= end) return false;
            out.insert(out.end(), size_t{(e & 0x1Fu) + 2}, data[p + 1]);
            p += 2;
        } else if (e < 0xFF) {
            out.insert(out.end(), size_t{(e & 0x1Fu) + 2}, uint8_t{0});
            p += 1;
        } else {
            if (p + 1 >= end) return false;
            out.insert(out.end(), size_t{data[p + 1]} + 2, uint8_t{0});
            p += 2;
        }
        if (out.size() > kMaxOutput) return false;
        if (p >= end) return true;
    }
}

}  // namespace qv
