#version 450
// The video-interface output: the video area of the console's picture,
// stretched over the target through the set's sampler, with gamma; black
// beyond the video area. With PIXEL the coordinate is first sharpened to
// texel centres, so that a linear sampler keeps every picture pixel a crisp
// block while blending only across the block edges
// (videoInterfacePixel).

layout(push_constant) uniform VideoInterfaceCB {
  vec2 videoResolution;
  vec2 textureResolution;
  float gamma;
};

layout(set = 0, binding = 1) uniform texture2D gInput;
layout(set = 0, binding = 2) uniform sampler gSampler;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

void main() {
#ifdef PIXEL
  vec2 u = TEXCOORD0 * videoResolution;
  vec2 f = floor(u + 0.5);
  vec2 sharp = clamp((u - f) / fwidth(u) + f, f - 0.5, f + 0.5);
  vec2 a = sharp / textureResolution;
#else
  vec2 a = TEXCOORD0 / textureResolution * videoResolution;
#endif
  vec2 limit = videoResolution / textureResolution;
  vec2 halfTexel = 0.5 / textureResolution;
  vec3 rgb = pow(texture(sampler2D(gInput, gSampler), clamp(a, halfTexel, limit - halfTexel)).rgb, vec3(gamma));
  rgb *= max(0.0, 1.0 - step(limit.x, a.x) - step(limit.y, a.y));
  PSOutput = vec4(rgb, 1.0);
}
