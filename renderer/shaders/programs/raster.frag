#version 450
#extension GL_EXT_scalar_block_layout : require
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The pixel stage of the raster programs: the console's colour combiner,
// (A - B) * C + D per channel for colour and alpha. One-cycle mode runs the
// second cycle's settings; two-cycle mode feeds the first cycle's result to
// the second as "combined".
//
// Built with BLENDER (the raster shader cache's programs), the program also
// samples the draw's tiles through their textures (raster_texture.glsl), with texture LOD
// the footprint's mip level and the next, gives the combiner its noise, key,
// convert and LOD inputs, keys out colours near the chroma key, draws copy
// mode (texel 0 as it is) and fill mode (the fill colour), and runs the
// console's blender as far as one dual-source blend can: each cycle is
// P * A + M * B with memory carried as a weight (memory alpha counts as 1),
// and the cycle that reaches memory leaves in the two outputs the colour and
// the weight that the pipeline mixes with memory, colour * weight + memory *
// (1 - weight). The alpha compare drops pixels whose alpha is below the
// blend colour's (threshold) or a random value (dither).
// The draw's words come from its call's RenderParams record, or with
// SPECIALIZED from specialisation constants, so that the specialiser can
// fold them; with SMOOTH_ONLY there is no flat colour input. Without BLENDER
// (the shader library's pipeline) only the inputs that need no texture exist.

#include "raster_params.glsl"

// The draw's values, read once in main.
vec4 primColor;
vec4 envColor;
vec3 keyCenter;     // the chroma key's centre (colour B 6)
vec3 keyScale;      // its scale, 0 to 1 (colour C 6)
vec3 keyWidth;      // its width, 4.8
float convertK4;    // K4 / 255 (colour B 7)
float convertK5;    // K5 / 255 (colour C 15)
float primLODFrac;  // colour C 14, alpha C 6
#ifdef BLENDER
vec4 blendColor;
vec4 fogColor;
uint drawKind;
uint fillColor;
#endif

#ifdef BLENDER
#include "raster_noise.glsl"
#include "raster_texture.glsl"
#endif

#ifdef SPECIALIZED
layout(constant_id = 0) const uint rpOtherModeL = 0u;
layout(constant_id = 1) const uint rpOtherModeH = 0u;
layout(constant_id = 2) const uint rpColorCombinerL = 0u;
layout(constant_id = 3) const uint rpColorCombinerH = 0u;
layout(constant_id = 4) const uint rpFlagsValue = 0u;
#endif

layout(location = 0) in vec4 shadeColor;
#ifndef SMOOTH_ONLY
layout(location = 1) flat in vec4 flatColor;
#endif
#ifdef BLENDER
layout(location = 2) in vec2 texCoord;
#endif
layout(location = 0) out vec4 PSOutput;
#ifdef BLENDER
layout(location = 0, index = 1) out vec4 PSAlpha;
#endif

// The per-pixel inputs of the combiner besides the draw's colours.
struct CombinerInputs {
    vec4 shade;
    vec4 texel0;
    vec4 texel1;
    float noise;
    float lodFrac;  // colour C 13, alpha C 0
};

vec3 colorA(uint v, vec4 combined, CombinerInputs i) {
    vec3 r = vec3(0.0);
    if (v == 0u)
        r = combined.rgb;
    else if (v == 1u)
        r = i.texel0.rgb;
    else if (v == 2u)
        r = i.texel1.rgb;
    else if (v == 3u)
        r = primColor.rgb;
    else if (v == 4u)
        r = i.shade.rgb;
    else if (v == 5u)
        r = envColor.rgb;
    else if (v == 6u)
        r = vec3(1.0);
    else if (v == 7u)
        r = vec3(i.noise);
    return r;
}

vec3 colorB(uint v, vec4 combined, CombinerInputs i) {
    vec3 r = vec3(0.0);
    if (v == 0u) r = combined.rgb;
    else if (v == 1u) r = i.texel0.rgb;
    else if (v == 2u) r = i.texel1.rgb;
    else if (v == 3u) r = primColor.rgb;
    else if (v == 4u) r = i.shade.rgb;
    else if (v == 5u) r = envColor.rgb;
    else if (v == 6u) r = keyCenter;
    else if (v == 7u) r = vec3(convertK4);
    return r;
}

