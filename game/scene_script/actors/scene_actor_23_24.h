// Scene actor modules 23 and 24: the template core, a fade of the
// character's parts and a member giving all parts one alpha. Module 23 also
// carries the assemble sequence, which takes its character over through the
// freeze word.
#pragma once

#include <cstdint>

#include "game/kit.h"

namespace game::scene_script {

void scene_actor23_init(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_wait_handler(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_main_handler(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_is_busy(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_result(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_position(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_set_option_a(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_set_option_b(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_start(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_is_idle(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_tag_is(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_set_alpha(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_fade_step(uint8_t* rdram, MipsContext* ctx);

void scene_actor23_assemble_setup(uint8_t* rdram, MipsContext* ctx);
void func_801D7798_11E1DB8(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_matrix_decompose(uint8_t* rdram, MipsContext* ctx);
void scene_actor23_matrix_angles(uint8_t* rdram, MipsContext* ctx);

void scene_actor24_init(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_wait_handler(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_main_handler(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_is_busy(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_result(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_position(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_start(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_is_idle(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_tag_is(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_set_alpha(uint8_t* rdram, MipsContext* ctx);
void scene_actor24_fade_step(uint8_t* rdram, MipsContext* ctx);

}  // namespace game::scene_script
