#version 450
// The final image: motion blur along each pixel's flow when asked for, then
// exposure by the average luminance and a linear tone map between the black
// and white points.

layout(set = 0, binding = 0, std140) uniform RtParams {
  mat4 view;
  mat4 viewI;
  mat4 projection;
  mat4 projectionI;
  mat4 viewProj;
  mat4 prevViewProj;
  vec4 cameraU;
  vec4 cameraV;
  vec4 cameraW;
  vec4 viewport;
  vec4 resolution;
  vec4 ambientBaseColor;
  vec4 ambientNoGIColor;
  vec4 eyeLightDiffuseColor;
  vec4 eyeLightSpecularColor;
  vec2 pixelJitter;
  float fovRadians;
  float nearDist;
  float farDist;
  float giDiffuseStrength;
  float giBackgroundStrength;
  float motionBlurStrength;
  float tonemapExposure;
  float tonemapWhite;
  float tonemapBlack;
  uint diSamples;
  uint giSamples;
  uint diReproject;
  uint giReproject;
  uint binaryLockMask;
  uint maxLights;
  uint motionBlurSamples;
  uint lightsCount;
  uint interleavedRastersCount;
  int visualizationMode;
};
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
