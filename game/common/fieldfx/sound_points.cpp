// A process that plays a sound when the player comes near one of the points of
// its spawn record list: one sound at a time, and the next only after the
// player has left every point.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/common.h"

namespace game::common {

namespace {

constexpr uint32_t kSoundRecordList = 0x38;  // process: the spawn record list
constexpr uint32_t kSoundRecordSize = 32;    // record 0 is the process's own
constexpr uint32_t kSoundPointX = 0x06;      // s16 x, y, z times 10
constexpr uint32_t kSoundPointRadius = 0x0C;
constexpr uint32_t kSoundPointId = 0x12;
constexpr double kSoundPointUnit = 10.0;

constexpr uint32_t kSoundLivePtr = 0xDC;
constexpr uint32_t kSoundPlayerObject = 0xE0;
constexpr uint32_t kSoundPlayerPlaced = 0xF5;
constexpr uint32_t kSoundGameMode = 0x2C;
constexpr uint16_t kSoundPointMode = 4;
constexpr uint32_t kSoundFirstObject = 0x24;
constexpr uint32_t kSoundModel = 0x2C;
constexpr uint32_t kSoundModelPos = 0x04;

float sound_point_axis(const Guest& g, uint32_t record, unsigned axis) {
    const float scaled = static_cast<float>(g.s16(record + kSoundPointX + 2 * axis));
    return static_cast<float>(static_cast<double>(scaled) / kSoundPointUnit);
}

}  // namespace

// Starts the sound of the first point the player stands within, unless a
// point's sound is already under way or that sound still plays; clears the
// mark once the player is outside every point. Works only in scenes of
// module code 4.
void sound_point_update(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t live = g.u32(sym::game_state + kSoundLivePtr);
    if (live == 0 || g.u32(live + kSoundFirstObject) == 0 || g.u8(sym::game_state + kSoundPlayerPlaced) == 0) return;
    if (g.u16(sym::game_state + kSoundGameMode) != kSoundPointMode) {
        g.w8(sym::common::sound_point_active, 0);
        return;
    }
    const uint32_t list = g.u32(process + kSoundRecordList);
    const uint32_t model = g.u32(g.u32(sym::game_state + kSoundPlayerObject) + kSoundModel);
    for (uint32_t record = list + kSoundRecordSize; g.s16(record + kSoundPointX) != 0; record += kSoundRecordSize) {
        float square_sum = 0.0f;
        for (unsigned axis = 0; axis < 3; axis++) {
            const float d = g.f32(model + kSoundModelPos + 4 * axis) - sound_point_axis(g, record, axis);
            square_sum = axis == 0 ? d * d : square_sum + d * d;
        }
        GuestCall root(rdram, ctx);
        const float distance = root.f12(square_sum).call(sym::math_sqrtf).f0();
        if (distance < static_cast<float>(g.s16(record + kSoundPointRadius))) {
            if (g.u8(sym::common::sound_point_active) != 0) return;
            const uint32_t sound = g.u16(record + kSoundPointId);
            if (call(rdram, ctx, sym::sound_is_playing, sound) != 0) return;
            call(rdram, ctx, sym::sound_play_channel, sound);
            g.w8(sym::common::sound_point_active, 1);
            return;
        }
    }
    g.w8(sym::common::sound_point_active, 0);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_9,
    QV_FN(sound_point_update, 0x220))
// clang-format on

}  // namespace game::common
