// The field's full-screen banner: the controllers' rumble stops and a sound
// plays; after a pause a white layer fades in over the screen, sixteen image
// tiles (two layers of eight in one row) appear on a black background, the
// first layer fades to black, drops and slides right, and the white layer
// fades out while the tiles glow. The last state hands the process to the
// banner's ending. The banner's rectangles and tiles are made with the two
// creation routines here, which rewrite the overlay's banner descriptor.
#include "game/kit.h"
#include "sym/boot.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace banner_screen {

// process_record: first display object; work area: built flag, resource
// load result, index of the first rectangle in the object list, frame timer.
constexpr uint32_t kFirstObject = 0x24, kBuilt = 0x90, kLoaded = 0xAA, kFirstIndex = 0xAB, kTimer = 0xB0;
constexpr uint32_t kTimerLow = 0xB1;
// display_object: next object of the process, slot record.
constexpr uint32_t kNextObject = 0x10, kSlot = 0x30;
// Slot and type-data record fields.
constexpr uint32_t kX = 0x00, kY = 0x02, kWidth = 0x04, kHeight = 0x06, kColour = 0x08, kSecondColour = 0x0C;
constexpr uint32_t kRed = 0x08, kGreen = 0x09, kBlue = 0x0A, kAlpha = 0x0B;
constexpr uint32_t kSecondRed = 0x0C, kSecondGreen = 0x0D, kSecondBlue = 0x0E;
// display_object_descriptor: the type-data pointer.
constexpr uint32_t kTypeData = 0x0C;

// player_attributes: the banner tally and the two bytes that gate it;
// game_state: the game mode and the frame counter the slide reads.
constexpr uint32_t kTally = 0x164, kTallyGateA = 0x152, kTallyGateB = 0x153;
constexpr uint32_t kGameMode = 0x2C, kFrameCounter = 0x30;
constexpr uint32_t kTallyMax = 0xFFFF, kOptionNoTally = 2, kModeNoTally = 10;

constexpr uint32_t kSoundStart = 15, kSoundFlash = 130;
constexpr uint32_t kReleaseFirst = 295, kReleaseSecond = 293, kLoad = 296, kKindObject = 128;
constexpr uint32_t kScreenWidth = 320, kScreenHeight = 256, kOpaque = 255;
constexpr uint32_t kRumblePorts = 4, kWaitFrames = 30, kTileDelay = 32;
constexpr uint32_t kFlashReleaseFrame = 52, kFlashSoundFrame = 50, kFlashAngleStep = 16;
constexpr float kFlashScale = 255.0f;
constexpr uint32_t kTileCount = 8, kTileRowX = 32, kTileStep = 32, kTileRowY = 90, kSecondLayerImage = 8;
constexpr uint32_t kFadeStart = 240, kFadeStep = 4, kDropFrames = 6, kSlideFrames = 8, kSlideEvery = 3;
constexpr int32_t kGlowStart = 248;
constexpr uint32_t kGlowScale = 4, kGlowBase = 255;

// Object list slots after the first rectangle: the white layer, then the
// first layer's tiles (images 8..15) and the second layer's (images 0..7).
constexpr uint32_t kWhiteLayer = 1, kFirstLayer = 2, kSecondLayer = 10;

// Rectangle record: kind 11, its parameter and second colour; tile record:
// kind 102, its size, image set fields and the three size pairs.
constexpr uint32_t kRectRecordSize = 24, kRectKind = 11;
constexpr uint32_t kKind = 0x10, kParameter = 0x12, kRectSecondColour = 0x14;
constexpr uint32_t kTileRecordSize = 52, kTileKind = 102, kTileWidth = 32, kTileHeight = 64;
constexpr uint32_t kImageHeader = 0x18, kImageEntry = 0x1C, kImageEntries = 4;
constexpr uint32_t kSizePairs[] = {0x28, 0x2C, 0x30};

// The number of display objects the process owns.
uint32_t object_count(const Guest& g, uint32_t process) {
    uint32_t n = 0;
    for (uint32_t o = g.u32(process + kFirstObject); o != 0; o = g.u32(o + kNextObject)) n++;
    return n;
}

