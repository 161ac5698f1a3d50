// The common core of the 24 scene actor modules. Each module drives one
// scripted character (a kind actor of the main segment) from two request
// words that the scene mailboxes fill: the A-word (a motion set at once) and
// the B-word (a motion blended into over several frames). A module's own
// source file names its words and constants in a `Module` and builds its
// members from the bodies below.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::scene_script::scene_actor_template {

// How a motion set at once reaches the model's parts.
enum class SetParts {
    First18,  // model_set_parts_vec3_18: parts 0 to 17
    Masked,   // model_set_parts_vec3 with the module's part mask
    First24,  // model_set_parts_vec3_24
};

// A tracked point: three floats kept at the position of one model part.
struct Point {
    uint32_t address = 0;  // 0: the module tracks no point here
    uint32_t part = 0;
};

struct Module {
    uint32_t process_word;
    uint32_t objects_word;  // 0: the module keeps no object-list word
    uint32_t a_word, b_word, result_word;
    uint32_t position;  // three floats
    uint32_t tag;       // three words: the motion stored on part 1 (0: the module keeps none)
    uint32_t main_handler;
    SetParts set_parts = SetParts::First18;
    uint32_t part_mask = 0;  // for SetParts::Masked
    Point point_a{}, point_b{};
};

// scene_motion_request: the three words of a posted mailbox message.
struct MotionRequest {
    uint32_t w[3];
};
MotionRequest read_request(const Guest& g, uint32_t message);

// Init, last step: the kind actor builds the model for the process and then
// hands it to the module's wait handler.
void start_kind(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t kind, uint32_t wait_handler);

// Wait handler: stays (goes to `self`) until the process has its first
// display object; then binds model-table entry (bind_table, 0) when the
// module has a swappable image (bind_table non-zero) and goes to `next`.
void wait_for_model(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t self, uint32_t bind_table,
                    uint32_t next);

// Main handler, the part every module shares: the hold gate, the motion set
// at once, then the blend or the plain animation step with the tag, position,
// object-list word and tracked points. False when the actors are still held
// (the handler stays and nothing else runs this frame); the module's own
// extras run only after a true answer.
bool main_step(uint8_t* rdram, MipsContext* ctx, const Module& m, uint32_t process, uint32_t objects);

// The core members (v0 answers).
void is_busy(uint8_t* rdram, MipsContext* ctx, const Module& m);
void result(uint8_t* rdram, MipsContext* ctx, const Module& m);
void tag_is(uint8_t* rdram, MipsContext* ctx, const Module& m);

// Optional members over one word: v0 = the word, v0 = an address, v0 = 1
// while the word is 0, the word = a0.
void answer_word(uint8_t* rdram, MipsContext* ctx, uint32_t word);
void answer_address(uint8_t* rdram, MipsContext* ctx, uint32_t address);
void answer_word_clear(uint8_t* rdram, MipsContext* ctx, uint32_t word);
void store_a0(uint8_t* rdram, MipsContext* ctx, uint32_t word);

// The start member: a0 non-zero fades the actor's parts (a1 timer key, a2
// duration in seconds as float bits, a3 start alpha, sp+16 end alpha, sp+20
// the first render-mode selector and, when `second_selector`, sp+24 the
// second) and sets the start-busy word to 1; a0 = 0 only clears it. With
// `clear_part2` every step of the fade keeps display object 2 transparent.
void start_fade(uint8_t* rdram, MipsContext* ctx, uint32_t process_word, uint32_t busy_word, bool second_selector,
                bool clear_part2 = false);

}  // namespace game::scene_script::scene_actor_template
