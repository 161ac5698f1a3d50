// Frame clears and colour image set-up, and the one-time initialisation of the
// graphics work memory.
#include "boot/gfx/gfx.h"
#include "boot/process/process.h"

namespace game::boot {

namespace frame_clear_detail {

// clear_color: four u16 components, the alpha in bit 0 of the last.
inline constexpr uint32_t kClearRed = sym::clear_color + 0;
inline constexpr uint32_t kClearGreen = sym::clear_color + 2;
inline constexpr uint32_t kClearBlue = sym::clear_color + 4;
inline constexpr uint32_t kClearAlpha = sym::clear_color + 6;
// The work memory: both frame graphics buffers and the engine words after them,
// up to the display-list cursor.
inline constexpr uint32_t kWorkSize = 0x24308;

struct ScreenMode {
    uint32_t width;
    uint32_t scissor_w1;
    uint32_t fill_rect_w0;
    uint32_t depth_image;
};
constexpr ScreenMode kLowRes{320, 0x005003C0, 0xF64FC3BC, 0x000CE9C0};
constexpr ScreenMode kHighRes{640, 0x00A00780, 0xF69FC77C, 0x00700000};

const ScreenMode& screen_mode(uint8_t* rdram, MipsContext* ctx) {
    return call(rdram, ctx, sym::memory_is_expanded) != 0 ? kHighRes : kLowRes;
}

uint32_t color_image_address(uint8_t* rdram, MipsContext* ctx, const ScreenMode& mode) {
    const uint32_t i = call(rdram, ctx, sym::sched_get_framebuffer_index, sym::rcp_scheduler);
    return frame::color_image_address(mode.width != 320, i) - 0x80000000u;  // physical
}

}  // namespace frame_clear_detail

void gfx_set_color_image(uint8_t* rdram, MipsContext* ctx) {
    namespace d = frame_clear_detail;
    Guest g(rdram, ctx);
    const d::ScreenMode& mode = d::screen_mode(rdram, ctx);
    const uint32_t image = d::color_image_address(rdram, ctx, mode);
    const uint32_t size = g.u16(sym::color_pixel_size) & 3;
    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xED000000, mode.scissor_w1);
    dl.cmd(0xFF000000 | (size << 19) | (mode.width - 1), image);
}

void gfx_clear_color(uint8_t* rdram, MipsContext* ctx) {
    namespace d = frame_clear_detail;
    Guest g(rdram, ctx);
    const d::ScreenMode& mode = d::screen_mode(rdram, ctx);
    const uint32_t c = ((g.u16(d::kClearRed) << 8) & 0xF800) | ((g.u16(d::kClearGreen) << 3) & 0x07C0) |
                       ((g.u16(d::kClearBlue) >> 2) & 0x003E) | (g.u16(d::kClearAlpha) & 1);
    gfx::DlWriter dl(g);
    dl.cmd(0xE3000A01, 0x00300000);  // cycle type fill
    dl.cmd(0xF7000000, c | (c << 16));
    dl.cmd(mode.fill_rect_w0, 0);
    dl.pipe_sync();
}

void gfx_clear_depth(uint8_t* rdram, MipsContext* ctx) {
    namespace d = frame_clear_detail;
    Guest g(rdram, ctx);
    const d::ScreenMode& mode = d::screen_mode(rdram, ctx);
    gfx::DlWriter dl(g);
    dl.pipe_sync();
    dl.cmd(0xE3000A01, 0x00300000);
    dl.cmd(0xED000000, mode.scissor_w1);
    dl.cmd(0xFF100000 | (mode.width - 1), mode.depth_image);
    dl.cmd(0xFE000000, mode.depth_image);
    dl.cmd(0xF7000000, 0xFFFCFFFC);
    dl.cmd(mode.fill_rect_w0, 0);
    dl.pipe_sync();
}

void gfx_init_work(uint8_t* rdram, MipsContext* ctx) {
    namespace d = frame_clear_detail;
    Guest g(rdram, ctx);
    call(rdram, ctx, sym::mem_zero, sym::frame_gfx_buffer, d::kWorkSize);
    g.w16(d::kClearAlpha, 1);
    g.w16(sym::color_pixel_size, 2);
    g.w32(sym::root_process_sentinel + process_record::priority, 0xFFFFFFFF);
    g.w32(sym::root_object_sentinel + display_object::priority, 0xFFFFFFFF);
}

// clang-format off
QV_REGISTER_FUNCTIONS(boot,
    QV_FN(gfx_set_color_image, 0x15C),
    QV_FN(gfx_clear_color, 0x104),
    QV_FN(gfx_clear_depth, 0x1C0),
    QV_FN(gfx_init_work, 0x60))
// clang-format on

}  // namespace game::boot
