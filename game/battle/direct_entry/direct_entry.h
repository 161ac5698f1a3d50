// The direct command entry of the battle command process: the record of its
// screen (sym::battle::battle_direct_command_screen), shared by the option
// wheel and the technique list, and the places, images, levels and key
// numbers both screens use. The process's own work area is the command
// menu's (battle/command_menu/command_menu.h).
#pragma once

#include <cstdint>

#include "boot/process/display_object.h"
#include "boot/process/process.h"
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/boot.h"
#include "sym/main.h"

namespace game::battle::direct_entry {

// battle_direct_command_screen: 0x6C bytes.
namespace screen {
inline constexpr uint32_t panel = 0x00; /* 0x00 */       // word: panel display object, 0 without a panel
inline constexpr uint32_t page_mark = 0x04; /* 0x04 */   // word: first of the two page marks
inline constexpr uint32_t arrows = 0x08; /* 0x08 */      // word: first arrow sprite (wheel or list)
inline constexpr uint32_t list = 0x0C; /* 0x0C */        // word: the technique list shown
inline constexpr uint32_t panel_x = 0x10; /* 0x10 */     // s16
inline constexpr uint32_t panel_y = 0x12; /* 0x12 */     // s16
inline constexpr uint32_t centre_x = 0x14; /* 0x14 */    // s16: wheel centre
inline constexpr uint32_t centre_y = 0x16; /* 0x16 */    // s16
inline constexpr uint32_t colour = 0x18; /* 0x18 */      // u8: panel palette colour, first
inline constexpr uint32_t colour2 = 0x19; /* 0x19 */     // u8: second
inline constexpr uint32_t frame = 0x1A; /* 0x1A */       // u8: panel sprite frame
inline constexpr uint32_t choices = 0x1B; /* 0x1B */     // u8 x 5: option - 1 chosen on levels 0..4
inline constexpr uint32_t level = 0x20; /* 0x20 */       // u8: wheel level, or the list's page
inline constexpr uint32_t next_level = 0x21; /* 0x21 */  // u8: level the transition leads to
inline constexpr uint32_t last_page = 0x22; /* 0x22 */   // u8
inline constexpr uint32_t entries = 0x23; /* 0x23 */     // u8: entries of the list
inline constexpr uint32_t texts = 0x24; /* 0x24 */       // word x 5: option texts 1..5, or the page's row labels
inline constexpr uint32_t enabled = 0x38; /* 0x38 */     // u8 x 25: enabled flag of each list entry
inline constexpr uint32_t codes = 0x51; /* 0x51 */       // u8 x 25: key code of each list entry
inline constexpr uint32_t first_key = 0x6A; /* 0x6A */   // u8: 255 for none
inline constexpr uint32_t second_key = 0x6B; /* 0x6B */  // u8: 255 for none
inline constexpr uint32_t size = 0x6C;
}  // namespace screen
inline constexpr uint32_t kScreen = sym::battle::battle_direct_command_screen;
inline constexpr uint32_t kListSlots = 25;  // room for flags and codes
inline constexpr uint32_t kNoKey = 255;

// Wheel levels: 0 the top, 1..3 the technique path, 4 the sequences, 5 the
// execution (never shown).
inline constexpr uint32_t kLevelTop = 0, kLevelLimb = 1, kLevelTechnique = 3, kLevelSequence = 4, kLevelExecute = 5;
inline constexpr uint32_t kOptions = 4;  // options shown per level (option 5 hides under C-left with Z)

// Rows per list page.
inline constexpr uint32_t kPageRows = 4;

// Images of the two screens: panel, page marks, arrows and the refused mark.
inline constexpr uint32_t kImagePanel = 524, kImageMark = 521, kImageArrow = 523;

// Key numbers of the C buttons; first keys pressed with Z or R count 4 more.
inline constexpr uint32_t kKeyUp = 0, kKeyRight = 1, kKeyDown = 2, kKeyLeft = 3, kKeyModified = 4;
inline constexpr uint32_t kButtonZ = 0x2000, kButtonR = 0x0010;
inline constexpr uint32_t kPadHeld = 0x02;  // u16 of a pad_record: buttons held

// Sounds: a page change and a taken option or entry.
inline constexpr uint32_t kSoundPage = 0x300, kSoundTaken = 0x104;

// The alpha byte of a 2D object's slot record, and the fade step of the
// cancelling screens and the refused mark.
inline constexpr uint32_t kSlotAlpha = 0x0B;
inline constexpr int32_t kFadeStep = 25;

// Phase channel of the panel's pulse.
inline constexpr uint32_t kPulseChannel = 4;
// A palette index that leaves its colour as it is.
inline constexpr uint32_t kKeepColour = 34;

// Text alpha of the wheel's options at full brightness.
inline constexpr uint32_t kTextsFull = 255;

// The wheel's top level shown again: its arrows, its texts at full
// brightness, and the wheel's frame installed as the process's handler.
inline void wheel_top_show(uint8_t* rdram, MipsContext* ctx, uint32_t process) {
    Guest(rdram, ctx).w8(kScreen + screen::level, kLevelTop);
    call(rdram, ctx, sym::battle::battle_direct_wheel_arrows_create, process);
    call(rdram, ctx, sym::battle::battle_direct_wheel_load_texts, kLevelTop);
    call(rdram, ctx, sym::battle::battle_direct_wheel_draw_texts, process, kTextsFull);
    call(rdram, ctx, sym::process_goto, process, sym::battle::battle_direct_wheel_frame);
}

// The last display object of a process's chain, or 0.
inline uint32_t last_object(const Guest& g, uint32_t process) {
    uint32_t last = 0;
    for (uint32_t o = g.u32(process + ::game::boot::process_record::first_object); o != 0;
         o = g.u32(o + ::game::boot::display_object::process_next)) {
        last = o;
    }
    return last;
}

// The alpha byte of a 2D object, through its slot record.
inline uint32_t object_alpha_at(const Guest& g, uint32_t object) {
    return g.u32(object + ::game::boot::display_object::slot) + kSlotAlpha;
}

// A sprite of the window routines (ui_sprite_create with a local zero byte
// and full alpha); result the new object, or 0 when none was made.
struct Sprite {
    uint32_t flags;
    int32_t x, y;
    uint32_t width, height;
    uint32_t image, frame;
};
inline uint32_t create_sprite(uint8_t* rdram, MipsContext* ctx, uint32_t process, const Sprite& s) {
    Guest g(rdram, ctx);
    const uint32_t before = last_object(g, process);
    {
        GuestFrame local(ctx, 8);
        g.w8(local.addr(), 0);
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, local.addr()).a(2, s.flags).a(3, static_cast<uint32_t>(s.x));
        c.stack(4, static_cast<uint32_t>(s.y)).stack(5, s.width).stack(6, s.height).stack(7, 0).stack(8, 0);
        c.stack(9, 255).stack(10, s.image).stack(11, s.frame);
        c.call(sym::ui_sprite_create);
    }
    const uint32_t after = last_object(g, process);
    return after != before ? after : 0;
}

}  // namespace game::battle::direct_entry
