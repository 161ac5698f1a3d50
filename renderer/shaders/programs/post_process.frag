#version 450
#extension GL_GOOGLE_include_directive : require
// The final image: motion blur along each pixel's flow when asked for, then
// exposure by the average luminance and a linear tone map between the black
// and white points.

#define RT_PARAMS_BINDING 0
#include "rt_params.glsl"
layout(set = 0, binding = 1) uniform texture2D gInput;
layout(set = 0, binding = 2) uniform texture2D gFlow;
layout(set = 0, binding = 3) uniform texture2D gLumaAvg;
layout(set = 0, binding = 4) uniform sampler gSampler;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

vec4 at(texture2D t, vec2 u) { return texture(sampler2D(t, gSampler), u); }

void main() {
  vec2 u = TEXCOORD0;
  vec2 f = at(gFlow, u).xy / resolution.xy;
  vec3 color;
  if (motionBlurStrength > 0.0 && motionBlurSamples > 0u && length(f) > 1e-6) {
    vec3 sum = vec3(0.0);
    for (uint i = 0u; i < motionBlurSamples; i++) {
      vec2 q = u - f * motionBlurStrength * 0.5 + f * float(i) * motionBlurStrength / float(motionBlurSamples);
      sum += at(gInput, clamp(q, 0.0, 1.0)).rgb;
    }
    color = sum / float(motionBlurSamples);
  } else {
    color = at(gInput, u).rgb;
  }
  vec3 rgb = max(color, 0.0) * tonemapExposure / at(gLumaAvg, vec2(0.0)).x;
  PSOutput = vec4(clamp((rgb - tonemapBlack) / (tonemapWhite - tonemapBlack), 0.0, 1.0), 1.0);
}
