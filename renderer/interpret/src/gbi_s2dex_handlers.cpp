// Two-dimensional objects and backgrounds of the S2DEX microcodes, emulated
// with the ordinary rasteriser operations: a background is loaded in strips
// that fit texture memory and each strip drawn as a texture rectangle; an
// object texture load is a load guarded by a status word.
#include <algorithm>
#include <cstring>

#include "lumo/app/configurations.h"
#include "lumo/interpret/gbi_handlers.h"
#include "lumo/interpret/state.h"

namespace Lumo::GBIHandlers {

namespace gbi_s2dex_detail {
// Big-endian fields of a record in the host image of guest memory.
uint16_t u16(const uint8_t* p, uint32_t offset) {
    uint16_t v;
    std::memcpy(&v, p + ((offset) ^ 2), 2);
    return v;
}
uint8_t u8(const uint8_t* p, uint32_t offset) { return p[offset ^ 3]; }
uint32_t u32(const uint8_t* p, uint32_t offset) {
    uint32_t v;
    std::memcpy(&v, p + offset, 4);
    return v;
}

// uObjBg.
struct Background {
    uint16_t imageX, imageW;
    int16_t frameX;
    uint16_t frameW;
    uint16_t imageY, imageH;
    int16_t frameY;
    uint16_t frameH;
    uint32_t imagePtr;
    uint16_t imageLoad;
    uint8_t imageFmt, imageSiz;
    uint16_t imagePal, imageFlip;
    uint16_t scaleW, scaleH;  // copy form: tmemW, tmemH
    int32_t imageYorig;
};

Background readBackground(const uint8_t* p) {
    Background b;
    b.imageX = u16(p, 0);
    b.imageW = u16(p, 2);
    b.frameX = static_cast<int16_t>(u16(p, 4));
    b.frameW = u16(p, 6);
    b.imageY = u16(p, 8);
    b.imageH = u16(p, 10);
    b.frameY = static_cast<int16_t>(u16(p, 12));
    b.frameH = u16(p, 14);
    b.imagePtr = u32(p, 16);
    b.imageLoad = u16(p, 20);
    b.imageFmt = u8(p, 22);
    b.imageSiz = u8(p, 23);
    b.imagePal = u16(p, 24);
    b.imageFlip = u16(p, 26);
    b.scaleW = u16(p, 28);
    b.scaleH = u16(p, 30);
    b.imageYorig = static_cast<int32_t>(u32(p, 32));
    return b;
}

const uint8_t* record(State* state, DisplayListCursor cursor) {
    return state->fromRDRAM(state->rsp->fromSegmented(cursor[1]));
}

bool fastPath(const State* state) {
    return state->references.enhancementConfig == nullptr || state->references.enhancementConfig->framebufferFastPath;
}

bool fixBilerpMismatch(const State* state) {
    return state->references.enhancementConfig == nullptr || state->references.enhancementConfig->fixBilerpMismatch;
}

// The whole background as one rectangle when a replacement or a tracked
// framebuffer holds it; otherwise the tracked-call bracket is opened empty.
bool drawFastPath(State* state, const Background& bg, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt,
                  int32_t ulx, int32_t uly, int32_t lrx, int32_t lry, int16_t s, int16_t t, int16_t dsdx, int16_t dtdy,
                  bool setSize) {
    RDP& rdp = *state->rdp;
    uint64_t hash = 0;
    const bool hit =
        rdp.hashTextureRegion(7, uls, ult, lrs, lrt, bg.imageSiz, bg.imageFmt, bg.imageLoad, bg.imagePal, hash) ||
        rdp.findFramebufferTexture(7, uls, ult, lrs, lrt);
    if (!hit) {
        state->beginTrackedCalls(0);
        return false;
    }
    state->beginTrackedCalls(hash);
    rdp.setTileReplacement(0, hash);
    if (setSize) rdp.setTileSize(0, uls, ult, lrs, lrt);
    rdp.loadTile(7, uls, ult, lrs, lrt);
    rdp.texRect(ulx, uly, lrx, lry, 0, s, t, dsdx, dtdy, false);
    rdp.clearTileReplacement(0);
    state->endTrackedCalls();
    return true;
}

// Division rounding toward minus infinity.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return q;
}

// The line loads of the one-cycle background.
struct LineLoader {
    RDP& rdp;
    uint32_t addr;
    int32_t left;  // image lines before the bottom wrap
    uint32_t base;
    uint32_t sOff;
    uint32_t lineBytes;
    int32_t imgLines;
    uint32_t words;  // TMEM line length in 64-bit words (N)
    uint8_t loadSize;
    bool size32;

