#version 450
#extension GL_EXT_scalar_block_layout : require
// The pixel stage of the raster programs: the console's colour combiner,
// (A - B) * C + D per channel for colour and alpha, with the inputs that need
// no texture (primitive, shade, environment, constants). One-cycle mode runs
// the second cycle's settings; two-cycle mode feeds the first cycle's result
// to the second as "combined".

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
};

layout(location = 0) in vec4 shadeColor;
layout(location = 1) flat in vec4 flatColor;
layout(location = 0) out vec4 PSOutput;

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

void main() {
  uint cycleType = (omH >> 20) & 3u;
  vec4 shade = (flags & 8u) != 0u ? shadeColor : flatColor;
  vec4 combined = vec4(0.0);
  if (cycleType == 1u) {
    combined = combine((ccL >> 20) & 0xFu, (ccH >> 28) & 0xFu, (ccL >> 15) & 0x1Fu, (ccH >> 15) & 7u,
                       (ccL >> 12) & 7u, (ccH >> 12) & 7u, (ccL >> 9) & 7u, (ccH >> 9) & 7u, combined, shade);
  }
  PSOutput = combine((ccL >> 5) & 0xFu, (ccH >> 24) & 0xFu, ccL & 0x1Fu, (ccH >> 6) & 7u, (ccH >> 21) & 7u,
                     (ccH >> 3) & 7u, (ccH >> 18) & 7u, ccH & 7u, combined, shade);
}
