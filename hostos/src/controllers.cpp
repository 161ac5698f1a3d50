// The runtime half of the controller road: the game's controller and rumble
// calls, answered from the host's InputCallbacks.
#include "hostos/controllers.h"

#include <atomic>
#include <cmath>

#include "dirura/memory.h"
#include "dirura/pak.h"
#include "hostos/callbacks.h"
#include "hostos/events.h"
#include "hostos/messages.h"

namespace hostos {

namespace controller_state {
std::atomic<int> controller_count{0};
std::atomic<bool> initialised{false};

// Pak record fields (guest offsets).
constexpr uint32_t kPakStatus = 0;
constexpr uint32_t kPakQueue = 4;
constexpr uint32_t kPakChannel = 8;
constexpr uint32_t kPakActiveBank = 101;
constexpr uint32_t kPakStatusMotor = 0x8;

void fill_controller_status(uint8_t* rdram, uint8_t* pattern, uint32_t status_array) {
    *pattern = 0;
    auto info_fn = input_callbacks().get_connected_device_info;
    for (int i = 0; i < controller_count.load(); i++) {
        const uint32_t rec = status_array + 4 * static_cast<uint32_t>(i);
        const ConnectedDeviceInfo info = info_fn ? info_fn(i) : 0;
        const auto device = static_cast<uint32_t>(info);
        const auto pak = static_cast<uint32_t>(info >> 32);
        if (device == kDeviceNone) {
            dirura::mem_w8(rdram, rec + 3, 8);
            continue;
        }
        dirura::mem_w16(rdram, rec + 0, device == kDeviceController ? 0x0005 : 0);
        dirura::mem_w8(rdram, rec + 2, pak != kPakNone ? 1 : 0);
        dirura::mem_w8(rdram, rec + 3, 0);
        *pattern |= static_cast<uint8_t>(1u << i);
    }
}
}  // namespace controller_state

namespace cts = controller_state;

int32_t init_controllers(uint8_t* rdram, uint32_t mq, uint8_t* pattern, uint32_t status_array) {
    if (cts::initialised.exchange(true)) return 0;
    cts::controller_count.store(4);
    send_si_event();
    if (mq != 0) osRecvMesg(rdram, mq, 0, OS_MESG_BLOCK);
    cts::fill_controller_status(rdram, pattern, status_array);
    return 0;
}

int32_t start_controller_read(uint8_t* rdram, uint32_t mq) {
    (void)rdram;
    (void)mq;
    if (auto poll = input_callbacks().poll_input) poll();
    send_si_event();
    return 0;
}

void stick_to_console(float x, float y, int8_t* out_x, int8_t* out_y) {
    const float m = std::fmin(1.0f, std::sqrt(x * x + y * y));
    const float a = std::atan2(y, x);
    float e = std::fmod(a + 6.2831855f, 1.5707964f);
    if (e > 0.7853982f) e = 1.5707964f - e;
    const float r = std::sin(1.3941457f) * 82.0f / std::sin(3.1415927f - e - 1.3941457f) * m;
    *out_x = static_cast<int8_t>(static_cast<int>(std::cos(a) * r));
    *out_y = static_cast<int8_t>(static_cast<int>(std::sin(a) * r));
}

void read_controllers(std::array<ControllerData, 4>& out) {
    out = {};
    auto get_input = input_callbacks().get_input;
    for (int i = 0; i < cts::controller_count.load() && i < 4; i++) {
        uint16_t buttons = 0;
        float x = 0.0f;
        float y = 0.0f;
        if (!get_input || !get_input(i, &buttons, &x, &y)) {
            out[i].error = 8;
            continue;
        }
        stick_to_console(x, y, &out[i].stick_x, &out[i].stick_y);
        out[i].buttons = buttons;
        out[i].error = 0;
    }
}

int32_t osMotorInit(uint8_t* rdram, uint32_t mq, uint32_t pak, int32_t channel) {
    dirura::mem_w32(rdram, pak + cts::kPakQueue, mq);
    dirura::mem_w32(rdram, pak + cts::kPakChannel, static_cast<uint32_t>(channel));
    dirura::mem_w8(rdram, pak + cts::kPakActiveBank, 0xFF);
    dirura::mem_w32(rdram, pak + cts::kPakStatus, 0);
    auto info_fn = input_callbacks().get_connected_device_info;
    const ConnectedDeviceInfo info = info_fn ? info_fn(channel) : 0;
    const auto device = static_cast<uint32_t>(info);
    const auto kind = static_cast<uint32_t>(info >> 32);
    int32_t result = 11;
    if (!info_fn || device != kDeviceController) {
        result = 4;
    } else if (kind == kPakNone) {
        result = 1;
    } else if (kind == kPakRumble) {
        dirura::mem_w32(rdram, pak + cts::kPakStatus, cts::kPakStatusMotor);
        result = 0;
    }
    dirura::pak::pak_log("osMotorInit ch=%d dev=%d pak=%d -> %d", channel, static_cast<int>(device),
                         static_cast<int>(kind), result);
    return result;
}

int32_t motor_access(uint8_t* rdram, uint32_t pak, int32_t on) {
    if (!(dirura::mem_u32(rdram, pak + cts::kPakStatus) & cts::kPakStatusMotor)) return 5;
    if (auto rumble = input_callbacks().set_rumble) {
        rumble(static_cast<int>(dirura::mem_u32(rdram, pak + cts::kPakChannel)), on != 0);
    }
    return 0;
}

void reset_controllers_for_tests() {
    cts::initialised.store(false);
    cts::controller_count.store(0);
}

}  // namespace hostos
