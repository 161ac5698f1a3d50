#version 450
#extension GL_EXT_scalar_block_layout : require
// The pixel stage of the raster programs: the console's colour combiner,
// (A - B) * C + D per channel for colour and alpha, with the inputs that need
// no texture (primitive, shade, environment, constants). One-cycle mode runs
// the second cycle's settings; two-cycle mode feeds the first cycle's result
// to the second as "combined".
//
// Built with BLENDER, the program also runs the console's blender as far as a
// dual-source blend can: the second output's alpha weighs the pixel against
// the colour in memory (1 when the draw does not blend), and the alpha compare
// drops pixels whose combined alpha is below the blend colour's alpha. With
// SPECIALIZED the draw's words come from specialisation constants instead of
// the push constants, so that the specialiser can fold them; with SMOOTH_ONLY
// there is no flat colour input.

layout(push_constant, scalar) uniform RasterParams {
  vec2 resolution;
  uint kind;
  uint flags;
  vec4 rect;
  vec4 primColor;
  vec4 envColor;
  uint ccL;
  uint ccH;
  uint omH;
  float primDepth;
#ifdef BLENDER
  uint omL;
  uint padding0;
  uint padding1;
  uint padding2;
  vec4 blendColor;
  vec4 fogColor;
#endif
};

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
layout(location = 0) out vec4 PSOutput;
#ifdef BLENDER
layout(location = 0, index = 1) out vec4 PSAlpha;
#endif

vec3 colorA(uint v, vec4 combined, vec4 shade) {
  vec3 r = vec3(0.0);
  if (v == 0u) r = combined.rgb;
  else if (v == 3u) r = primColor.rgb;
  else if (v == 4u) r = shade.rgb;
  else if (v == 5u) r = envColor.rgb;
  else if (v == 6u) r = vec3(1.0);
  return r;
}

vec3 colorB(uint v, vec4 combined, vec4 shade) {
  vec3 r = vec3(0.0);
  if (v == 0u) r = combined.rgb;
  else if (v == 3u) r = primColor.rgb;
  else if (v == 4u) r = shade.rgb;
  else if (v == 5u) r = envColor.rgb;
  return r;
}

vec3 colorC(uint v, vec4 combined, vec4 shade) {
  vec3 r = vec3(0.0);
  if (v == 0u) r = combined.rgb;
  else if (v == 3u) r = primColor.rgb;
  else if (v == 4u) r = shade.rgb;
  else if (v == 5u) r = envColor.rgb;
  else if (v == 7u) r = vec3(combined.a);
  else if (v == 10u) r = vec3(primColor.a);
  else if (v == 11u) r = vec3(shade.a);
  else if (v == 12u) r = vec3(envColor.a);
  return r;
}

vec3 colorD(uint v, vec4 combined, vec4 shade) {
  vec3 r = vec3(0.0);
  if (v == 0u) r = combined.rgb;
  else if (v == 3u) r = primColor.rgb;
  else if (v == 4u) r = shade.rgb;
  else if (v == 5u) r = envColor.rgb;
  else if (v == 6u) r = vec3(1.0);
  return r;
}

// Alpha A, B and D share one table; C has its own.
float alphaABD(uint v, vec4 combined, vec4 shade) {
  float r = 0.0;
  if (v == 0u) r = combined.a;
  else if (v == 3u) r = primColor.a;
  else if (v == 4u) r = shade.a;
  else if (v == 5u) r = envColor.a;
  else if (v == 6u) r = 1.0;
  return r;
}

float alphaC(uint v, vec4 shade) {
  float r = 0.0;
  if (v == 3u) r = primColor.a;
  else if (v == 4u) r = shade.a;
  else if (v == 5u) r = envColor.a;
  return r;
}

