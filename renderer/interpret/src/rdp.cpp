#include "lumo/interpret/rdp.h"

#include "lumo/interpret/stack_levels.h"
#include "lumo/interpret/state.h"

namespace Lumo {

namespace rdp_detail {
constexpr std::array<uint8_t, 64> makeCommandLengths() {
    std::array<uint8_t, 64> lengths{};
    for (auto& l : lengths) l = 1;
    // Triangles: 4 units of edges, 8 more with shade, 8 with texture and 2
    // with depth coefficients.
    for (uint32_t i = 0x08; i <= 0x0F; i++) {
        lengths[i] = static_cast<uint8_t>(4 + ((i & 4) ? 8 : 0) + ((i & 2) ? 8 : 0) + ((i & 1) ? 2 : 0));
    }
    lengths[0x24] = 2;  // texture rectangles
    lengths[0x25] = 2;
    return lengths;
}

// The address rule of the image commands.
uint32_t imageAddress(const State& state, uint32_t address) {
    if (state.extendedAddressing && (address & 0x80000000u) != 0) return address & 0x7FFFFFFFu;
    return address & 0xFFFFFFu;
}
}  // namespace rdp_detail

const std::array<uint8_t, 64> RDP::commandLengths = rdp_detail::makeCommandLengths();

RDP::RDP(State* state) : state(state) {
    scissor.fill(FixedRect());
    reset();
}

void RDP::reset() {
    combineDepth = envDepth = primDepthCounter = primDepthDepth = blendDepth = fogDepth = fillDepth = scissorDepth = 1;
    otherMode.H = otherMode.L = 0;
    combine[0] = {0, 0};
    envColor[0] = primColor[0] = primLOD[0] = primDepth[0] = blendColor[0] = fogColor[0] = RDPColor();
    fillColor[0] = 0;
    keyCenter.fill(0.0f);
    keyScale.fill(0.0f);
    keyWidth.fill(0);
    convert.fill(0);
    scissor[0] = FixedRect(0, 0, 8192, 8192);
    scissorMode[0] = 0;
    scissorOriginLeft[0] = scissorOriginRight[0] = 2048;
    extendedFlags = 0;
    carryFill = carryMissing = 0;
    rectAlignment = ExtendedAlignment();
    scissorAlignment = ExtendedAlignment();
    rectFlags = 0;
}

void RDP::clearExtendedState() {
    scissorOriginLeft[0] = scissorOriginRight[0] = 2048;
    extendedFlags = 0;
    rectAlignment = ExtendedAlignment();
    scissorAlignment = ExtendedAlignment();
    rectFlags = 0;
}

RDPColor RDP::convertColor(uint32_t rgba) {
    return {static_cast<float>(rgba >> 24) / 255.0f, static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
}

uint64_t RDP::currentCombine() const {
    const auto& c = combine[combineDepth - 1];
    return static_cast<uint64_t>(c[0]) | (static_cast<uint64_t>(c[1]) << 32);
}

void RDP::setOtherMode(uint32_t high, uint32_t low) {
    if (otherMode.H == high && otherMode.L == low) return;
    otherMode.H = high;
    otherMode.L = low;
    state->markChanged(State::flagOtherMode);
}

void RDP::setCombine(uint64_t command) {
    auto& c = combine[combineDepth - 1];
    const uint32_t w0 = static_cast<uint32_t>(command);
    const uint32_t w1 = static_cast<uint32_t>(command >> 32);
    if (c[0] == w0 && c[1] == w1) return;
    c = {w0, w1};
    state->markChanged(State::flagCombine);
}

void RDP::setEnvColor(uint32_t rgba) {
    envColor[envDepth - 1] = convertColor(rgba);
    state->markChanged(State::flagEnvColor);
}

void RDP::setPrimColor(uint8_t lodFrac, uint8_t minLevel, uint32_t rgba) {
    RDPColor& lod = primLOD[primDepthCounter - 1];
    lod.r = static_cast<float>(lodFrac) * 0.00390625f;
    lod.g = static_cast<float>(minLevel) * 0.03125f;
    primColor[primDepthCounter - 1] = convertColor(rgba);
    state->markChanged(State::flagPrimColor);
}

void RDP::setBlendColor(uint32_t rgba) {
    blendColor[blendDepth - 1] = convertColor(rgba);
    state->markChanged(State::flagBlendColor);
}

void RDP::setFogColor(uint32_t rgba) {
    fogColor[fogDepth - 1] = convertColor(rgba);
    state->markChanged(State::flagFogColor);
}

void RDP::setFillColor(uint32_t value) {
    fillColor[fillDepth - 1] = value;
    state->markChanged(State::flagFillColor);
}

void RDP::setPrimDepth(uint16_t z, uint16_t dz) {
    RDPColor& d = primDepth[primDepthDepth - 1];
    d.r = static_cast<float>(z & 0x7FFF) * (1.0f / 32767.0f);
    d.g = static_cast<float>(dz) * (1.0f / 65535.0f);
    state->markChanged(State::flagPrimDepth);
}

void RDP::setColorImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    address = rdp_detail::imageAddress(*state, address);
    if (colorImage.fmt == fmt && colorImage.siz == siz && colorImage.width == width && colorImage.address == address)
        return;
    colorImage = {address, fmt, siz, width};
    colorImageChanged = true;
}

void RDP::setDepthImage(uint32_t address) {
    address = rdp_detail::imageAddress(*state, address);
    if (depthImageAddress == address) return;
    depthImageAddress = address;
    depthImageChanged = true;
}

int32_t RDP::applyOrigin(int32_t x, uint16_t origin) const {
    if (origin >= 2048) return x;
    return x + (static_cast<int32_t>(colorImage.width) * origin * 4) / 1024;
}

void RDP::setScissor(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry) {
    setScissorWithAlignment(mode, ulx, uly, lrx, lry, scissorAlignment);
}

void RDP::setScissorWithAlignment(uint8_t mode, int32_t ulx, int32_t uly, int32_t lrx, int32_t lry,
                                  const ExtendedAlignment& a) {
    auto limit = [](int32_t v, int32_t lo, int32_t hi) {
        if (v > hi) return hi;
        if (v < lo) return lo;
        return v;
    };
    const int32_t left = limit(applyOrigin(ulx + a.offsetLeft, a.originLeft), a.minX, a.maxX);
    const int32_t top = limit(uly + a.offsetTop, a.minY, a.maxY);
    const int32_t right = limit(applyOrigin(lrx + a.offsetRight, a.originRight), a.minX, a.maxX);
    const int32_t bottom = limit(lry + a.offsetBottom, a.minY, a.maxY);
    scissor[scissorDepth - 1] = FixedRect(left, top, right, bottom);
    scissorMode[scissorDepth - 1] = mode;
    scissorOriginLeft[scissorDepth - 1] = a.originLeft;
    scissorOriginRight[scissorDepth - 1] = a.originRight;
    state->markChanged(State::flagScissor);
}

void RDP::setConvert(int32_t k0, int32_t k1, int32_t k2, int32_t k3, int32_t k4, int32_t k5) {
    convert = {k0, k1, k2, k3, k4, k5};
    state->markChanged(State::flagConvert);
}

void RDP::setKeyR(uint32_t centerR, uint32_t scaleR, uint32_t widthR) {
    keyCenter[0] = static_cast<float>(centerR) / 255.0f;
    keyScale[0] = static_cast<float>(scaleR) / 255.0f;
    keyWidth[0] = widthR & 0xFFF;
    state->markChanged(State::flagKey);
}

void RDP::setKeyGB(uint32_t centerG, uint32_t scaleG, uint32_t widthG, uint32_t centerB, uint32_t scaleB,
                   uint32_t widthB) {
    keyCenter[1] = static_cast<float>(centerG) / 255.0f;
    keyScale[1] = static_cast<float>(scaleG) / 255.0f;
    keyWidth[1] = widthG & 0xFFF;
    keyWidth[2] = widthB & 0xFFF;
    keyCenter[2] = static_cast<float>(centerB) / 255.0f;
    keyScale[2] = static_cast<float>(scaleB) / 255.0f;
    state->markChanged(State::flagKey);
}

void RDP::setTextureImage(uint8_t fmt, uint8_t siz, uint16_t width, uint32_t address) {
    textureImage = {rdp_detail::imageAddress(*state, address), fmt, siz, width};
    state->markChanged(State::flagTexture);
}

void RDP::setTile(uint8_t tile, uint8_t fmt, uint8_t siz, uint16_t line, uint16_t tmemAddress, uint8_t palette,
                  uint8_t cmt, uint8_t cms, uint8_t maskt, uint8_t masks, uint8_t shiftt, uint8_t shifts) {
    TileDescriptor& d = tiles[tile & 7];
    d.fmt = fmt;
    d.siz = siz;
    d.line = line;
    d.tmem = tmemAddress;
    d.palette = palette;
    d.cmt = cmt;
    d.cms = cms;
    d.maskt = maskt;
    d.masks = masks;
    d.shiftt = shiftt;
    d.shifts = shifts;
    state->markChanged(State::flagTexture);
}

void RDP::setTileSize(uint8_t tile, uint16_t uls, uint16_t ult, uint16_t lrs, uint16_t lrt) {
    setTileSizeOnly(tile, uls, ult, lrs, lrt);
    state->markChanged(State::flagTexture);
}

void RDP::setTileReplacement(uint8_t tile, uint64_t replacementHash) {
    tileReplacements[tile & 7] = replacementHash;
    state->markChanged(State::flagTexture);
}

void RDP::clearTileReplacement(uint8_t tile) { setTileReplacement(tile, 0); }

void RDP::setExtendedFlagBit0(uint8_t value) {
    extendedFlags = (extendedFlags & ~1u) | (value & 1u);
    state->markChanged(State::flagExtendedFlags);
}

void RDP::setExtendedFlagBits1To2(uint8_t value) {
    extendedFlags = (extendedFlags & ~6u) | ((static_cast<uint32_t>(value) * 2) & 6u);
    state->markChanged(State::flagExtendedFlags);
}

void RDP::setExtendedFlagBit3(uint8_t value) {
    extendedFlags = (extendedFlags & ~8u) | ((static_cast<uint32_t>(value) << 3) & 8u);
    state->markChanged(State::flagExtendedFlags);
}

void RDP::pushCombine() { pushStackLevel(combineDepth, stackLimit, combine); }
void RDP::pushEnvColor() { pushStackLevel(envDepth, stackLimit, envColor); }
void RDP::pushPrimColor() { pushStackLevel(primDepthCounter, stackLimit, primColor, primLOD); }
void RDP::pushBlendColor() { pushStackLevel(blendDepth, stackLimit, blendColor); }
void RDP::pushFogColor() { pushStackLevel(fogDepth, stackLimit, fogColor); }
void RDP::pushFillColor() { pushStackLevel(fillDepth, stackLimit, fillColor); }
void RDP::pushScissor() {
    pushStackLevel(scissorDepth, stackLimit, scissor, scissorMode, scissorOriginLeft, scissorOriginRight);
}

void RDP::popCombine() {
    if (popStackLevel(combineDepth)) state->markChanged(State::flagCombine);
}
void RDP::popEnvColor() {
    if (popStackLevel(envDepth)) state->markChanged(State::flagEnvColor);
}
void RDP::popPrimColor() {
    if (popStackLevel(primDepthCounter)) state->markChanged(State::flagPrimColor);
}
void RDP::popBlendColor() {
    if (popStackLevel(blendDepth)) state->markChanged(State::flagBlendColor);
}
void RDP::popFogColor() {
    if (popStackLevel(fogDepth)) state->markChanged(State::flagFogColor);
}
void RDP::popFillColor() {
    if (popStackLevel(fillDepth)) state->markChanged(State::flagFillColor);
}
void RDP::popScissor() {
    if (popStackLevel(scissorDepth)) state->markChanged(State::flagScissor);
}

void RDP::checkImageChanges() {
    if (!colorImageChanged && !depthImageChanged) return;
    state->flush();
    state->submitFramebufferPair(colorImageChanged ? 3 : 4);
    state->currentWorkload().addFramebufferPair(colorImage.address, colorImage.fmt, colorImage.siz, colorImage.width,
                                                depthImageAddress);
    colorImageChanged = false;
    depthImageChanged = false;
    state->markChanged(State::flagFramebufferPair);
}

}  // namespace Lumo
