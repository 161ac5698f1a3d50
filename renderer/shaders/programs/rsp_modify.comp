#version 450
#extension GL_EXT_scalar_block_layout : require
// Applies the display list's vertex modifications to the screen positions:
// a depth (bit 0 of the first word set) or an x, y pair in quarter pixels.

layout(local_size_x = 64) in;

layout(push_constant) uniform RSPModifyCB { uint modifyCount; };

layout(set = 0, binding = 1) uniform usamplerBuffer srcModifyPos;
layout(set = 0, binding = 2, scalar) buffer ScreenPos { vec4 screenPos[]; };

void main() {
  uint x = gl_GlobalInvocationID.x;
  if (x >= modifyCount) return;
  uint w0 = texelFetch(srcModifyPos, int(2u * x)).r;
  uint w1 = texelFetch(srcModifyPos, int(2u * x + 1u)).r;
  uint target = w0 >> 1;
  if ((w0 & 1u) != 0u) {
    screenPos[target].z = float(w1) / 65536.0;
  } else {
    screenPos[target].x = float(int(w1) >> 16) * 0.25;
    screenPos[target].y = float(bitfieldExtract(int(w1), 0, 16)) * 0.25;
  }
}