// The slot record of the banner object `k` after the first rectangle, or 0
// when the list does not reach it: an object that could not be created is
// skipped instead of read from a stale list entry.
uint32_t slot(const Guest& g, uint32_t process, uint32_t list, uint32_t k) {
    const uint32_t index = g.u8(process + kFirstIndex) + k;
    if (index >= object_count(g, process)) return 0;
    return g.u32(g.u32(list + 4 * index) + kSlot);
}

// Runs `fn` on the slot record of each existing object first .. first+count-1.
template <typename Fn>
void each_slot(const Guest& g, uint32_t process, uint32_t list, uint32_t first, uint32_t count, Fn fn) {
    for (uint32_t k = first; k < first + count; k++) {
        const uint32_t s = slot(g, process, list, k);
        if (s != 0) fn(s);
    }
}

void go(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t state) {
    call(rdram, ctx, sym::process_goto, process, state);
}

// One step of the first layer's drop or slide: while the timer is below
// `frames` it counts and, when `moves`, moves each tile by 1 along `field`;
// then the timer takes `next_timer` and the process goes to `next`.
struct LayerMove {
    uint32_t field, frames;
    int32_t next_timer;
    uint32_t next;
    bool moves;
};

void move_first_layer(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t list, const LayerMove& m) {
    const Guest g(rdram, ctx);
    const int32_t c = g.s16(process + kTimer);
    if (c < static_cast<int32_t>(m.frames)) {
        g.w16(process + kTimer, c + 1);
        if (!m.moves) return;
        each_slot(g, process, list, kFirstLayer, kTileCount,
                  [&](uint32_t s) { g.w16(s + m.field, g.u16(s + m.field) + 1); });
        return;
    }
    g.w16(process + kTimer, m.next_timer);
    go(rdram, ctx, process, m.next);
}

// Creates an object from the banner descriptor with the record at `record`.
uint32_t create(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t record, uint32_t count) {
    Guest(rdram, ctx).w32(sym::field::field_banner_descriptor + kTypeData, record);
    return call(rdram, ctx, sym::object_create_counted, process, sym::field::field_banner_descriptor, count);
}

struct Rect {
    uint32_t width, height, r, g, b, a;
};

void rect(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t count, const Rect& r) {
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, count).a(2, 0).a(3, 0).stack(4, r.width).stack(5, r.height);
    c.stack(6, r.r).stack(7, r.g).stack(8, r.b).stack(9, r.a).stack(10, 0);
    c.stack(11, 0).stack(12, 0).stack(13, 0).stack(14, 0);
    c.call(sym::field::field_rect_create);
}

// The tally counts banners shown, except in the cases the game leaves out.
void count_tally(uint8_t* rdram, MipsContext* ctx) {
    const Guest g(rdram, ctx);
    const uint32_t tally = g.u16(sym::player_attributes + kTally);
    if (tally >= kTallyMax) return;
    if (call(rdram, ctx, sym::input_source_get) == kOptionNoTally) return;
    if (g.u16(sym::game_state + kGameMode) == kModeNoTally) return;
    if (g.u8(sym::player_attributes + kTallyGateA) != 0 && g.u8(sym::player_attributes + kTallyGateB) == 0) return;
    g.w16(sym::player_attributes + kTally, tally + 1);
}

}  // namespace banner_screen

void field_tile_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), x = g.a1(), y = g.a2(), r = g.a3() & 0xFF;
    const uint32_t green = g.arg(4) & 0xFF, blue = g.arg(5) & 0xFF, image = g.arg(6) & 0xFF, count = g.arg(7);
    GuestFrame frame(ctx, kTileRecordSize);
    const uint32_t rec = frame.addr();
    g.w16(rec + kX, x);
    g.w16(rec + kY, y);
    g.w16(rec + kWidth, kTileWidth);
    g.w16(rec + kHeight, kTileHeight);
    g.w8(rec + kColour + 0, r);
    g.w8(rec + kColour + 1, green);
    g.w8(rec + kColour + 2, blue);
    g.w8(rec + kColour + 3, kOpaque);
    for (uint32_t i = 0; i < 4; i++) g.w8(rec + kSecondColour + i, kOpaque);
    g.w16(rec + kKind, kTileKind);
    g.w16(rec + kParameter, 0);
    const uint32_t set = g.u32(sym::banner_tile_image_set);
    g.w16(rec + kImageHeader, g.u16(set));
    g.w32(rec + kImageEntry, g.u32(g.u32(set + kImageEntries) + 4 * image));
    g.w16(rec + kSizePairs[0], kTileWidth);
    g.w16(rec + kSizePairs[0] + 2, kTileHeight);
    g.w16(rec + kSizePairs[1], 0);
    g.w16(rec + kSizePairs[1] + 2, 0);
    g.w16(rec + kSizePairs[2], kTileWidth);
    g.w16(rec + kSizePairs[2] + 2, kTileHeight);
    g.ret(create(rdram, ctx, process, rec, count));
}

