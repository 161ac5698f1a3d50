// The audio interface: buffers go straight to the host's output
// (AudioCallbacks), and a two-entry model of the AI's DMA FIFO in host time
// answers the queued length and tells the VI Thread when a buffer completed.
// The model is shared by the game's audio thread and the VI Thread under one mutex.
#pragma once

#include <cstdint>
#include <functional>

namespace hostos {

// Guest entries.
uint32_t ai_get_length(uint8_t* rdram);
int32_t ai_set_next_buffer(uint8_t* rdram, uint32_t buffer, int32_t bytes);

// The VI Thread's AI event test: always true outside the FIFO mode; in it,
// pumps the model and returns (and clears) the completion flag.
bool ai_take_completion();

// Calls the host's set_frequency when registered and records the rate.
void ai_set_frequency(uint32_t freq);
uint32_t ai_output_rate();

// Seconds on the AI clock (tests replace the clock; null restores it).
void set_ai_clock_for_tests(std::function<double()> clock);
// Forgets the model's buffers and rate (tests only).
void reset_audio_interface_for_tests();

}  // namespace hostos
