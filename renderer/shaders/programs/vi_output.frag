#version 450
// Shows a colour image in the window: the video area of the image is
// stretched over the whole target, each window pixel taking the nearest
// image pixel.

layout(push_constant) uniform VideoInterfaceParams {
  vec2 textureResolution;
  vec2 videoResolution;
};

layout(set = 0, binding = 0) uniform texture2D gInput;
layout(set = 0, binding = 1) uniform sampler gSampler;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

void main() {
  vec2 a = TEXCOORD0 * videoResolution / textureResolution;
  vec2 half_texel = vec2(0.5) / textureResolution;
  vec2 limit = videoResolution / textureResolution;
  PSOutput = vec4(texture(sampler2D(gInput, gSampler), clamp(a, half_texel, limit - half_texel)).rgb, 1.0);
}