    uint16_t lrt(int32_t count) const { return size32 ? 0 : static_cast<uint16_t>(count * 4 - 1); }

    void block(uint32_t a, int32_t m) {
        rdp.setTextureImage(0, loadSize, static_cast<uint16_t>(lineBytes >> 1), a);
        rdp.loadTile(7, 0, 0, static_cast<uint16_t>((words - 1) << 4), lrt(m));
    }

    void blockAt(uint32_t a, int32_t count, uint32_t tmem, uint32_t width) {
        rdp.setTile(7, 0, loadSize, static_cast<uint16_t>(words), static_cast<uint16_t>(tmem), 0, 0, 0, 0, 0, 0, 0);
        rdp.setTextureImage(0, loadSize, static_cast<uint16_t>(lineBytes >> 1), a);
        rdp.loadTile(7, 0, 0, static_cast<uint16_t>((width - 1) << 4), lrt(count));
    }

    // The address one line above `a`, wrapping inside base's 16 MB segment.
    uint32_t lineBefore(uint32_t a) const { return (base & 0xFF000000u) | ((a - lineBytes) & 0xFFFFFFu); }

    void loadLines(int32_t n, int32_t bl, int32_t wrapX) {
        const int32_t l0 = left;
        const int32_t m = n + bl;
        const int32_t d = l0 - wrapX;
        if (d >= m) {
            block(addr, m);
            addr += static_cast<uint32_t>(n) * lineBytes;
            left -= n;
            return;
        }
        if (m - l0 > 0) {
            // The load runs past the bottom of the image: its top lines follow.
            uint32_t a = base + sOff;
            const int32_t odd = l0 & 1;
            if (odd != 0) a = lineBefore(a);
            blockAt(a, m - l0 + odd, static_cast<uint32_t>(l0 - odd) * words, words);
        }
        if (wrapX != 0) {
            const int32_t b = d & 1;
            uint32_t v = addr + static_cast<uint32_t>(d) * lineBytes;
            if (b != 0) v -= lineBytes;
            const uint32_t a2 = b != 0 ? lineBefore(base) : base;
            const uint32_t w = (lineBytes - sOff) >> 3;
            const uint32_t a = words * static_cast<uint32_t>(d - b);
            blockAt(a2, b + 1, w + a, words - w);
            blockAt(v, b + 1, a, w);
        }
        if (d > 0) {
            blockAt(addr, d, 0, words);
        } else {
            rdp.setTile(7, 0, loadSize, static_cast<uint16_t>(words), 0, 0, 0, 0, 0, 0, 0, 0);
        }
        left = l0 - n;
        if (left > 0) {
            addr += static_cast<uint32_t>(n) * lineBytes;
        } else {
            left = imgLines - (n - l0);
            addr = base + sOff + static_cast<uint32_t>(n - l0) * lineBytes;
        }
    }
};
}  // namespace gbi_s2dex_detail

