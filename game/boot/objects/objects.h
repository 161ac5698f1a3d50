// The drawn display-object types of the boot segment: models (types 6 and 12)
// with their matrices and sprite quads, screen sprites (type 7) with their
// frame animation, rectangles (type 8), tile layers (type 11) and rectangle
// sprites (type 13). Record layouts, the engine words they use, and the small
// command builders the draw routines share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "boot/gfx/gfx.h"
#include "boot/process/display_object.h"
#include "game/kit.h"

namespace game::boot {

// game_state words the object routines read.
namespace objects_work {
inline constexpr uint32_t kReflectionLookatPtr = sym::game_state + 0x1158;  // word: two 16-byte look-at records
inline constexpr uint32_t kReflectionScrollPtr = sym::game_state + 0x115C;  // word: four s32 (tile 0 s, t; tile 1 s, t)
inline constexpr uint32_t kModelLights = sym::game_state + 0x1168;          // Lights2: ambient, light 1, light 2
inline constexpr uint32_t kModelLight1 = kModelLights + 0x08;
inline constexpr uint32_t kModelLight2 = kModelLights + 0x18;
}  // namespace objects_work

// rect_record: type 8, the first 18 bytes of the model_record (and of the type data).
namespace rect_record {
inline constexpr uint32_t x = 0x00; /* 0x00 */          // s16
inline constexpr uint32_t y = 0x02; /* 0x02 */          // s16
inline constexpr uint32_t fill = 0x04; /* 0x04 */       // u8 x 4 RGBA
inline constexpr uint32_t border = 0x08; /* 0x08 */     // u8 x 4 RGBA
inline constexpr uint32_t width = 0x0C; /* 0x0C */      // u16
inline constexpr uint32_t height = 0x0E; /* 0x0E */     // u16
inline constexpr uint32_t thickness = 0x10; /* 0x10 */  // u16
inline constexpr uint32_t size = 0x12;
}  // namespace rect_record

// model_object_data: the 62-byte type data of types 6 and 12.
namespace model_object_data {
inline constexpr uint32_t position = 0x00; /* 0x00 */        // f32 x 3
inline constexpr uint32_t rotation = 0x0C; /* 0x0C */        // s16 x 3
inline constexpr uint32_t flags = 0x14; /* 0x14 */           // u32
inline constexpr uint32_t resource3 = 0x18; /* 0x18 */       // u16
inline constexpr uint32_t geometry = 0x1C; /* 0x1C */        // u32
inline constexpr uint32_t resource13 = 0x20; /* 0x20 */      // u16
inline constexpr uint32_t anim_state = 0x24; /* 0x24 */      // 12 bytes
inline constexpr uint32_t scale = 0x30; /* 0x30 */           // f32 x 3
inline constexpr uint32_t track = 0x3C; /* 0x3C */           // u8
inline constexpr uint32_t track_mirrored = 0x3D; /* 0x3D */  // u8
inline constexpr uint32_t size = 0x3E;
}  // namespace model_object_data

// The model layout of a model_record (type 6) or slot_record (type 12); the
// first 0x50 bytes are common to both.
namespace model_object {
inline constexpr uint32_t resource3 = 0x00; /* 0x00 */       // u16: segment 3
inline constexpr uint32_t position = 0x04; /* 0x04 */        // f32 x 3
inline constexpr uint32_t rotation = 0x10; /* 0x10 */        // s16 x 3
inline constexpr uint32_t scale = 0x18; /* 0x18 */           // f32 x 3
inline constexpr uint32_t flags = 0x24; /* 0x24 */           // u32
inline constexpr uint32_t geometry = 0x28; /* 0x28 */        // u32: display list, or a sprite_list pointer
inline constexpr uint32_t resource13 = 0x2C; /* 0x2C */      // u16: segment 13
inline constexpr uint32_t material = 0x30; /* 0x30 */        // u32 material_display_list word
inline constexpr uint32_t geometry2 = 0x34; /* 0x34 */       // u32
inline constexpr uint32_t byte_3a = 0x3A; /* 0x3A */         // u8
inline constexpr uint32_t segment9 = 0x40; /* 0x40 */        // u32
inline constexpr uint32_t segment10 = 0x44; /* 0x44 */       // u32, model record only
inline constexpr uint32_t colour_a = 0x48; /* 0x48 */        // u8 x 4
inline constexpr uint32_t colour_b = 0x4C; /* 0x4C */        // u8 x 4
inline constexpr uint32_t blend_counter = 0x50; /* 0x50 */   // f32, model record only from here on
inline constexpr uint32_t word_54 = 0x54;                    /* 0x54 */
inline constexpr uint32_t resource4 = 0x58; /* 0x58 */       // u16: segment 4
inline constexpr uint32_t anim_state = 0x5C; /* 0x5C */      // 12 bytes
inline constexpr uint32_t track = 0x68; /* 0x68 */           // u8
inline constexpr uint32_t track_mirrored = 0x69; /* 0x69 */  // u8
inline constexpr uint32_t half_6c = 0x6C; /* 0x6C */         // u16
inline constexpr uint32_t word_70 = 0x70;                    /* 0x70 */
inline constexpr uint32_t half_74 = 0x74; /* 0x74 */         // u16
inline constexpr uint32_t world_position = 0x98; /* 0x98 */  // f32 x 3, then three more words to 0xAF
inline constexpr uint32_t common_size = 0x50;

// Flags word bits.
inline constexpr uint32_t kPrimColour = 0x00000100;
inline constexpr uint32_t kColourBField = 0x00004600;
inline constexpr uint32_t kEnvColour = 0x00000200;
inline constexpr uint32_t kFog = 0x00000400;
inline constexpr uint32_t kTile0FromB = 0x00004000;
inline constexpr uint32_t kReflection = 0x00000800;
inline constexpr uint32_t kLookatOnly = 0x00001000;
inline constexpr uint32_t kLights = 0x00002000;
inline constexpr uint32_t kTile1FromA = 0x00008000;
inline constexpr uint32_t kMirrorX = 0x40000000;
inline constexpr uint32_t kFlipY = 0x20000000;
inline constexpr uint32_t kSpriteQuads = 1u << 31;
static_assert(world_position + 24 <= model_record::size);
}  // namespace model_object

// sprite_record: the model_record of a type-7 sprite.
namespace sprite_record {
inline constexpr uint32_t x = 0x00; /* 0x00 */                // f32 screen x
inline constexpr uint32_t y = 0x04; /* 0x04 */                // f32 screen y
inline constexpr uint32_t scale_x = 0x08; /* 0x08 */          // f32
inline constexpr uint32_t scale_y = 0x0C; /* 0x0C */          // f32
inline constexpr uint32_t tint = 0x10; /* 0x10 */             // u8 x 4 RGBA
inline constexpr uint32_t palette = 0x14; /* 0x14 */          // u16: bit 15 = each piece's own palette
inline constexpr uint32_t mirror = 0x16; /* 0x16 */           // u16: bit 0 horizontal, bit 1 vertical
inline constexpr uint32_t timer = 0x18; /* 0x18 */            // u8
inline constexpr uint32_t frame = 0x19; /* 0x19 */            // u8
inline constexpr uint32_t passes = 0x1A; /* 0x1A */           // u8
inline constexpr uint32_t anim = 0x1C; /* 0x1C */             // u32 running animation
inline constexpr uint32_t anim_request = 0x20; /* 0x20 */     // u32 requested animation
inline constexpr uint32_t resource4 = 0x24; /* 0x24 */        // u16
inline constexpr uint32_t resource3 = 0x26; /* 0x26 */        // u16: also holds the sprite lists
inline constexpr uint32_t palette_address = 0x28; /* 0x28 */  // u32
inline constexpr uint32_t list = 0x2C; /* 0x2C */             // u32 file-relative sprite_list pointer
inline constexpr uint32_t size = 0x30;
}  // namespace sprite_record

// sprite_object_data: the 20-byte type data of type 7.
namespace sprite_object_data {
inline constexpr uint32_t x = 0x00; /* 0x00 */                // f32
inline constexpr uint32_t y = 0x04; /* 0x04 */                // f32
inline constexpr uint32_t resource4 = 0x08; /* 0x08 */        // u16
inline constexpr uint32_t resource3 = 0x0A; /* 0x0A */        // u16
inline constexpr uint32_t palette_address = 0x0C; /* 0x0C */  // u32
inline constexpr uint32_t list = 0x10; /* 0x10 */             // u32
inline constexpr uint32_t size = 0x14;
}  // namespace sprite_object_data

// sprite_list and its 12-byte sprite_piece entries.
namespace sprite_list {
inline constexpr uint32_t count = 0x00; /* 0x00 */  // u32 (sprite quads read its low half at +0x02)
inline constexpr uint32_t depth = 0x04; /* 0x04 */  // u8: 0 CI 4-bit, 1 CI 8-bit
inline constexpr uint32_t pieces = 0x0C;            /* 0x0C */
}  // namespace sprite_list
namespace sprite_piece {
inline constexpr uint32_t texture = 0x00; /* 0x00 */  // u32
inline constexpr uint32_t flags = 0x04; /* 0x04 */    // u8: bit 0 mirror s, bit 1 mirror t
inline constexpr uint32_t width = 0x05; /* 0x05 */    // u8
inline constexpr uint32_t height = 0x06; /* 0x06 */   // u8
inline constexpr uint32_t palette = 0x07; /* 0x07 */  // u8
inline constexpr uint32_t x = 0x08; /* 0x08 */        // s16
inline constexpr uint32_t y = 0x0A; /* 0x0A */        // s16
inline constexpr uint32_t size = 0x0C;
}  // namespace sprite_piece

// sprite_anim_frame: 8 bytes; byte +4 is the duration or a control code.
namespace sprite_anim_frame {
inline constexpr uint32_t value = 0x00; /* 0x00 */  // u32 sprite_list pointer, or the control argument
inline constexpr uint32_t code = 0x04; /* 0x04 */   // u8
inline constexpr uint32_t size = 0x08;
inline constexpr uint8_t kJump = 253, kLoop = 254, kEnd = 255;
}  // namespace sprite_anim_frame

// tile_layer_data: the 28-byte type data of type 11.
namespace tile_layer_data {
inline constexpr uint32_t scroll_x = 0x00; /* 0x00 */     // s16
inline constexpr uint32_t scroll_y = 0x02; /* 0x02 */     // s16
inline constexpr uint32_t dims = 0x04; /* 0x04 */         // u8 x 4: mw, mh, bw, bh
inline constexpr uint32_t mode = 0x08; /* 0x08 */         // u16
inline constexpr uint32_t resource = 0x0A; /* 0x0A */     // u16
inline constexpr uint32_t block_map = 0x0C; /* 0x0C */    // u32
inline constexpr uint32_t block_table = 0x10; /* 0x10 */  // u32
inline constexpr uint32_t images = 0x14; /* 0x14 */       // u32
inline constexpr uint32_t palette = 0x18; /* 0x18 */      // u32
inline constexpr uint32_t size = 0x1C;
}  // namespace tile_layer_data

// tile_layer_record: the model_record of a type-11 layer.
namespace tile_layer_record {
inline constexpr uint32_t scroll_x = 0x00; /* 0x00 */      // f32
inline constexpr uint32_t scroll_y = 0x04; /* 0x04 */      // f32
inline constexpr uint32_t word_08 = 0x08; /* 0x08 */       // f32
inline constexpr uint32_t word_0c = 0x0C; /* 0x0C */       // f32
inline constexpr uint32_t half_10 = 0x10; /* 0x10 */       // u16
inline constexpr uint32_t half_12 = 0x12; /* 0x12 */       // u16
inline constexpr uint32_t map_width = 0x14; /* 0x14 */     // u8 mw, in blocks
inline constexpr uint32_t map_height = 0x15; /* 0x15 */    // u8 mh
inline constexpr uint32_t block_width = 0x16; /* 0x16 */   // u8 bw, in tiles
inline constexpr uint32_t block_height = 0x17; /* 0x17 */  // u8 bh
inline constexpr uint32_t colour = 0x18; /* 0x18 */        // u8 x 4 RGBA
inline constexpr uint32_t mode = 0x1C; /* 0x1C */          // u16: 1 CI 4-bit, 2 CI 8-bit
inline constexpr uint32_t resource = 0x1E; /* 0x1E */      // u16
inline constexpr uint32_t block_map = 0x20; /* 0x20 */     // u32
inline constexpr uint32_t block_table = 0x24; /* 0x24 */   // u32
inline constexpr uint32_t images = 0x28; /* 0x28 */        // u32
inline constexpr uint32_t palette = 0x2C; /* 0x2C */       // u32
inline constexpr uint32_t size = 0x30;
}  // namespace tile_layer_record

// rect_sprite_record: the slot_record of a type-13 rectangle sprite (and its type data).
namespace rect_sprite_record {
inline constexpr uint32_t x = 0x00; /* 0x00 */             // s16
inline constexpr uint32_t y = 0x02; /* 0x02 */             // s16
inline constexpr uint32_t width = 0x04; /* 0x04 */         // s16
inline constexpr uint32_t height = 0x06; /* 0x06 */        // s16
inline constexpr uint32_t prim = 0x08; /* 0x08 */          // u8 x 4
inline constexpr uint32_t env = 0x0C; /* 0x0C */           // u8 x 4
inline constexpr uint32_t flags = 0x10; /* 0x10 */         // u16
inline constexpr uint32_t border_width = 0x12; /* 0x12 */  // u16
inline constexpr uint32_t border = 0x14; /* 0x14 */        // u8 x 4
inline constexpr uint32_t texture0_id = 0x18; /* 0x18 */   // u16
inline constexpr uint32_t texture0 = 0x1C; /* 0x1C */      // u32
inline constexpr uint32_t texture1_id = 0x20; /* 0x20 */   // u16
inline constexpr uint32_t texture1 = 0x24; /* 0x24 */      // u32
inline constexpr uint32_t tex_width = 0x28; /* 0x28 */     // u16
inline constexpr uint32_t tex_height = 0x2A; /* 0x2A */    // u16
inline constexpr uint32_t t_origin = 0x2C; /* 0x2C */      // u16
inline constexpr uint32_t s_origin = 0x2E; /* 0x2E */      // u16
inline constexpr uint32_t word_30 = 0x30;                  /* 0x30 */
inline constexpr uint32_t scale_x = 0x34; /* 0x34 */       // f32
inline constexpr uint32_t scale_y = 0x38; /* 0x38 */       // f32
inline constexpr uint32_t size = 0x3C;
static_assert(size <= slot_record::size);

// Flag bits.
inline constexpr uint16_t kBorder = 0x0001;
inline constexpr uint16_t kTranslucent = 0x0002;
inline constexpr uint16_t kTextured = 0x0004;
inline constexpr uint16_t kBorderTranslucent = 0x0008;
inline constexpr uint16_t kRepeat = 0x0010;
inline constexpr uint16_t kIA8 = 0x0020;
inline constexpr uint16_t kEnvBlend = 0x0040;
inline constexpr uint16_t kMirror = 0x0080;
inline constexpr uint16_t kKeepCoverage = 0x1000;
inline constexpr uint16_t kTwoTextures = 0x2000;
}  // namespace rect_sprite_record

// Record routines.
void rect_object_draw(uint8_t* rdram, MipsContext* ctx);
void mtxf_from_transform(uint8_t* rdram, MipsContext* ctx);
void object_local_transform(uint8_t* rdram, MipsContext* ctx);
void mtxf_mul_affine(uint8_t* rdram, MipsContext* ctx);
void object_parent_product(uint8_t* rdram, MipsContext* ctx);
void object_face_camera(uint8_t* rdram, MipsContext* ctx);
void object_face_camera_yaw(uint8_t* rdram, MipsContext* ctx);
void object_matrix_setup(uint8_t* rdram, MipsContext* ctx);
void model_object_init(uint8_t* rdram, MipsContext* ctx);
void model_object_init_slot(uint8_t* rdram, MipsContext* ctx);
void sprite_vertex_pools_alloc(uint8_t* rdram, MipsContext* ctx);
void vertex_set_white(uint8_t* rdram, MipsContext* ctx);
void sprite_quads_draw(uint8_t* rdram, MipsContext* ctx);
void model_object_draw(uint8_t* rdram, MipsContext* ctx);
void sprite_object_init(uint8_t* rdram, MipsContext* ctx);
void sprite_object_draw(uint8_t* rdram, MipsContext* ctx);
void sprite_piece_draw(uint8_t* rdram, MipsContext* ctx);
void sprite_anim_step(uint8_t* rdram, MipsContext* ctx);
void rect_sprite_init(uint8_t* rdram, MipsContext* ctx);
void rect_sprite_draw(uint8_t* rdram, MipsContext* ctx);
void tile_layer_init(uint8_t* rdram, MipsContext* ctx);
void tile_layer_draw(uint8_t* rdram, MipsContext* ctx);

// Command builders shared by the draw routines of this area.
namespace objects_dl {

// KSEG0 address to the physical address the signal processor takes.
inline uint32_t phys(uint32_t a) { return a - 0x80000000u; }

inline uint32_t rgba(const Guest& g, uint32_t a) {
    return (uint32_t{g.u8(a)} << 24) | (uint32_t{g.u8(a + 1)} << 16) | (uint32_t{g.u8(a + 2)} << 8) | g.u8(a + 3);
}

// The record of a model-layout object: its model_record, else its slot_record.
inline uint32_t object_record(const Guest& g, uint32_t object) {
    const uint32_t model = g.u32(object + display_object::model);
    return model != 0 ? model : g.u32(object + display_object::slot);
}

// Calls a guest routine with the display-list cursor written back first and
// re-read afterwards, so that a callee (or a hook on it) may append too.
template <typename... Args>
uint32_t call_around(gfx::DlWriter& dl, const Guest& g, uint32_t vram, Args... args) {
    dl.flush();
    const uint32_t r = call(g.rdram(), g.ctx(), vram, args...);
    dl.reload();
    return r;
}

inline void segment(gfx::DlWriter& dl, uint32_t number, uint32_t base) { dl.cmd(0xDB060000 | (number * 4), base); }
inline void display_list(gfx::DlWriter& dl, uint32_t list) { dl.cmd(0xDE000000, list); }
inline void prim_colour(gfx::DlWriter& dl, uint32_t rgba) { dl.cmd(0xFA000000, rgba); }
inline void render_mode(gfx::DlWriter& dl, uint32_t mode) { dl.cmd(0xE200001C, mode); }
inline void combine_primitive(gfx::DlWriter& dl) { dl.cmd(0xFCFFFFFF, 0xFFFDF6FB); }

// gDPLoadTLUT_pal256 of the palette at `address` (TMEM word 256, tile 7).
inline void load_tlut_256(gfx::DlWriter& dl, uint32_t address) {
    dl.cmd(0xFD100000, address);
    dl.tile_sync();
    dl.cmd(0xF5000100, 0x07000000);
    dl.load_sync();
    dl.cmd(0xF0000000, 0x073FC000);
    dl.pipe_sync();
}

// gSPSegment of the physical address of a loaded resource.
inline void resource_segment(gfx::DlWriter& dl, const Guest& g, uint32_t number, uint32_t id) {
    segment(dl, number, phys(call_around(dl, g, sym::resource_address, id)));
}

// The set-up list of a screen-space object: the opaque one when the colour at
// `colour` has alpha 255, else the translucent one followed by that colour as
// the primitive colour; then the object's 256-colour palette.
inline void screen_setup(gfx::DlWriter& dl, const Guest& g, uint32_t colour, uint32_t opaque_dl,
                         uint32_t translucent_dl, uint32_t palette) {
    if (g.u8(colour + 3) == 255) {
        display_list(dl, opaque_dl);
    } else {
        display_list(dl, translucent_dl);
        prim_colour(dl, rgba(g, colour));
    }
    load_tlut_256(dl, palette);
}

// A colour-indexed texture loaded by block into TMEM word 0 through tile 7,
// then described by render tile 0 (the load-block pattern of the SDK).
struct CiBlockLoad {
    uint32_t address;
    uint32_t load_tile_w1;  // tile 7 with its clamp, mirror and mask bits
    uint32_t texels_minus_1;
    uint32_t dxt;
    uint32_t render_tile_w0;
    uint32_t render_tile_w1;
    uint32_t tile_size_w1;
};
inline void load_ci_block(gfx::DlWriter& dl, const CiBlockLoad& l) {
    dl.cmd(0xFD500000, l.address);
    dl.cmd(0xF5500000, l.load_tile_w1);
    dl.load_sync();
    dl.cmd(0xF3000000, 0x07000000 | ((l.texels_minus_1 & 0xFFF) << 12) | (l.dxt & 0xFFF));
    dl.pipe_sync();
    dl.cmd(l.render_tile_w0, l.render_tile_w1);
    dl.cmd(0xF2000000, l.tile_size_w1);
}

// The load-block values of a w x h colour-indexed texture, 4-bit or 8-bit:
// texel count − 1 in 16-bit load units (capped at 2047, unsigned), the dxt of
// one line, and the line length in 64-bit TMEM words.
struct CiBlockShape {
    uint32_t texels_minus_1, dxt, line;
};
inline CiBlockShape ci_block_shape(uint32_t w, uint32_t h, bool four_bit) {
    uint32_t l = four_bit ? ((w * h + 3) >> 2) - 1 : ((w * h + 1) >> 1) - 1;
    if (l >= 2047) l = 2047;
    uint32_t words = four_bit ? w >> 4 : w >> 3;
    if (words == 0) words = 1;
    const uint32_t line = (four_bit ? ((w >> 1) + 7) >> 3 : (w + 7) >> 3) & 0x1FF;
    return {l, (2047 + words) / words, line};
}
inline uint32_t tile_size_word(uint32_t w, uint32_t h) {
    return ((((w - 1) << 2) & 0xFFF) << 12) | (((h - 1) << 2) & 0xFFF);
}

// Shared with the other texture-rectangle draws of the frame.
using gfx::clip_correction;
using gfx::fill_rectangle;
using gfx::texture_rectangle;

}  // namespace objects_dl

}  // namespace game::boot
