// Rasteriser commands: they cut their fields out of the command words and call
// the rasteriser model. The same handlers serve display lists (bytes 0xC0 to
// 0xFF) and raw rasteriser lists (0x00 to 0x3F) except where the two forms
// differ: the texture rectangle and the image commands.
#include "lumo/interpret/gbi_handlers.h"
#include "lumo/interpret/state.h"

namespace Lumo::GBIHandlers {

namespace gbi_rdp_handlers_detail {
// The tile field (bits 24-26 of word 1) and the four 12-bit coordinates of
// the load and tile-size commands.
struct TileRect {
    uint8_t tile;
    uint16_t uls, ult, lrs, lrt;
};
TileRect tileRect(DisplayListCursor c) {
    return {static_cast<uint8_t>((c[1] >> 24) & 7), static_cast<uint16_t>((c[0] >> 12) & 0xFFF),
            static_cast<uint16_t>(c[0] & 0xFFF), static_cast<uint16_t>((c[1] >> 12) & 0xFFF),
            static_cast<uint16_t>(c[1] & 0xFFF)};
}

// The rectangle's corners and tile of the first 8 bytes of a texture rectangle,
// with s, t, dsdx and dtdy from the words that follow.
void texRect(State* state, DisplayListCursor c, uint32_t coordinates, uint32_t steps, bool flip) {
    state->rdp->texRect(static_cast<int32_t>((c[1] >> 12) & 0xFFF), static_cast<int32_t>(c[1] & 0xFFF),
                        static_cast<int32_t>((c[0] >> 12) & 0xFFF), static_cast<int32_t>(c[0] & 0xFFF),
                        static_cast<uint8_t>((c[1] >> 24) & 7), static_cast<int16_t>(coordinates >> 16),
                        static_cast<int16_t>(coordinates & 0xFFFF), static_cast<int16_t>(steps >> 16),
                        static_cast<int16_t>(steps & 0xFFFF), flip);
}

void listTexRect(State* state, DisplayListCursor* cursor, bool flip) {
    const DisplayListCursor first = *cursor;
    *cursor += 2;
    const uint32_t coordinates = (*cursor)[1];
    *cursor += 2;
    texRect(state, first, coordinates, (*cursor)[1], flip);
}

void textureImageFields(uint32_t w0, uint8_t& fmt, uint8_t& siz, uint16_t& width) {
    fmt = static_cast<uint8_t>((w0 >> 21) & 7);
    siz = static_cast<uint8_t>((w0 >> 19) & 3);
    width = static_cast<uint16_t>((w0 & 0xFFF) + 1);
}
}  // namespace gbi_rdp_handlers_detail

void rdpTexRect(State* state, DisplayListCursor* cursor) { gbi_rdp_handlers_detail::listTexRect(state, cursor, false); }

void rdpTexRectFlip(State* state, DisplayListCursor* cursor) {
    gbi_rdp_handlers_detail::listTexRect(state, cursor, true);
}

void rdpTexRectRaw(State* state, DisplayListCursor* cursor) {
    gbi_rdp_handlers_detail::texRect(state, *cursor, (*cursor)[2], (*cursor)[3], false);
}

void rdpTexRectFlipRaw(State* state, DisplayListCursor* cursor) {
    gbi_rdp_handlers_detail::texRect(state, *cursor, (*cursor)[2], (*cursor)[3], true);
}

void rdpSetKeyGB(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    const uint32_t w1 = (*cursor)[1];
    state->rdp->setKeyGB(w1 >> 24, (w1 >> 16) & 0xFF, (w0 >> 12) & 0xFFF, (w1 >> 8) & 0xFF, w1 & 0xFF, w0 & 0xFFF);
}

void rdpSetKeyR(State* state, DisplayListCursor* cursor) {
    const uint32_t w1 = (*cursor)[1];
    state->rdp->setKeyR((w1 >> 8) & 0xFF, w1 & 0xFF, (w1 >> 16) & 0xFFF);
}

void rdpSetConvert(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    const uint32_t w1 = (*cursor)[1];
    state->rdp->setConvert(static_cast<int32_t>((w0 >> 13) & 0x1FF), static_cast<int32_t>((w0 >> 4) & 0x1FF),
                           static_cast<int32_t>(((w0 & 0xF) << 5) | (w1 >> 27)),
                           static_cast<int32_t>((w1 >> 18) & 0x1FF), static_cast<int32_t>((w1 >> 9) & 0x1FF),
                           static_cast<int32_t>(w1 & 0x1FF));
}

void rdpLoadTLUT(State* state, DisplayListCursor* cursor) {
    const auto r = gbi_rdp_handlers_detail::tileRect(*cursor);
    state->rdp->loadTLUT(r.tile, r.uls, r.ult, r.lrs, r.lrt);
}

void rdpSetTileSize(State* state, DisplayListCursor* cursor) {
    const auto r = gbi_rdp_handlers_detail::tileRect(*cursor);
    state->rdp->setTileSize(r.tile, r.uls, r.ult, r.lrs, r.lrt);
}

void rdpLoadBlock(State* state, DisplayListCursor* cursor) {
    const auto r = gbi_rdp_handlers_detail::tileRect(*cursor);
    state->rdp->loadBlock(r.tile, r.uls, r.ult, r.lrs, r.lrt);
}

void rdpLoadTile(State* state, DisplayListCursor* cursor) {
    const auto r = gbi_rdp_handlers_detail::tileRect(*cursor);
    state->rdp->loadTile(r.tile, r.uls, r.ult, r.lrs, r.lrt);
}

void rdpSetTile(State* state, DisplayListCursor* cursor) {
    const uint32_t w0 = (*cursor)[0];
    const uint32_t w1 = (*cursor)[1];
    state->rdp->setTile(static_cast<uint8_t>((w1 >> 24) & 7), static_cast<uint8_t>((w0 >> 21) & 7),
                        static_cast<uint8_t>((w0 >> 19) & 3), static_cast<uint16_t>((w0 >> 9) & 0x1FF),
                        static_cast<uint16_t>(w0 & 0x1FF), static_cast<uint8_t>((w1 >> 20) & 0xF),
                        static_cast<uint8_t>((w1 >> 18) & 3), static_cast<uint8_t>((w1 >> 8) & 3),
                        static_cast<uint8_t>((w1 >> 14) & 0xF), static_cast<uint8_t>((w1 >> 4) & 0xF),
                        static_cast<uint8_t>((w1 >> 10) & 0xF), static_cast<uint8_t>(w1 & 0xF));
}

void rdpSetTextureImage(State* state, DisplayListCursor* cursor) {
    uint8_t fmt, siz;
    uint16_t width;
    gbi_rdp_handlers_detail::textureImageFields((*cursor)[0], fmt, siz, width);
    state->rdp->setTextureImage(fmt, siz, width, (*cursor)[1]);
}

void setTextureImageRSP(State* state, DisplayListCursor* cursor) {
    uint8_t fmt, siz;
    uint16_t width;
    gbi_rdp_handlers_detail::textureImageFields((*cursor)[0], fmt, siz, width);
    state->rdp->setTextureImage(fmt, siz, width, state->rsp->fromSegmentedUnmasked((*cursor)[1]));
}

void rdpTriangleRaw(State* state, DisplayListCursor* cursor) { state->rdp->drawRawTriangle(*cursor); }

}  // namespace Lumo::GBIHandlers