void objLoadTexture(State* state, const uint8_t* txtr) {
    using namespace gbi_s2dex_detail;
    RSP& rsp = *state->rsp;
    RDP& rdp = *state->rdp;
    const uint32_t type = u32(txtr, 0);
    const uint16_t tsize = u16(txtr, 10);
    const uint16_t tline = u16(txtr, 12);
    const uint32_t sid = (u16(txtr, 14) / 4) & 3;
    const uint32_t flag = u32(txtr, 16);
    const uint32_t mask = u32(txtr, 20);
    const uint32_t status = rsp.objStatus[sid];
    if ((status & mask) == flag) return;  // already loaded
    rsp.objStatus[sid] = (status & ~mask) | (flag & mask);
    rsp.objLoadState = 0x81;
    rdp.setTextureImage(0, 2, static_cast<uint16_t>(tsize + 1), rsp.fromSegmented(u32(txtr, 4)));
    const int32_t rows = static_cast<int8_t>((type >> 16) & 0xFF);
    const uint32_t w = (((type >> 8) & 0xFF) << 16) |
                       (static_cast<uint32_t>(rows * 128) & ((static_cast<uint32_t>(tsize) << 7) + 128)) | u16(txtr, 8);
    rdp.setTile(7, static_cast<uint8_t>((w >> 21) & 7), static_cast<uint8_t>((w >> 19) & 3),
                static_cast<uint16_t>((w >> 9) & 0x1FF), static_cast<uint16_t>(w & 0x1FF), 0, 0, 0, 0, 0, 0, 0);
    const uint32_t v = (static_cast<uint32_t>(tsize) << 14) | tline;
    const uint16_t lrs = static_cast<uint16_t>((v >> 12) & 0xFFF);
    const uint16_t last = static_cast<uint16_t>(v & 0xFFF);
    switch (type & 0x3F) {
        case 0x33: rdp.loadBlock(7, 0, 0, lrs, last); break;
        case 0x34: rdp.loadTile(7, 0, 0, lrs, last); break;
        case 0x30: rdp.loadTLUT(7, 0, 0, lrs, 0); break;
        default: break;
    }
}

void objLoadTextureCommand(State* state, DisplayListCursor* cursor) {
    RSP& rsp = *state->rsp;
    const uint32_t count = (((*cursor)[0] & 0xFF) + 1) & 0xFF;
    const uint32_t source = rsp.fromSegmented((*cursor)[1]) & ~7u;
    std::memcpy(rsp.objLoadBuffer.data(), state->fromRDRAM(source), count);
    objLoadTexture(state, rsp.objLoadBuffer.data());
}

void objRenderMode(State* state, DisplayListCursor* cursor) { state->rsp->setObjRenderMode((*cursor)[1]); }

void texRectS2DEX(State* state, DisplayListCursor* cursor) {
    if (((*cursor)[2] >> 24) == 0xB4) rdpTexRect(state, cursor);
}

void texRectS2DEX2(State* state, DisplayListCursor* cursor) {
    if (((*cursor)[2] >> 24) == 0xE1) rdpTexRect(state, cursor);
}

void bgCopy(State* state, DisplayListCursor* cursor) {
    using namespace gbi_s2dex_detail;
    RDP& rdp = *state->rdp;
    const Background bg = readBackground(record(state, *cursor));
    const uint32_t shift = bg.imageSiz >= 3 ? 4 : bg.imageSiz + 2u;
    const uint16_t line = static_cast<uint16_t>(bg.imageW >> shift);
    const uint8_t palette = static_cast<uint8_t>(bg.imagePal & 0xFF);
    rdp.setTextureImage(bg.imageFmt, bg.imageSiz, static_cast<uint16_t>(bg.imageW >> 2),
                        state->rsp->fromSegmented(bg.imagePtr));
    rdp.setTile(7, bg.imageFmt, bg.imageSiz, line, 0, palette, 0, 0, 0, 0, 0, 0);
    rdp.setTile(0, bg.imageFmt, bg.imageSiz, line, 0, palette, 0, 0, 0, 0, 0, 0);
    const uint16_t lrs = static_cast<uint16_t>(bg.imageW - 4);
    const int32_t right = bg.frameX + bg.frameW - 4;
    if (fastPath(state)) {
        if (drawFastPath(state, bg, 0, 0, lrs, static_cast<uint16_t>(bg.imageH - 4), bg.frameX, bg.frameY, right,
                         bg.frameY + bg.frameH - 4, 0, 0, 0x1000, 0x400, true)) {
            return;
        }
    }
    const int32_t h = bg.imageFmt == 2 ? bg.scaleH >> 1 : bg.scaleH;
    // A strip height of zero draws nothing (and divides nothing).
    const int32_t count = h > 0 ? bg.imageH / h : 0;
    rdp.setTileSize(0, 0, 0, lrs, static_cast<uint16_t>(h - 4));
    for (int32_t i = 0; i < count; i++) {
        const int32_t l = i * h;
        rdp.loadTile(7, 0, static_cast<uint16_t>(l), lrs, static_cast<uint16_t>(l + h - 4));
        rdp.texRect(bg.frameX, bg.frameY + l, right, bg.frameY + l + h - 4, 0, 0, 0, 0x1000, 0x400, false);
    }
    state->endTrackedCalls();
}

