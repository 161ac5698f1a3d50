// The message window's image piece: one 2D screen image of a process, a
// rectangle filled from an image of a model table and drawn in white with the
// given alpha. A message window is three such pieces side by side. The image
// size is the piece's own size except for a short list of images whose size
// is fixed.
#include "game/kit.h"
#include "game/registration.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::field {

namespace message_window {

// The 2D parameter block that the object copies at creation.
constexpr uint32_t kMwX = 0x00, kMwY = 0x02, kMwWidth = 0x04, kMwHeight = 0x06, kMwColour = 0x08;
constexpr uint32_t kMwAlpha = 0x0B, kMwFlags = 0x10, kMwBorder = 0x12, kMwResource = 0x18, kMwImage = 0x1C;
constexpr uint32_t kMwImageWidth = 0x28, kMwImageHeight = 0x2A, kMwSecond = 0x2C, kMwFirst = 0x2E;
constexpr uint32_t kMwWidthAgain = 0x30, kMwHeightAgain = 0x32, kMwBlockSize = 0x3C;
constexpr uint32_t kMwTextured = 0x04, kMwWhite = 0xFF;
// The 2D descriptor's type-data word.
constexpr uint32_t kMwDescriptorTypeData = 0x0C;
// A model table record: header (first u16 the resource id) and entry words.
constexpr uint32_t kMwRecordHeader = 0x00, kMwRecordEntries = 0x04;

// Images whose size is fixed, whatever the piece's size.
constexpr uint32_t kMwAnyEntry = 0xFFFF;
struct FixedImage {
    uint32_t table, entry, width, height;
};
constexpr FixedImage kMwFixed[] = {
    {0x209, 0, 32, 32}, {0x209, 2, 32, 32}, {0x209, 3, 88, 8},
    {0x21C, 0, 32, 32}, {0x21C, 6, 56, 7},  {0xCB, kMwAnyEntry, 16, 32},
};

inline uint32_t lo16(uint32_t v) { return v & 0xFFFF; }

}  // namespace message_window

// (process, counter byte, flags, x; stack: y, width, height, two further
// values, alpha, model table, entry) -> 0 when the piece was made and counted,
// 1 when not. The process's object list is refreshed either way.
void open_message_window(uint8_t* rdram, MipsContext* ctx) {
    namespace mw = message_window;
    const Guest g(rdram, ctx);
    const uint32_t process = g.a0(), counter = g.a1(), flags = mw::lo16(g.a2()), x = g.a3();
    const uint32_t y = g.arg(4), width = g.arg(5), height = g.arg(6), first = g.arg(7), second = g.arg(8);
    const uint32_t alpha = g.arg(9) & 0xFF, table = mw::lo16(g.arg(10)), entry = mw::lo16(g.arg(11));

    GuestFrame frame(ctx, mw::kMwBlockSize);
    const uint32_t b = frame.addr();
    for (uint32_t i = 0; i < mw::kMwBlockSize; i += 4) g.w32(b + i, 0);
    g.w16(b + mw::kMwX, x);
    g.w16(b + mw::kMwY, y);
    g.w16(b + mw::kMwWidth, width);
    g.w16(b + mw::kMwHeight, height);
    for (uint32_t c = 0; c < 3; c++) g.w8(b + mw::kMwColour + c, mw::kMwWhite);
    g.w8(b + mw::kMwAlpha, alpha);
    g.w16(b + mw::kMwFlags, flags | mw::kMwTextured);
    g.w16(b + mw::kMwBorder, 0);
    const uint32_t record = g.u32(sym::model_table + 4 * (table - 1));
    g.w16(b + mw::kMwResource, g.u16(g.u32(record + mw::kMwRecordHeader)));
    g.w32(b + mw::kMwImage, g.u32(g.u32(record + mw::kMwRecordEntries) + 4 * entry));
    uint32_t image_width = width, image_height = height;
    for (const mw::FixedImage& fixed : mw::kMwFixed) {
        if (fixed.table == table && (fixed.entry == entry || fixed.entry == mw::kMwAnyEntry)) {
            image_width = fixed.width;
            image_height = fixed.height;
        }
    }
    g.w16(b + mw::kMwImageWidth, image_width);
    g.w16(b + mw::kMwImageHeight, image_height);
    g.w16(b + mw::kMwSecond, second);
    g.w16(b + mw::kMwFirst, first);
    g.w16(b + mw::kMwWidthAgain, width);
    g.w16(b + mw::kMwHeightAgain, height);

    g.w32(sym::ui_object_descriptor + mw::kMwDescriptorTypeData, b);
    const uint32_t result = call(rdram, ctx, sym::object_create_counted, process, sym::ui_object_descriptor, counter);
    call(rdram, ctx, sym::process_list_objects, process);
    g.ret(result);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_10,
    QV_FN(open_message_window, 0x1C0))
// clang-format on

}  // namespace game::field
