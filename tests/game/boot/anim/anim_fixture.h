// Fixture for the animation routines: the routines of this family at their
// guest addresses, fakes of the engine services they call (file offsets, the
// guarded cartridge read over a synthetic cartridge, the memory clear, the
// sine and cosine), and builders of models and animations.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace anim_test {

// Where the builders put things.
inline constexpr uint32_t kParts = 0x80310000;       // array of display-object pointers
inline constexpr uint32_t kObjects = 0x80320000;     // display objects, 0x40 apart
inline constexpr uint32_t kRecords = 0x80330000;     // model records, 0xC0 apart
inline constexpr uint32_t kAnimRecord = 0x80340000;  // model_animation
inline constexpr uint32_t kFileBase = 0x40000;       // cartridge offset of file id f: kFileBase * f
inline constexpr uint32_t kFileId = 3;

// The bits of a float, for passing it in an integer register or stack word.
inline uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// One animation of the synthetic model table.
struct AnimSpec {
    uint16_t key_count = 5;
    uint16_t duration = 4;  // bit 15: loop
    uint8_t tracks = 2;
    uint8_t elements = 1;
    uint32_t part_keys = 0x1000;  // offsets in the file (low 24 bits count)
    uint32_t root_track = 0x8000;
};

// A root keyframe.
struct RootKey {
    float root_x, root_y, root_z, body_x, body_height, body_z;
};

class AnimTest : public testkit::GameTest {
protected:
    void SetUp() override;

    // The synthetic cartridge and big-endian writers into it.
    std::vector<uint8_t> rom_ = std::vector<uint8_t>(0x200000);
    void rom16(uint32_t off, uint16_t v);
    void rom32(uint32_t off, uint32_t v);
    void romf(uint32_t off, float v);

    // Registers animation `entry` of model-table id `model` (its data in file
    // kFileId) and returns its animation id.
    uint32_t add_animation(uint16_t model, uint16_t entry, const AnimSpec& spec);
    // Writes element `element` (three s16) of track `track` of keyframe k.
    void part_key(const AnimSpec& spec, uint32_t k, uint32_t track, uint32_t element, int16_t x, int16_t y, int16_t z);
    void root_key(const AnimSpec& spec, uint32_t k, const RootKey& key);

    // A model of `count` parts: display object i at kObjects + 0x40 i with model
    // record kRecords + 0xC0 i (geometry set, track i - 1, mirror track i - 1),
    // listed at kParts; the model_animation record's part count is set.
    void make_model(uint32_t count);
    static uint32_t object(uint32_t i) { return kObjects + 0x40 * i; }
    static uint32_t record(uint32_t i) { return kRecords + 0xC0 * i; }
    void set_state(uint32_t at, uint32_t id, uint16_t tick, uint16_t flags, float time_scale);

    testkit::Fake* rom_reads_ = nullptr;
};

}  // namespace anim_test
