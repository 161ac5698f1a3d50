// The runtime half of the controller road: the game's controller and rumble
// calls answered from the InputCallbacks.
#pragma once

#include <array>
#include <cstdint>

namespace hostos {

struct ControllerData {
    uint16_t buttons;
    int8_t stick_x;
    int8_t stick_y;
    uint8_t error;  // 0 ok, 8 no response
};

int32_t init_controllers(uint8_t* rdram, uint32_t mq, uint8_t* pattern, uint32_t status_array);
int32_t start_controller_read(uint8_t* rdram, uint32_t mq);
void read_controllers(std::array<ControllerData, 4>& out);
int32_t osMotorInit(uint8_t* rdram, uint32_t mq, uint32_t pak, int32_t channel);
int32_t motor_access(uint8_t* rdram, uint32_t pak, int32_t on);

// Host stick position (-1..1) to the console's octagonal stick range.
void stick_to_console(float x, float y, int8_t* out_x, int8_t* out_y);

void reset_controllers_for_tests();

}  // namespace hostos