vec3 colorC(uint v, vec4 combined, CombinerInputs i) {
    vec3 r = vec3(0.0);
    if (v == 0u) r = combined.rgb;
    else if (v == 1u) r = i.texel0.rgb;
    else if (v == 2u) r = i.texel1.rgb;
    else if (v == 3u) r = primColor.rgb;
    else if (v == 4u) r = i.shade.rgb;
    else if (v == 5u) r = envColor.rgb;
    else if (v == 6u) r = keyScale;
    else if (v == 7u) r = vec3(combined.a);
    else if (v == 8u) r = vec3(i.texel0.a);
    else if (v == 9u) r = vec3(i.texel1.a);
    else if (v == 10u) r = vec3(primColor.a);
    else if (v == 11u) r = vec3(i.shade.a);
    else if (v == 12u) r = vec3(envColor.a);
    else if (v == 13u) r = vec3(i.lodFrac);
    else if (v == 14u) r = vec3(primLODFrac);
    else if (v == 15u) r = vec3(convertK5);
    return r;
}

vec3 colorD(uint v, vec4 combined, CombinerInputs i) {
    vec3 r = vec3(0.0);
    if (v == 0u)
        r = combined.rgb;
    else if (v == 1u)
        r = i.texel0.rgb;
    else if (v == 2u)
        r = i.texel1.rgb;
    else if (v == 3u)
        r = primColor.rgb;
    else if (v == 4u)
        r = i.shade.rgb;
    else if (v == 5u)
        r = envColor.rgb;
    else if (v == 6u)
        r = vec3(1.0);
    return r;
}

// Alpha A, B and D share one table; C has its own.
float alphaABD(uint v, vec4 combined, CombinerInputs i) {
    float r = 0.0;
    if (v == 0u)
        r = combined.a;
    else if (v == 1u)
        r = i.texel0.a;
    else if (v == 2u)
        r = i.texel1.a;
    else if (v == 3u)
        r = primColor.a;
    else if (v == 4u)
        r = i.shade.a;
    else if (v == 5u)
        r = envColor.a;
    else if (v == 6u)
        r = 1.0;
    return r;
}

float alphaC(uint v, CombinerInputs i) {
    float r = 0.0;
    if (v == 0u) r = i.lodFrac;
    else if (v == 1u) r = i.texel0.a;
    else if (v == 2u) r = i.texel1.a;
    else if (v == 3u) r = primColor.a;
    else if (v == 4u) r = i.shade.a;
    else if (v == 5u) r = envColor.a;
    else if (v == 6u) r = primLODFrac;
    return r;
}

vec4 combine(uint a, uint b, uint c, uint d, uint aa, uint ab, uint ac, uint ad, vec4 combined, CombinerInputs i) {
    vec3 rgb = (colorA(a, combined, i) - colorB(b, combined, i)) * colorC(c, combined, i) + colorD(d, combined, i);
    float alpha = (alphaABD(aa, combined, i) - alphaABD(ab, combined, i)) * alphaC(ac, i) + alphaABD(ad, combined, i);
    return clamp(vec4(rgb, alpha), 0.0, 1.0);
}

#ifdef BLENDER
// Whether a combiner cycle (colour A, B, C, D and alpha A, B, C, D
// selectors) reads texel t (1 or 2).
bool cycleUsesTexel(uint a, uint b, uint c, uint d, uint aa, uint ab, uint ac, uint ad, uint t) {
    return a == t || b == t || c == t || c == t + 7u || d == t || aa == t || ab == t || ac == t || ad == t;
}

