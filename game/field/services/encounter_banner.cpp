// The encounter banners: when a field encounter starts, a row of 2D picture
// pieces flashes through two colours, holds, then brightens and fades out.
// The plain banner has two pieces; the advantage banner four, chosen by the
// side that has the advantage. Either is the field's shared process, and its
// end clears the shared-process word and lets its picture file go.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace encounter_banner {

// process_record: first display object; work area: frame counter and the
// advantage (1 or 2) of the advantage banner.
constexpr uint32_t kFirstObject = 0x24, kFrame = 0x90, kAdvantage = 0xAF;
// display_object: next object of the process, visible byte, slot record; the
// slot record's green and blue bytes.
constexpr uint32_t kNextObject = 0x10, kVisible = 0x22, kSlot = 0x30;
constexpr uint32_t kGreen = 0x09, kBlue = 0x0A, kBlueStep = 15;

constexpr uint32_t kFile = 274, kImage = 525, kKindSlot = 0x200;
constexpr uint32_t kFlags = 0x66, kRow = 150, kHeight = 32, kAlpha = 255;
constexpr uint32_t kShowFrames = 60, kFirstColourFrame = 1, kSecondColourFrame = 4;
constexpr uint32_t kFirstColour = 1, kSecondColour = 3, kSecondColourAdvantage2 = 27;
constexpr uint32_t kMaxPieces = 4;

struct Piece {
    uint32_t x, width, picture;
};
struct PieceSet {
    Piece pieces[kMaxPieces];
    uint32_t count;
};

constexpr PieceSet kEncounterPieces{{{120, 64, 0}, {184, 16, 1}}, 2};
constexpr PieceSet kAdvantagePieces[] = {
    {{{32, 64, 6}, {96, 64, 7}, {160, 64, 8}, {224, 64, 9}}, 4},
    {{{60, 64, 2}, {124, 64, 3}, {188, 64, 4}, {252, 8, 5}}, 4},
};
constexpr PieceSet kNoPieces{{}, 0};

// The advantage banner's pieces by its advantage byte; another value has none.
const PieceSet& advantage_pieces(const Guest& g, uint32_t process) {
    const uint32_t advantage = g.u8(process + kAdvantage);
    return advantage == 1 || advantage == 2 ? kAdvantagePieces[advantage - 1] : kNoPieces;
}

// The banner's pieces are the first `count` display objects of its process,
// in creation order. A piece that could not be created leaves the chain
// shorter, and the banner touches only the pieces that exist.
template <typename Fn>
void each_piece(const Guest& g, uint32_t process, uint32_t count, Fn fn) {
    uint32_t o = g.u32(process + kFirstObject);
    for (uint32_t i = 0; i < count && o != 0; i++, o = g.u32(o + kNextObject)) fn(o);
}

void colours(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t count, uint32_t colour) {
    each_piece(Guest(rdram, ctx), process, count,
               [&](uint32_t o) { call(rdram, ctx, sym::object_set_palette_colors, o, colour, colour); });
}

// The first state: waits for the picture file, then creates the pieces with
// their first colours and goes to the show state.
void start(uint8_t* rdram, MipsContext* ctx, const PieceSet& set, uint32_t show) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    if (call(rdram, ctx, sym::resource_load_gated, process, kFile, 0) == 0) return;
    call(rdram, ctx, sym::kind_slot_spawn, kKindSlot);
    GuestFrame count(ctx, 4);
    g.w8(count.addr(), 0);
    for (uint32_t i = 0; i < set.count; i++) {
        const Piece& p = set.pieces[i];
        GuestCall c(rdram, ctx);
        c.a(0, process).a(1, count.addr()).a(2, kFlags).a(3, p.x).stack(4, kRow).stack(5, p.width);
        c.stack(6, kHeight).stack(7, 0).stack(8, 0).stack(9, kAlpha).stack(10, kImage).stack(11, p.picture);
        c.call(sym::ui_sprite_create);
    }
    colours(rdram, ctx, process, set.count, 0);
    g.w8(process + kFrame, 0);
    call(rdram, ctx, sym::process_goto, process, show);
}

// The show state: the first colours on its second frame, the second on its
// fourth, and the fade after its 61st.
void show(uint8_t* rdram, MipsContext* ctx, uint32_t count, uint32_t second_colour, uint32_t fade) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t c = g.u8(process + kFrame), next = (c + 1) & 0xFF;
    g.w8(process + kFrame, next);
    if (c == kFirstColourFrame) {
        colours(rdram, ctx, process, count, kFirstColour);
    } else if (next == kSecondColourFrame) {
        colours(rdram, ctx, process, count, second_colour);
    }
    if (next > kShowFrames) call(rdram, ctx, sym::process_goto, process, fade);
}

// The fade state: every piece loses alpha and turns toward white; the banner
// ends once its first piece is hidden (at once when it has none).
void fade(uint8_t* rdram, MipsContext* ctx, uint32_t count) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t first = g.u32(process + kFirstObject);
    call(rdram, ctx, sym::field::field_objects_fade_alpha17, first);
    each_piece(g, process, count, [&](uint32_t o) {
        const uint32_t slot = g.u32(o + kSlot);
        const uint32_t blue = (g.u8(slot + kBlue) + kBlueStep) & 0xFF;
        g.w8(slot + kBlue, blue);
        g.w8(slot + kGreen, blue);
    });
    if (count != 0 && first != 0 && g.u8(first + kVisible) != 0) return;
    g.w32(sym::field::field_shared_process, 0);
    call(rdram, ctx, sym::process_destroy, process);
    call(rdram, ctx, sym::field::field_release_resource_deferred, kFile);
}

}  // namespace encounter_banner

void field_encounter_banner_start(uint8_t* rdram, MipsContext* ctx) {
    encounter_banner::start(rdram, ctx, encounter_banner::kEncounterPieces, sym::field::field_encounter_banner_show);
}

void field_encounter_banner_show(uint8_t* rdram, MipsContext* ctx) {
    encounter_banner::show(rdram, ctx, encounter_banner::kEncounterPieces.count, encounter_banner::kSecondColour,
                           sym::field::field_encounter_banner_fade);
}

void field_encounter_banner_fade(uint8_t* rdram, MipsContext* ctx) {
    encounter_banner::fade(rdram, ctx, encounter_banner::kEncounterPieces.count);
}

void field_advantage_banner_start(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    encounter_banner::start(rdram, ctx, encounter_banner::advantage_pieces(g, g.a0()),
                            sym::field::field_advantage_banner_show);
}

void field_advantage_banner_show(uint8_t* rdram, MipsContext* ctx) {
    using namespace encounter_banner;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t second = g.u8(process + kAdvantage) == 1 ? kSecondColour : kSecondColourAdvantage2;
    show(rdram, ctx, advantage_pieces(g, process).count, second, sym::field::field_advantage_banner_fade);
}

void field_advantage_banner_fade(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    encounter_banner::fade(rdram, ctx, encounter_banner::advantage_pieces(g, g.a0()).count);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_encounter_banner_start, 0x114),
    QV_FN(field_encounter_banner_show, 0xCC),
    QV_FN(field_encounter_banner_fade, 0x9C),
    QV_FN(field_advantage_banner_start, 0x320),
    QV_FN(field_advantage_banner_show, 0x12C),
    QV_FN(field_advantage_banner_fade, 0xDC))
// clang-format on

}  // namespace game::field