void field_rect_create(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), count = g.a1(), x = g.a2(), y = g.a3();
    uint32_t args[11];
    for (uint32_t i = 0; i < 11; i++) args[i] = g.arg(4 + i);
    GuestFrame frame(ctx, kRectRecordSize);
    const uint32_t rec = frame.addr();
    g.w16(rec + kX, x);
    g.w16(rec + kY, y);
    g.w16(rec + kWidth, args[0]);
    g.w16(rec + kHeight, args[1]);
    for (uint32_t i = 0; i < 4; i++) g.w8(rec + kColour + i, args[2 + i]);
    g.w16(rec + kKind, kRectKind);
    g.w16(rec + kParameter, args[6]);
    for (uint32_t i = 0; i < 4; i++) g.w8(rec + kRectSecondColour + i, args[7 + i]);
    g.ret(create(rdram, ctx, process, rec, count));
}

void field_banner_start(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w16(process + kTimer, 0);
    for (uint32_t port = 0; port < kRumblePorts; port++) call(rdram, ctx, sym::rumble_request_stop, port);
    call(rdram, ctx, sym::sound_play, kSoundStart);
    go(rdram, ctx, process, sym::field::field_banner_wait);
}

void field_banner_wait(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const int32_t t = g.s16(process + kTimer);
    g.w16(process + kTimer, t + 1);
    if (t > static_cast<int32_t>(kWaitFrames)) go(rdram, ctx, process, sym::field::field_banner_build);
}

void field_banner_build(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    count_tally(rdram, ctx);
    call(rdram, ctx, sym::kind_slot_spawn, kKindObject);
    g.w8(process + kBuilt, 0xFF);
    GuestFrame count(ctx, 4);
    g.w8(count.addr(), 0);
    rect(rdram, ctx, process, count.addr(), {1, 1, 0, 0, 0, kOpaque});
    rect(rdram, ctx, process, count.addr(), {kScreenWidth, kScreenHeight, kOpaque, kOpaque, kOpaque, 0});
    call(rdram, ctx, sym::process_list_objects, process);
    g.w16(process + kTimer, 0);
    go(rdram, ctx, process, sym::field::field_banner_flash);
}

void field_banner_flash(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t d = g.s16(process + kTimer);
    if (d == static_cast<int32_t>(kFlashReleaseFrame)) {
        call(rdram, ctx, sym::resource_release, kReleaseFirst);
        call(rdram, ctx, sym::resource_release, kReleaseSecond);
    }
    if (d > static_cast<int32_t>(kFlashReleaseFrame) && g.u8(process + kLoaded) == 0) {
        g.w8(process + kLoaded, call(rdram, ctx, sym::resource_load_gated, process, kLoad, 0) & 0xFF);
    }
    if (d == static_cast<int32_t>(kFlashSoundFrame)) call(rdram, ctx, sym::sound_play, kSoundFlash);
    // Without a white layer there is nothing to fade in: the flash ends.
    const uint32_t white = slot(g, process, list, kWhiteLayer);
    if (white == 0 || g.u8(white + kAlpha) == kOpaque) {
        g.w16(process + kTimer, 0);
        go(rdram, ctx, process, sym::field::field_banner_show_tiles);
        return;
    }
    g.w16(process + kTimer, d + 1);
    GuestCall c(rdram, ctx);
    c.a(0, static_cast<uint32_t>(d) * kFlashAngleStep).call(sym::angle_sin);
    const float alpha = kFlashScale * c.f0();
    g.w8(white + kAlpha, static_cast<uint32_t>(static_cast<int32_t>(alpha)) & 0xFF);
}

