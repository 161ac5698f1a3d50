#version 450
#extension GL_EXT_scalar_block_layout : require
#extension GL_GOOGLE_include_directive : require
// The post-blend dither noise, drawn over a draw's pixels a second time with
// additive (or reverse-subtractive) blending: up to seven 8-bit steps per
// pixel, the size of the console's colour dither, scaled by
// `ditherNoiseStrength`. The adding and the subtracting program use two
// independent streams, so that together they leave the mean colour; with
// NOISE_ALT the subtracting program uses the adding program's stream, for
// the negative noise alone.

#define BLENDER 1
#include "raster_noise.glsl"
#include "raster_params.glsl"

// The ubershader's vertex outputs, consumed by the alpha that the pipeline
// weighs by zero.
layout(location = 0) in vec4 shadeColor;
layout(location = 1) flat in vec4 flatColor;
layout(location = 2) in vec2 texCoord;
layout(location = 0) out vec4 PSOutput;

void main() {
    uint seed = frameCount;
#if defined(NOISE_SUB) && !defined(NOISE_ALT)
    seed ^= 0x5BD1E995u;
#endif
    uint h = pixelNoise(uvec2(gl_FragCoord.xy), seed);
    float n = float((h >> 24) & 7u) / 255.0 * ditherNoiseStrength;
    PSOutput = vec4(vec3(n), shadeColor.a + flatColor.a + texCoord.x);
}
