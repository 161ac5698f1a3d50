// Cartridge patches in the BPS format ("patch.bps" of a ROM-patch mod): the
// patch is checked whole (magic, sizes, every action inside the patch, the
// source and the declared target, and its three CRC-32 values) before its
// result is handed back, so a damaged patch never reaches the cartridge image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dirura::mods {

enum class BpsResult : int32_t {
    Success = 0,
    Malformed = 1,           // bad magic, a number or action past an end, a read or copy outside its buffer
    SourceSizeMismatch = 2,  // the patch was made for an image of another size
    ChecksumMismatch = 3,    // the source, the output or the patch itself fails its CRC-32
};

// Largest target image a patch may declare (cartridges are far smaller).
inline constexpr uint64_t kMaxBpsTargetSize = uint64_t{512} << 20;

// The CRC-32 (IEEE 802.3, as zip and BPS use it) of the bytes.
uint32_t crc32_ieee(const uint8_t* data, size_t size, uint32_t crc = 0);

// Applies the patch to the source image. Success: out holds the patched
// image. Anything else: out is left as it was.
BpsResult apply_bps_patch(const uint8_t* source, size_t source_size, const uint8_t* patch, size_t patch_size,
                          std::vector<uint8_t>& out);

}  // namespace dirura::mods