void bg1Cycle(State* state, DisplayListCursor* cursor) {
    using namespace gbi_s2dex_detail;
    RDP& rdp = *state->rdp;
    const Background bg = readBackground(record(state, *cursor));
    const int64_t sw = bg.scaleW == 0 ? 1 : bg.scaleW;
    const int64_t sh = bg.scaleH == 0 ? 1 : bg.scaleH;
    const bool flip = (bg.imageFlip & 1) != 0;

    // The visible frame, clipped by the scissor.
    const int64_t overW = std::max<int64_t>(0, bg.frameW - (((int64_t(bg.imageW) * 1024 / sw) - 1) & ~int64_t(3)));
    const int64_t overH = std::max<int64_t>(0, bg.frameH - (((int64_t(bg.imageH) * 1024 / sh) - 1) & ~int64_t(3)));
    const int64_t visW = bg.frameW - overW;
    const int64_t visH = bg.frameH - overH;
    const int64_t fx = flip ? bg.frameX + overW : bg.frameX;
    const FixedRect& sc = rdp.currentScissor();
    const int64_t clipL = std::max<int64_t>(0, sc.ulx - fx);
    const int64_t clipT = std::max<int64_t>(0, sc.uly - bg.frameY);
    const int64_t clipR = std::max<int64_t>(0, visW + fx - sc.lrx);
    const int64_t clipB = std::max<int64_t>(0, visH + bg.frameY - sc.lry);
    const int64_t drawW = visW - clipL - clipR;
    const int64_t drawH = visH - clipB - clipT;
    if (drawW <= 0 || drawH <= 0) return;
    const int64_t W8 = int64_t(bg.imageW) << 3;
    const int64_t H8 = int64_t(bg.imageH) << 3;
    const int32_t x0 = static_cast<int32_t>(fx + clipL);
    const int32_t x1 = static_cast<int32_t>(x0 + drawW);
    const int32_t y0 = static_cast<int32_t>(bg.frameY + clipT);

    int32_t bl = (state->rsp->objRenderMode & 8) != 0 ? 1 : 0;
    if (bl != 0 && (rdp.otherMode.H & 0x3000) != 0x2000 && fixBilerpMismatch(state)) bl = 0;

    // The first texel, wrapped into the image.
    int64_t s = (((flip ? clipR : clipL) * sw) >> 7) + bg.imageX;
    int64_t t = ((clipT * sh) >> 7) + bg.imageY;
    int64_t yo = bg.imageYorig;
    while (s >= W8) {
        s -= W8;
        t += 32;
        yo += 32;
    }
    while (t >= H8) {
        t -= H8;
        yo -= H8;
    }
    const int32_t wrapX = bl * 32 + ((drawW * sw) >> 7) + s >= W8 ? 1 : 0;

    // TMEM geometry: N words per line, P image lines per load.
    const int64_t Z = 512 >> bg.imageSiz;
    int64_t L, K;
    if (bg.imageSiz == 3) {
        L = 10240;
        K = 480;
    } else {
        L = std::min<int64_t>(W8, bl * 32 + ((int64_t(bg.frameW) * sw) >> 7));
        K = bg.imageFmt == 2 ? 256 : 512;
    }
    const int64_t N = (Z - 1 + L) / Z + 1;
    const int64_t P = K / N - bl;
    if (P <= 0) return;  // not one line fits texture memory

    // Vertical stepping in 22.10.
    const int64_t Q = (P << 20) / sh;
    const int64_t R = floorDiv((t - yo) * 32, sh);
    const int64_t S0 = R * 1024;
    const int64_t U = S0 < 0 ? S0 - Q + 1 : S0;
    const int64_t steps = U / Q;
    const int64_t S1 = S0 - ((Q * steps) & ~int64_t(0x3FF));
    const int64_t T = (S1 >> 10) * sh;
    int64_t tf = (T >> 5) & 0x1F;
    const int64_t skip = T >> 10;

    int64_t W = (yo & ~int64_t(31)) / 32 + P * steps + skip;
    const int64_t lines = bg.imageH >> 2;
    if (W < 0) W += lines;
    if (W >= lines) W -= lines;

    const uint32_t base = state->rsp->fromSegmentedUnmasked(bg.imagePtr);
    const uint32_t lineBytes = static_cast<uint32_t>((W8 / Z) << 3);
    const uint32_t sOff = static_cast<uint32_t>((s / Z) << 3);
    uint32_t addr = base + lineBytes * static_cast<uint32_t>(W) + sOff;
    int64_t sf = s & (Z - 1);
    if (flip) sf = -(sf + ((drawW * sw) >> 7));

    const uint8_t loadSize = bg.imageSiz == 3 ? 3 : 2;
    rdp.setTile(7, 0, loadSize, static_cast<uint16_t>(N), 0, 0, 0, 0, 0, 0, 0, 0);
    rdp.setTile(0, bg.imageFmt, bg.imageSiz, static_cast<uint16_t>(N), 0, static_cast<uint8_t>(bg.imagePal & 0xFF), 1,
                1, 15, 15, 0, 0);

    const int16_t sf16 = static_cast<int16_t>(sf);
    if (fastPath(state)) {
        rdp.setTextureImage(0, loadSize, static_cast<uint16_t>(lineBytes >> 1), addr);
        const uint16_t uls = static_cast<uint16_t>(sf), ult = static_cast<uint16_t>(tf);
        const uint16_t lrs = static_cast<uint16_t>(sf + bg.imageW), lrt = static_cast<uint16_t>(tf + bg.imageH);
        rdp.setTileSize(0, uls, ult, lrs, lrt);
        if (drawFastPath(state, bg, uls, ult, lrs, lrt, x0, y0 & ~3, x1, (y0 & ~3) + static_cast<int32_t>(drawH), sf16,
                         static_cast<int16_t>(tf), static_cast<int16_t>(sw), static_cast<int16_t>(sh), false)) {
            return;
        }
    }

    // Strips of up to P lines, each loaded and drawn as one rectangle.
    LineLoader loader{rdp,
                      addr,
                      0,
                      base,
                      sOff,
                      lineBytes,
                      static_cast<int32_t>(H8 >> 5),
                      static_cast<uint32_t>(N),
                      loadSize,
                      bg.imageSiz == 3};
    int32_t y = y0 >> 2;
    int64_t rows = drawH >> 2;
    rdp.setTileSize(0, 0, 0, 0, 0);
    int64_t acc = ((Q * steps) & 0x3FF) - S1 + Q;
    loader.left = static_cast<int32_t>(loader.imgLines - W);
    int64_t n = P - skip;
    while (rows > 0) {
        int64_t k = acc >> 10;
        if (k > 0) {
            acc &= 0x3FF;
            if (rows - k < 0) {
                n = std::min(P, n + (((rows - k) * sh) >> 10) + 1);
                k = rows;
            }
            rows -= k;
            loader.loadLines(static_cast<int32_t>(n), bl, wrapX);
            rdp.texRect(x0, y * 4, x1, static_cast<int32_t>((y + k) * 4), 0, sf16, static_cast<int16_t>(tf),
                        static_cast<int16_t>(sw), static_cast<int16_t>(sh), false);
            y += static_cast<int32_t>(k);
        } else {
            const int32_t before = loader.left - static_cast<int32_t>(n);
            loader.left = before;
            if (before > 0) {
                loader.addr += static_cast<uint32_t>(n) * lineBytes;
            } else {
                loader.left += loader.imgLines;
                loader.addr = base + sOff - static_cast<uint32_t>(before) * lineBytes;
            }
        }
        acc += Q;
        tf = 0;
        n = P;
    }
    state->endTrackedCalls();
}

void moveWordS2DEX(State* state, DisplayListCursor* cursor) {
    if (((*cursor)[0] & 0xFF) == 8) return;  // fog: not in this microcode
    moveWordF3D(state, cursor);
}

void moveWordS2DEX2(State* state, DisplayListCursor* cursor) {
    if ((((*cursor)[0] >> 16) & 0xFF) == 8) return;
    moveWordF3DEX2(state, cursor);
}

}  // namespace Lumo::GBIHandlers
