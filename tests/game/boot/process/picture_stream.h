// A test encoder of the game's picture streams: header, palette and the bit
// codes of runs, colours and chains, written most significant bit first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace boot_process_test {

class PictureStream {
public:
    // "PIC", the comment with its 0x1A, a filler ended by 0x00, then the
    // reserved byte, type and mode, depth, width and height.
    PictureStream(const std::string& comment, uint32_t type, uint32_t depth, uint32_t width, uint32_t height,
                  const std::string& filler = "") {
        for (char c : std::string("PIC") + comment) byte(static_cast<uint8_t>(c));
        byte(0x1A);
        for (char c : filler) byte(static_cast<uint8_t>(c));
        byte(0x00);
        byte(0x00);
        bits(type, 4);
        bits(0, 4);
        bits(depth, 16);
        bits(width, 16);
        bits(height, 16);
    }
    PictureStream() = default;

    PictureStream& bit(uint32_t b) {
        if (used_ == 0) bytes_.push_back(0);
        if (b & 1) bytes_.back() |= static_cast<uint8_t>(0x80u >> used_);
        used_ = (used_ + 1) & 7;
        return *this;
    }
    PictureStream& bits(uint32_t v, int n) {
        for (int i = n - 1; i >= 0; i--) bit((v >> i) & 1);
        return *this;
    }
    PictureStream& byte(uint8_t b) { return bits(b, 8); }

    // A run length (1 or more): k - 1 one bits, a zero, then L - (2^k - 1) in k bits.
    PictureStream& length(uint32_t l) {
        int k = 1;
        while (l > (2u << k) - 2) k++;
        for (int i = 1; i < k; i++) bit(1);
        bit(0);
        return bits(l - ((1u << k) - 1), k);
    }
    PictureStream& new_colour(uint32_t stream_colour, int depth) { return bit(0).bits(stream_colour, depth); }
    PictureStream& cached(uint32_t entry) { return bit(1).bits(entry, 7); }
    PictureStream& index(uint32_t v, int depth) { return bits(v, depth); }
    PictureStream& no_chain() { return bit(0); }
    PictureStream& chain() { return bit(1); }
    // Chain moves: -2, -1, 0, +1, +2 columns; end().
    PictureStream& move(int dx) {
        switch (dx) {
            case -1: return bits(1, 2);
            case 0: return bits(2, 2);
            case 1: return bits(3, 2);
            case 2: return bits(0, 2).bit(1).bit(1);
            default: return bits(0, 2).bit(1).bit(0);
        }
    }
    PictureStream& end() { return bits(0, 2).bit(0); }
    // A palette entry from its fields.
    PictureStream& palette_entry(uint32_t r, uint32_t g, uint32_t b, uint32_t i) {
        return bits(g, 5).bits(r, 5).bits(b, 5).bits(i, 1);
    }

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// Colour layouts.
inline uint32_t stream16(uint32_t r, uint32_t g, uint32_t b, uint32_t i) { return g << 11 | r << 6 | b << 1 | i; }
inline uint32_t stream15(uint32_t r, uint32_t g, uint32_t b) { return g << 10 | r << 5 | b; }
inline uint16_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return static_cast<uint16_t>(r << 11 | g << 6 | b << 1 | a);
}

}  // namespace boot_process_test
