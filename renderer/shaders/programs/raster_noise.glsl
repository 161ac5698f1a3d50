// The random value of a render pixel in a frame: the combiner's noise input,
// the dithered alpha compare and the post-blend noise programs.
uint pixelNoise(uvec2 p, uint seed) {
  uint h = p.x * 0x8DA6B343u ^ p.y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