void field_banner_show_tiles(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const int32_t d = g.s16(process + kTimer);
    g.w16(process + kTimer, d + 1);
    if (d != static_cast<int32_t>(kTileDelay) + 1) return;
    GuestFrame count(ctx, 4);
    g.w8(count.addr(), 0);
    for (uint32_t layer = 0; layer < 2; layer++) {
        for (uint32_t i = 0; i < kTileCount; i++) {
            const uint32_t image = (layer == 0 ? kSecondLayerImage : 0) + i;
            GuestCall c(rdram, ctx);
            c.a(0, process).a(1, kTileRowX + kTileStep * i).a(2, kTileRowY).a(3, kOpaque);
            c.stack(4, kOpaque).stack(5, kOpaque).stack(6, image).stack(7, count.addr());
            c.call(sym::field::field_tile_create);
        }
    }
    call(rdram, ctx, sym::process_list_objects, process);
    const uint32_t background = slot(g, process, list, 0);
    if (background != 0) {
        g.w16(background + kWidth, kScreenWidth);
        g.w16(background + kHeight, kScreenHeight);
    }
    g.w16(process + kTimer, kFadeStart);
    go(rdram, ctx, process, sym::field::field_banner_fade_tiles);
}

void field_banner_fade_tiles(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t v = g.u8(process + kTimerLow);
    each_slot(g, process, list, kFirstLayer, kTileCount, [&](uint32_t s) {
        for (uint32_t f : {kBlue, kGreen, kRed, kSecondBlue, kSecondGreen, kSecondRed}) g.w8(s + f, v);
    });
    const uint32_t t = g.u16(process + kTimer);
    if (t != 0) {
        g.w16(process + kTimer, t - kFadeStep);
    } else {
        go(rdram, ctx, process, sym::field::field_banner_drop_tiles);
    }
}

void field_banner_drop_tiles(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    const Guest g(rdram, ctx);
    move_first_layer(rdram, ctx, g.a0(), g.a1(), {kY, kDropFrames, 0, sym::field::field_banner_slide_tiles, true});
}

void field_banner_slide_tiles(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    const Guest g(rdram, ctx);
    const bool moves = g.u16(sym::game_state + kFrameCounter) % kSlideEvery == 0;
    move_first_layer(rdram, ctx, g.a0(), g.a1(), {kX, kSlideFrames, kGlowStart, sym::field::field_banner_glow, moves});
}

void field_banner_glow(uint8_t* rdram, MipsContext* ctx) {
    using namespace banner_screen;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    // Without a white layer there is nothing to fade out: the glow ends.
    const uint32_t white = slot(g, process, list, kWhiteLayer);
    if (white == 0 || g.u8(white + kAlpha) == 0) {
        g.w16(process + kTimer, 0);
        go(rdram, ctx, process, sym::field::field_banner_arm_repeat);
        return;
    }
    const int32_t t = g.s16(process + kTimer);
    const uint32_t glow = static_cast<uint32_t>(t) * kGlowScale & 0xFF;
    g.w8(white + kAlpha, glow);
    each_slot(g, process, list, kFirstLayer, kTileCount,
              [&](uint32_t s) { g.w8(s + kRed, static_cast<uint32_t>((static_cast<int32_t>(kGlowBase) - t) * 2)); });
    each_slot(g, process, list, kSecondLayer, kTileCount, [&](uint32_t s) {
        for (uint32_t f : {kSecondBlue, kSecondGreen, kSecondRed}) g.w8(s + f, glow);
    });
    g.w16(process + kTimer, t - 1);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(field_tile_create, 0xF8),
    QV_FN(field_rect_create, 0xB0),
    QV_FN(field_banner_start, 0x64),
    QV_FN(field_banner_wait, 0x40),
    QV_FN(field_banner_build, 0x180),
    QV_FN(field_banner_flash, 0x1AC),
    QV_FN(field_banner_show_tiles, 0x3A0),
    QV_FN(field_banner_fade_tiles, 0x110),
    QV_FN(field_banner_drop_tiles, 0x90),
    QV_FN(field_banner_slide_tiles, 0xB0),
    QV_FN(field_banner_glow, 0x1BC))
// clang-format on

}  // namespace game::field