vec4 combine(uint a, uint b, uint c, uint d, uint aa, uint ab, uint ac, uint ad, vec4 combined, vec4 shade) {
  vec3 rgb = (colorA(a, combined, shade) - colorB(b, combined, shade)) * colorC(c, combined, shade) +
             colorD(d, combined, shade);
  float alpha = (alphaABD(aa, combined, shade) - alphaABD(ab, combined, shade)) * alphaC(ac, shade) +
                alphaABD(ad, combined, shade);
  return clamp(vec4(rgb, alpha), 0.0, 1.0);
}

#ifdef BLENDER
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

// The threshold alpha compare, in the console's 8-bit steps: a pixel is
// written only when its alpha is at least the blend colour's. Fill mode does
// not compare.
bool failsAlphaCompare(uint otherL, uint cycleType, float alpha) {
  bool threshold = (otherL & 3u) == 1u && cycleType != 3u;
  return threshold && uint(round(alpha * 255.0)) < uint(round(blendColor.a * 255.0));
}

vec3 blenderColor(uint v, vec3 pixel) {
  vec3 r = pixel;
  if (v == 2u) r = blendColor.rgb;
  else if (v == 3u) r = fogColor.rgb;
  return r;
}

float blenderAlpha(uint v, float pixelAlpha, vec4 shade) {
  float r = pixelAlpha;
  if (v == 1u) r = fogColor.a;
  else if (v == 2u) r = shade.a;
  else if (v == 3u) r = 0.0;
  return r;
}
#endif

void main() {
  uint rpCcL = ccL;
  uint rpCcH = ccH;
  uint rpOmH = omH;
  uint rpFlags = flags;
#ifdef BLENDER
  uint rpOmL = omL;
#endif
#ifdef SPECIALIZED
  rpCcL = rpColorCombinerL;
  rpCcH = rpColorCombinerH;
  rpOmH = rpOtherModeH;
  rpOmL = rpOtherModeL;
  rpFlags = rpFlagsValue;
#endif
  uint cycleType = (rpOmH >> 20) & 3u;
#ifdef SMOOTH_ONLY
  vec4 shade = shadeColor;
#else
  vec4 shade = (rpFlags & 8u) != 0u ? shadeColor : flatColor;
#endif
  vec4 combined = vec4(0.0);
  if (cycleType == 1u) {
    combined = combine((rpCcL >> 20) & 0xFu, (rpCcH >> 28) & 0xFu, (rpCcL >> 15) & 0x1Fu, (rpCcH >> 15) & 7u,
                       (rpCcL >> 12) & 7u, (rpCcH >> 12) & 7u, (rpCcL >> 9) & 7u, (rpCcH >> 9) & 7u, combined, shade);
  }
  vec4 result = combine((rpCcL >> 5) & 0xFu, (rpCcH >> 24) & 0xFu, rpCcL & 0x1Fu, (rpCcH >> 6) & 7u,
                        (rpCcH >> 21) & 7u, (rpCcH >> 3) & 7u, (rpCcH >> 18) & 7u, rpCcH & 7u, combined, shade);
#ifdef BLENDER
  if (failsAlphaCompare(rpOmL, cycleType, result.a)) {
    discard;
  }
  // The cycle whose result reaches memory: the first in one-cycle mode, the
  // second in two-cycle mode.
  uint shift = cycleType == 1u ? 16u : 18u;
  uint p = (rpOmL >> (shift + 12u)) & 3u;
  uint a = (rpOmL >> (shift + 8u)) & 3u;
  uint m = (rpOmL >> (shift + 4u)) & 3u;
  float weight = blenderAlpha(a, result.a, shade);
  vec3 color = blenderColor(p, result.rgb);
  float alpha = 1.0;
  if (blendsWithMemory(rpOmL, cycleType)) {
    if (m == 1u && p != 1u) {
      alpha = weight;
    } else if (p == 1u && m != 1u) {
      color = blenderColor(m, result.rgb);
      alpha = 1.0 - weight;
    }
  }
  PSOutput = vec4(color, result.a);
  PSAlpha = vec4(0.0, 0.0, 0.0, alpha);
#else
  PSOutput = result;
#endif
}
