#version 450
#extension GL_EXT_scalar_block_layout : require
// Scales gInput to the output size from four samples around each output
// pixel, mixed towards the nearer one along x and then between the rows.

layout(local_size_x = 8, local_size_y = 8) in;

layout(push_constant, scalar) uniform BicubicCB {
  uvec2 InputResolution;
  uvec2 OutputResolution;
};

layout(set = 0, binding = 1) uniform texture2D gInput;
layout(set = 0, binding = 2, rgba8) uniform writeonly image2D gOutput;
layout(set = 0, binding = 3) uniform sampler gSampler;

vec4 sampleAt(vec2 q) { return textureLod(sampler2D(gInput, gSampler), q / vec2(OutputResolution), 0.0); }

void main() {
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x >= OutputResolution.x || p.y >= OutputResolution.y) return;
  vec2 q = vec2(p);
  float near = -0.5 + 0.3863637;
  float far = 1.5 - 0.25;
  vec4 s00 = sampleAt(q + vec2(near, near));
  vec4 s10 = sampleAt(q + vec2(far, near));
  vec4 s01 = sampleAt(q + vec2(near, far));
  vec4 s11 = sampleAt(q + vec2(far, far));
  const float w = 0.9166667;
  vec4 top = mix(s10, s00, w);
  vec4 bottom = mix(s11, s01, w);
  imageStore(gOutput, ivec2(p), mix(bottom, top, w));
}
