#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Downsamples by averaging the block of input texels behind each output
// pixel, shifted by the misalignment and clamped to the input. The output is
// 8 bits per channel unless OUTPUT_FORMAT names another (rgba16 for the
// high-colour targets).

layout(local_size_x = 8, local_size_y = 8) in;

layout(push_constant) uniform BoxFilterCB {
  ivec2 Resolution;
  ivec2 ResolutionScale;
  ivec2 Misalignment;
};

layout(set = 0, binding = 1) uniform texture2D gInput;
#ifndef OUTPUT_FORMAT
#define OUTPUT_FORMAT rgba8
#endif
layout(set = 0, binding = 2, OUTPUT_FORMAT) uniform writeonly image2D gOutput;

void main() {
  ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  ivec2 outputSize = imageSize(gOutput);
  if (p.x >= outputSize.x || p.y >= outputSize.y) return;
  vec4 sum = vec4(0.0);
  for (int j = 0; j < ResolutionScale.y; j++) {
    for (int i = 0; i < ResolutionScale.x; i++) {
      ivec2 q = clamp(p * ResolutionScale + ivec2(i, j) + Misalignment, ivec2(0), Resolution - 1);
      sum += texelFetch(gInput, q, 0);
    }
  }
  imageStore(gOutput, p, sum / float(ResolutionScale.x * ResolutionScale.y));
}
