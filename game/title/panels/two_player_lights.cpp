// The two-player screen's four moving lights: the spawner keeps a light in
// every free slot, and each light starts far to one side.
#include "panel_objects.h"

namespace game::title::panels {

namespace {

constexpr uint32_t kLights = 4;
// Light process fields.
constexpr uint32_t kLightIndex = 0x90, kLightSpeed = 0x91, kLightColor = 0x94;  // u16 red, green, blue

}  // namespace

// (process) Each frame: a new light with a random speed and colour in every
// slot whose flag is clear. The flag is set even when no process was free.
void two_player_light_spawner(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    for (uint32_t i = 0; i < kLights; i++) {
        if (g.u8(sym::title::two_player_light_flags + i) != 0) continue;
        const uint32_t light =
            call(rdram, ctx, sym::process_create_child, process, sym::title::two_player_light_descriptor);
        if (light != 0) {
            g.w8(light + kLightIndex, i);
            g.w8(light + kLightSpeed, call(rdram, ctx, sym::random_below, 40) + 10);
            for (uint32_t c = 0; c < 3; c++)
                g.w16(light + kLightColor + 2 * c, call(rdram, ctx, sym::random_below, 255));
        }
        g.w8(sym::title::two_player_light_flags + i, 1);
    }
}

// (process, list) A light starts at x 1000, its index's height and z 300 - x,
// heading toward -x and +z.
void two_player_light_init(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t i = g.u8(process + kLightIndex);
    const uint32_t point = sym::title::two_player_light_points + 12 * i;
    g.wf32(point, 1000.0f);
    g.wf32(point + 4, static_cast<float>(static_cast<int32_t>(10 * i)));
    g.wf32(point + 8, 300.0f - g.f32(point));
    set_vec3(g, sym::title::two_player_light_steps + 12 * i, -1.0f, 0.0f, 1.0f);
    go(rdram, ctx, process, sym::title::versus_light_sweep);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_24,
    QV_FN(two_player_light_spawner, 0xE0),
    QV_FN(two_player_light_init, 0xF4))
// clang-format on

}  // namespace game::title::panels