// Whether the draw's combiner reads texel t: the second cycle's fields in
// every mode, the first cycle's too in two-cycle mode.
bool combinerUsesTexel(uint cL, uint cH, uint cycleType, uint t) {
    bool second = cycleUsesTexel((cL >> 5) & 0xFu, (cH >> 24) & 0xFu, cL & 0x1Fu, (cH >> 6) & 7u, (cH >> 21) & 7u,
                                 (cH >> 3) & 7u, (cH >> 18) & 7u, cH & 7u, t);
    bool first = cycleUsesTexel((cL >> 20) & 0xFu, (cH >> 28) & 0xFu, (cL >> 15) & 0x1Fu, (cH >> 15) & 7u,
                                (cL >> 12) & 7u, (cH >> 12) & 7u, (cL >> 9) & 7u, (cH >> 9) & 7u, t);
    return second || (cycleType == 1u && first);
}

// A blender cycle reads memory when its P or M input is the framebuffer colour
// and its weight is not zero.
bool cycleReadsMemory(uint p, uint a, uint m, uint b) { return (p == 1u && a != 3u) || (m == 1u && b != 3u); }

// Whether the draw blends with the colour in memory (fill and copy never do).
bool blendsWithMemory(uint otherL, uint cycleType) {
    bool force = (otherL & 0x4000u) != 0u;
    bool first = cycleReadsMemory((otherL >> 30) & 3u, (otherL >> 26) & 3u, (otherL >> 22) & 3u, (otherL >> 18) & 3u);
    bool second = cycleReadsMemory((otherL >> 28) & 3u, (otherL >> 24) & 3u, (otherL >> 20) & 3u, (otherL >> 16) & 3u);
    bool r = false;
    if (cycleType == 0u) {
        r = force ? first : ((otherL >> 30) & 3u) == 1u;
    } else if (cycleType == 1u) {
        r = force ? (second || first) : (((otherL >> 28) & 3u) == 1u || first);
    }
    return r;
}

// The chroma key of a combined colour (8-bit channels): per channel 1 at the
// key's centre, falling by scale / 256 for each step away from it from the
// width (4.8) down, clamped to 0..1; the key is the least of the three. 1
// means fully keyed.
float chromaKey(vec3 color) {
    vec3 c = floor(color * 255.0 + 0.5);
    vec3 centre = floor(keyCenter * 255.0 + 0.5);
    vec3 scale = floor(keyScale * 255.0 + 0.5);
    vec3 k = clamp((keyWidth - abs(c - centre) * scale) / 256.0, 0.0, 1.0);
    return min(k.r, min(k.g, k.b));
}

// The mip level of a texel footprint (the most texels a pixel step moves
// along s or t) among `levels` tiles, and the LOD fraction between it and the
// next, in 8-bit steps: below one texel level 0 and fraction 0; from level l
// = floor(log2) up the fraction is footprint / 2^l - 1; at or past the last
// level the last level with fraction 1.
struct MipLevel {
    uint level;
    float frac;
};

MipLevel mipLevel(float footprint, uint levels) {
    uint last = levels > 0u ? levels - 1u : 0u;
    MipLevel m;
    m.level = 0u;
    m.frac = 0.0;
    if (footprint >= 1.0) {
        // floor(log2) and its power of two exactly, from the float's exponent.
        uint l = (floatBitsToUint(footprint) >> 23) - 127u;
        if (l < last) {
            m.level = l;
            float f = footprint / uintBitsToFloat((l + 127u) << 23) - 1.0;
            m.frac = min(floor(f * 256.0), 255.0) / 255.0;
        } else {
            m.level = last;
            m.frac = 1.0;
        }
    }
    return m;
}

// The alpha compare in the console's 8-bit steps (bits 0-1 of the low
// other-mode word: 1 threshold, 3 dither): a pixel is written only when its
// alpha is at least the blend colour's alpha, or the pixel's random value.
bool failsAlphaCompare(uint otherL, float alpha, uint noise) {
    uint mode = otherL & 3u;
    uint a = uint(round(alpha * 255.0));
    bool fails = false;
    if (mode == 1u)
        fails = a < uint(round(blendColor.a * 255.0));
    else if (mode == 3u)
        fails = a < ((noise >> 8) & 0xFFu);
    return fails;
}

vec3 blenderColor(uint v, vec3 pixel) {
    vec3 r = pixel;
    if (v == 2u)
        r = blendColor.rgb;
    else if (v == 3u)
        r = fogColor.rgb;
    return r;
}

