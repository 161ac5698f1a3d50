// Shared rules of the framebuffer programs: channel conversions, dither
// patterns, the noise seed and the console's word layouts.

// A channel to 8 bits: clamped, scaled and rounded half to even.
uint to8(float v) { return uint(roundEven(clamp(v, 0.0, 1.0) * 255.0)); }

uint swap16(uint w) { return ((w & 0xFFu) << 8) | ((w >> 8) & 0xFFu); }

uint swap32(uint w) {
  return (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
}

// Sixteen rounds of TEA over (seed, index): the noise dither's seed.
uint teaMix(uint seed, uint index) {
  uint s = 0u;
  uint a = seed;
  uint b = index;
  for (uint i = 0u; i < 16u; i++) {
    s += 0x9E3779B9u;
    a += ((b << 4) + 0xA341316Cu) ^ (b + s) ^ ((b >> 5) + 0xC8013EA4u);
    b += ((a << 4) + 0xAD90777Du) ^ (a + s) ^ ((a >> 5) + 0x7E95761Eu);
  }
  return a;
}

const uint magicSquare[16] = uint[16](0u, 6u, 1u, 7u, 4u, 2u, 5u, 3u, 3u, 5u, 2u, 4u, 7u, 1u, 6u, 0u);
const uint bayer[16] = uint[16](0u, 4u, 1u, 5u, 4u, 0u, 5u, 1u, 3u, 7u, 2u, 6u, 7u, 3u, 6u, 2u);

// The dither value of a pattern (0 magic square, 1 Bayer, 2 noise, 3 none).
uint ditherValue(uint pattern, uvec2 q, uint randomSeed) {
  uint i = (q.y & 3u) * 4u + (q.x & 3u);
  uint v = 0u;
  if (pattern == 0u) v = magicSquare[i];
  else if (pattern == 1u) v = bayer[i];
  else if (pattern == 2u) v = randomSeed & 7u;
  return v;
}

// A colour as a 16-bit RGBA word (5 bits per channel and the coverage bit).
uint encodeRGBA16(vec4 c, uint dither, uint highColor) {
  uint r = min(to8(c.r) + dither, 255u) >> 3;
  uint g = min(to8(c.g) + dither, 255u) >> 3;
  uint b = min(to8(c.b) + dither, 255u) >> 3;
  float range = highColor != 0u ? 65535.0 : 255.0;
  // Through a signed integer: an alpha below 0 wraps modulo 8 like any other
  // value instead of converting a negative float to unsigned.
  uint coverage = uint(int(roundEven(c.a * range))) & 7u;
  return (r << 11) | (g << 6) | (b << 1) | ((coverage >> 2) & 1u);
}

// A depth in 0..1 as the console's depth word: exponent in bits 13-15,
// mantissa in bits 2-12.
uint encodeDepth(float depth) {
  uint z = uint(roundEven(clamp(depth, 0.0, 1.0) * 262143.0));
  uint e = 0u;
  for (uint i = 0u; i < 7u; i++) {
    if (e == i && ((z >> (17u - i)) & 1u) != 0u) e = i + 1u;
  }
  uint m = (z >> (6u - min(e, 6u))) & 0x7FFu;
  return (e << 13) | (m << 2);
}

// The console's depth word as a depth in 0..1.
float decodeDepth(uint w) {
  uint e = (w >> 13) & 7u;
  uint m = (w >> 2) & 0x7FFu;
  uint z = (m << (6u - min(e, 6u))) - (0x40000u >> e) + 0x40000u;
  return float(z) * (1.0 / 262143.0);
}

// A 16-bit RGBA word as a colour: 5-bit channels widened to 8 bits.
vec4 decodeRGBA16(uint w) {
  uvec3 c = uvec3((w >> 11) & 31u, (w >> 6) & 31u, (w >> 1) & 31u);
  return vec4(vec3((c << 3) | (c >> 2)) * (1.0 / 255.0), float(w & 1u));
}
