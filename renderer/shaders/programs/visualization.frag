#version 450
#extension GL_GOOGLE_include_directive : require
// Shows one intermediate raytracing image, chosen by visualizationMode, read
// at the pixel under TEXCOORD0 x resolution: positions, normals, specular,
// diffuse colour, instance ids as colours, the lights before and after
// filtering, reflection, refraction, transparency, the motion vectors as one
// line per 32 x 32 cell, and the masks and depth as grey.

#define RT_PARAMS_BINDING 25
#include "rt_params.glsl"
#include "fb_common.glsl"

layout(set = 0, binding = 46, rgba32f) uniform readonly image2D gShadingPosition;
layout(set = 0, binding = 47, rgba32f) uniform readonly image2D gShadingNormal;
layout(set = 0, binding = 48, rgba32f) uniform readonly image2D gShadingSpecular;
layout(set = 0, binding = 49, rgba32f) uniform readonly image2D gDiffuse;
layout(set = 0, binding = 50, r32i) uniform readonly iimage2D gInstanceId;
layout(set = 0, binding = 51, rgba32f) uniform readonly image2D gDirectLightAccum;
layout(set = 0, binding = 52, rgba32f) uniform readonly image2D gIndirectLightAccum;
layout(set = 0, binding = 53, rgba32f) uniform readonly image2D gReflection;
layout(set = 0, binding = 54, rgba32f) uniform readonly image2D gRefraction;
layout(set = 0, binding = 55, rgba32f) uniform readonly image2D gTransparent;
layout(set = 0, binding = 56, rgba32f) uniform readonly image2D gFlow;
layout(set = 0, binding = 57, rgba32f) uniform readonly image2D gReactiveMask;
layout(set = 0, binding = 58, rgba32f) uniform readonly image2D gLockMask;
layout(set = 0, binding = 60, rgba32f) uniform readonly image2D gDepth;
layout(set = 0, binding = 65, rgba32f) uniform readonly image2D gFilteredDirectLight;
layout(set = 0, binding = 66, rgba32f) uniform readonly image2D gFilteredIndirectLight;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

const float inverseGamma = 0.4545455;

vec4 gammaOf(vec4 c) { return vec4(pow(c.rgb, vec3(inverseGamma)), 1.0); }
vec4 rgbOf(vec4 c) { return vec4(c.rgb, 1.0); }
vec4 greyOf(vec4 c) { return vec4(c.rrr, 1.0); }

// A colour for an instance id: three steps of a linear congruential
// generator seeded by the id's TEA mix.
vec4 instanceColor(int id) {
  vec4 c = vec4(0.0);
  if (id >= 0) {
    uint r = teaMix(uint(id), 0u);
    for (int i = 0; i < 3; i++) {
      r = 1664525u * r + 1013904223u;
      c[i] = float(r & 0xFFFFFFu) / 16777216.0;
    }
    c.a = 1.0;
  }
  return c;
}

// White on the segment from each 32 x 32 cell's centre along its flow.
vec4 motionVector(vec2 p) {
  vec2 c = floor(p / 32.0) * 32.0 + 16.0;
  vec2 e = c + imageLoad(gFlow, ivec2(roundEven(c))).xy;
  vec2 d = e - c;
  float along = dot(d, d) > 0.0 ? clamp(dot(p - c, d) / dot(d, d), 0.0, 1.0) : 0.0;
  return length(p - (c + d * along)) < 1.0 ? vec4(1.0) : vec4(0.0);
}

void main() {
  vec2 p = TEXCOORD0 * resolution.xy;
  ivec2 q = ivec2(uvec2(p));
  vec4 o = vec4(0.5, 0.5, 0.5, 1.0);
  switch (visualizationMode) {
    case 1: o = rgbOf(imageLoad(gShadingPosition, q)); break;
    case 2: o = vec4((imageLoad(gShadingNormal, q).rgb + 1.0) * 0.5, 1.0); break;
    case 3: o = rgbOf(imageLoad(gShadingSpecular, q)); break;
    case 4: o = gammaOf(imageLoad(gDiffuse, q)); break;
    case 5: o = instanceColor(imageLoad(gInstanceId, q).r); break;
    case 6: o = gammaOf(imageLoad(gDirectLightAccum, q)); break;
    case 7: o = gammaOf(imageLoad(gFilteredDirectLight, q)); break;
    case 8: o = gammaOf(imageLoad(gIndirectLightAccum, q)); break;
    case 9: o = gammaOf(imageLoad(gFilteredIndirectLight, q)); break;
    case 10: o = rgbOf(imageLoad(gReflection, q)); break;
    case 11: o = rgbOf(imageLoad(gRefraction, q)); break;
    case 12: o = rgbOf(imageLoad(gTransparent, q)); break;
    case 13: o = motionVector(p); break;
    case 14: o = greyOf(imageLoad(gReactiveMask, q)); break;
    case 15: o = greyOf(imageLoad(gLockMask, q)); break;
    case 16: o = greyOf(imageLoad(gDepth, q)); break;
    default: break;
  }
  PSOutput = o;
}