float blenderAlpha(uint v, float pixelAlpha, vec4 shade) {
    float r = pixelAlpha;
    if (v == 1u)
        r = fogColor.a;
    else if (v == 2u)
        r = shade.a;
    else if (v == 3u)
        r = 0.0;
    return r;
}

// The B weight: 1 - A, memory alpha (taken as 1), one, zero.
float blenderWeightB(uint v, float a) {
    float r = 1.0 - a;
    if (v == 1u || v == 2u)
        r = 1.0;
    else if (v == 3u)
        r = 0.0;
    return r;
}

// A blender value: colour x plus memory's colour times y.
struct BlenderValue {
    vec3 x;
    float y;
};

// P or M: 0 the pixel (in the second of two cycles the first's result),
// 1 memory, 2 the blend colour, 3 the fog colour.
BlenderValue blenderInput(uint v, BlenderValue pixel) {
    BlenderValue r = pixel;
    if (v == 1u) {
        r.x = vec3(0.0);
        r.y = 1.0;
    } else if (v >= 2u) {
        r.x = blenderColor(v, pixel.x);
        r.y = 0.0;
    }
    return r;
}

// One blender cycle, P * A + M * B.
BlenderValue blenderCycle(uint p, uint a, uint m, uint b, BlenderValue pixel, float pixelAlpha, vec4 shade) {
    float w = blenderAlpha(a, pixelAlpha, shade);
    float wb = blenderWeightB(b, w);
    BlenderValue vp = blenderInput(p, pixel);
    BlenderValue vm = blenderInput(m, pixel);
    BlenderValue r;
    r.x = vp.x * w + vm.x * wb;
    r.y = vp.y * w + vm.y * wb;
    return r;
}

// What the pipeline's blend takes from a cycle that reaches memory, x plus
// memory times y: the target becomes colour * weight + memory * (1 - weight),
// so weight = 1 - y and colour = x / weight, each within 0..1. A memory
// weight of 1 or more leaves memory as it is.
struct BlendOutputs {
    vec3 color;
    float weight;
};

BlendOutputs blendOutputs(BlenderValue v) {
    BlendOutputs o;
    o.weight = 1.0 - clamp(v.y, 0.0, 1.0);
    // (A select, not a branch: a weight of 0 leaves nothing to divide.)
    o.color = mix(vec3(0.0), clamp(v.x / o.weight, 0.0, 1.0), bvec3(o.weight > 0.0));
    return o;
}

// The fill register's colour at render column x: one RGBA8888 word for 32-bit
// pixels, else the RGBA5551 word of the column's parity (even columns high).
vec4 fillColorAt(uint x) {
    vec4 r = unpackUnorm4x8(((fillColor & 0xFFu) << 24) | ((fillColor & 0xFF00u) << 8) | ((fillColor >> 8) & 0xFF00u) |
                            (fillColor >> 24));
    if ((drawKind & 2u) == 0u) {
        uint w = (x & 1u) == 0u ? (fillColor >> 16) : (fillColor & 0xFFFFu);
        r = vec4(rgba16Texel(w)) / 255.0;
    }
    return r;
}
#endif

// A call the inspector highlights is drawn tinted: its colour mixed with the
// highlight colour (RGBA8, red in the high byte) by the highlight's alpha.
// A select, not a branch: with no highlight (0) the weight is 0 and the colour
// stays exactly as it is, and specialised programs keep no branch for it.
void applyHighlight(uint highlight) {
    vec4 h = unpackUnorm4x8(highlight).wzyx;
    PSOutput.rgb = mix(PSOutput.rgb, h.rgb, h.a);
}

