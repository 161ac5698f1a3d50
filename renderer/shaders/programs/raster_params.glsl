// The push constants of the raster programs, one record per draw (the C++
// form is Lumo::RasterParams). The shader library's own raster pipeline reads
// the first 80 bytes only; the cache's programs (BLENDER) read all 128.
layout(push_constant, scalar) uniform RasterParams {
  vec2 resolution;  // render-target pixels
  uint kind;        // bit 0: rectangle, bit 1: 32-bit target pixels, bit 2: flipped rectangle
  uint flags;       // the draw's RenderParams flags (bit 3: smooth shading)
  vec4 rect;        // rectangles: left, top, right, bottom in render pixels
  vec4 primColor;
  vec4 envColor;
  uint ccL;
  uint ccH;
  uint omH;
  float primDepth;
#ifdef BLENDER
  uint omL;
  uint blendColorWord;  // RGBA8, red in bits 0-7
  uint fogColorWord;
  uint fillColor;  // one RGBA8888 word, or two RGBA5551 words (even x high)
  vec2 texStart;   // rectangles: s, t at the top-left pixel, in texels
  vec2 texStep;    // rectangles: texels per render pixel
  uint tileIndex;  // texel 0's tile record; texel 1's follows
  uint tmemIndex;  // the draw's TMEM image in the TMEM buffer, 1024 words each
  uint noiseSeed;
  float ditherNoiseStrength;
#endif
};