void main() {
    RenderIndicesRecord indices = instanceRenderIndices[renderIndex];
    RDPParamsRecord rdp = instanceRDPParams[indices.instanceIndex];
    primColor = rdp.primColor;
    envColor = rdp.envColor;
    // The record holds the 8-bit register over 256; as an input it is over 255.
    primLODFrac = floor(rdp.primLOD.x * 256.0 + 0.5) / 255.0;
    keyCenter = rdp.keyCenter;
    // The scale lane holds the scale (bits 0-7) and the width (bits 8-19).
    uvec3 keyFields = uvec3(rdp.keyScale);
    keyScale = vec3(keyFields & 0xFFu) / 255.0;
    keyWidth = vec3(keyFields >> 8);
    // K4 and K5 are 9-bit signed.
    convertK4 = float((rdp.convertK[4] << 23) >> 23) / 255.0;
    convertK5 = float((rdp.convertK[5] << 23) >> 23) / 255.0;
#ifdef BLENDER
    RasterDrawRecord draw = rasterDraws[renderIndex];
    // The colours as the console's 8-bit registers hold them.
    blendColor = floor(rdp.blendColor * 255.0 + 0.5) / 255.0;
    fogColor = floor(rdp.fogColor * 255.0 + 0.5) / 255.0;
    drawKind = draw.kind;
    fillColor = draw.fillColor;
    uint tileIndex = indices.rdpTileIndex;
    vec4 rect = draw.rect;
#endif
    // The draw's words: fixed in a specialised program, else its call's record.
#ifdef SPECIALIZED
    uint rpCcL = rpColorCombinerL;
    uint rpCcH = rpColorCombinerH;
    uint rpOmH = rpOtherModeH;
    uint rpOmL = rpOtherModeL;
    uint rpFlags = rpFlagsValue;
#else
    RenderParamsRecord params = dynamicRenderParams[indices.instanceIndex];
    uint rpCcL = params.ccL;
    uint rpCcH = params.ccH;
    uint rpOmH = params.omH;
    uint rpOmL = params.omL;
    uint rpFlags = params.flags;
#endif
    uint cycleType = (rpOmH >> 20) & 3u;
    CombinerInputs inputs;
#ifdef SMOOTH_ONLY
    inputs.shade = shadeColor;
#else
    inputs.shade = (rpFlags & 8u) != 0u ? shadeColor : flatColor;
#endif
    inputs.texel0 = vec4(0.0);
    inputs.texel1 = vec4(0.0);
    inputs.noise = 0.0;
    inputs.lodFrac = 0.0;
#ifdef BLENDER
    uvec2 pixel = uvec2(gl_FragCoord.xy);
    uint noise = pixelNoise(pixel, frameCount);
    inputs.noise = float(noise >> 24) / 255.0;
    if (cycleType == 3u) {
        PSOutput = fillColorAt(pixel.x);
        PSAlpha = vec4(0.0, 0.0, 0.0, 1.0);
        applyHighlight(indices.highlightColor);
        return;
    }
    // Texture coordinates in S10.5: rectangles step from their top-left pixel,
    // flipped ones with s down the rows and t along them.
    // (Selects, not branches, so that specialised programs drop them unused.)
    vec2 rectOffset = vec2(pixel) - floor(rect.xy);
    rectOffset = mix(rectOffset, rectOffset.yx, bvec2((drawKind & 4u) != 0u));
    vec2 rectST = draw.texStart + rectOffset * draw.texStep;
    vec2 st = mix(texCoord, rectST, bvec2((drawKind & 1u) != 0u));
    ivec2 fixedST = ivec2(floor(st * 32.0));
    // With LOD on, the footprint picks the tile of texel 0 among the call's
    // levels, texel 1 takes the next, and the fraction between them is an input.
    // Rectangles step by their texture steps; triangles by the coordinates'
    // change between neighbouring pixels.
    vec2 footprintX = abs(dFdx(texCoord));
    vec2 footprintY = abs(dFdy(texCoord));
    vec2 stepFootprint = abs(draw.texStep);
    footprintX = mix(footprintX, stepFootprint, bvec2((drawKind & 1u) != 0u));
    footprintY = mix(footprintY, stepFootprint, bvec2((drawKind & 1u) != 0u));
    uint tile0 = tileIndex;
    uint tile1 = tileIndex + 1u;
    if ((rpOmH & 0x10000u) != 0u && cycleType != 2u) {
        MipLevel m = mipLevel(max(max(footprintX.x, footprintX.y), max(footprintY.x, footprintY.y)),
                              indices.rdpTileCount);
        tile0 = tileIndex + m.level;
        tile1 = tileIndex + min(m.level + 1u, max(indices.rdpTileCount, 1u) - 1u);
        inputs.lodFrac = m.frac;
    }
    uint texFilter = cycleType == 2u ? 0u : (rpOmH >> 12) & 3u;
    uint tlutType = (rpOmH >> 14) & 3u;
    if (cycleType == 2u || combinerUsesTexel(rpCcL, rpCcH, cycleType, 1u)) {
        inputs.texel0 = vec4(sampleTile(tile0, fixedST, texFilter, tlutType)) / 255.0;
    }
    if (cycleType == 2u) {
        // Copy mode writes texel 0 as it is; the alpha compare keeps texels
        // whose alpha is not zero.
        if ((rpOmL & 1u) != 0u && inputs.texel0.a == 0.0) {
            discard;
        }
        PSOutput = inputs.texel0;
        PSAlpha = vec4(0.0, 0.0, 0.0, 1.0);
        applyHighlight(indices.highlightColor);
        return;
    }
    if (combinerUsesTexel(rpCcL, rpCcH, cycleType, 2u)) {
        inputs.texel1 = vec4(sampleTile(tile1, fixedST, texFilter, tlutType)) / 255.0;
    }
#endif
    vec4 combined = vec4(0.0);
    if (cycleType == 1u) {
        combined =
            combine((rpCcL >> 20) & 0xFu, (rpCcH >> 28) & 0xFu, (rpCcL >> 15) & 0x1Fu, (rpCcH >> 15) & 7u,
                    (rpCcL >> 12) & 7u, (rpCcH >> 12) & 7u, (rpCcL >> 9) & 7u, (rpCcH >> 9) & 7u, combined, inputs);
    }
    vec4 result = combine((rpCcL >> 5) & 0xFu, (rpCcH >> 24) & 0xFu, rpCcL & 0x1Fu, (rpCcH >> 6) & 7u,
                          (rpCcH >> 21) & 7u, (rpCcH >> 3) & 7u, (rpCcH >> 18) & 7u, rpCcH & 7u, combined, inputs);
#ifdef BLENDER
    if ((rpOmH & 0x100u) != 0u) {
        // Keyed: fully keyed pixels are not written, the soft edge fades the
        // pixel's alpha.
        float key = chromaKey(result.rgb);
        if (key >= 1.0) {
            discard;
        }
        result.a *= 1.0 - key;
    }
    if (failsAlphaCompare(rpOmL, result.a, noise)) {
        discard;
    }
    // The first blender cycle of two, then the cycle whose result reaches
    // memory (the first in one-cycle mode, the second in two-cycle mode),
    // each P * A + M * B, as colours plus a part of memory.
    BlenderValue blended;
    blended.x = result.rgb;
    blended.y = 0.0;
    if (cycleType == 1u) {
        blended = blenderCycle((rpOmL >> 30) & 3u, (rpOmL >> 26) & 3u, (rpOmL >> 22) & 3u, (rpOmL >> 18) & 3u, blended,
                             result.a, inputs.shade);
    }
    uint shift = cycleType == 1u ? 16u : 18u;
    uint p = (rpOmL >> (shift + 12u)) & 3u;
    uint a = (rpOmL >> (shift + 8u)) & 3u;
    uint m = (rpOmL >> (shift + 4u)) & 3u;
    uint b = (rpOmL >> shift) & 3u;
    vec3 color = blenderInput(p, blended).x;
    float alpha = 1.0;
    if (blendsWithMemory(rpOmL, cycleType)) {
        BlendOutputs o = blendOutputs(blenderCycle(p, a, m, b, blended, result.a, inputs.shade));
        color = o.color;
        alpha = o.weight;
    } else if ((rpOmL & 0x4000u) != 0u && p != 1u && m != 1u) {
        // Forced blending of two inputs that are not memory.
        color = clamp(blenderCycle(p, a, m, b, blended, result.a, inputs.shade).x, 0.0, 1.0);
    }
    PSOutput = vec4(color, result.a);
    PSAlpha = vec4(0.0, 0.0, 0.0, alpha);
#else
    PSOutput = result;
#endif
    applyHighlight(indices.highlightColor);
}
