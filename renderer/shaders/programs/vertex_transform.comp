#version 450
#extension GL_EXT_scalar_block_layout : require
// The framebuffer renderer's unlit vertex transform of a workload's draw
// data (indices packed two to a word, colours one RGBA8 word per vertex):
// each thread takes one vertex through its world and view-projection
// matrices and the viewport of its projection record, and writes the screen
// position (x, y in pixels, z in depth units, clip w), the texture coordinate
// and the colour. The shader library's rspProcess is the whole pipeline with
// lights and texture generation. Matrices are row-major and used with row
// vectors.

layout(local_size_x = 64) in;

layout(push_constant, scalar) uniform RSPProcessCB {
  uint vertexStart;
  uint vertexCount;
  float prevFrameWeight;
  float curFrameWeight;
};

struct RSPViewport {
  float scale[3];
  float translate[3];
};

struct RSPFog {
  float mul;
  float offset;
};

layout(set = 0, binding = 0, scalar) readonly buffer SrcPos { float srcPos[]; };
layout(set = 0, binding = 1, scalar) readonly buffer SrcVel { float srcVel[]; };
layout(set = 0, binding = 2, scalar) readonly buffer SrcTc { float srcTc[]; };
layout(set = 0, binding = 3, scalar) readonly buffer SrcTcVel { float srcTcVel[]; };
layout(set = 0, binding = 4, scalar) readonly buffer SrcCol { uint srcCol[]; };
layout(set = 0, binding = 5, scalar) readonly buffer SrcViewProjIndices { uint srcViewProjIndices[]; };
layout(set = 0, binding = 6, scalar) readonly buffer SrcWorldIndices { uint srcWorldIndices[]; };
layout(set = 0, binding = 7, scalar) readonly buffer SrcFogIndices { uint srcFogIndices[]; };
layout(set = 0, binding = 8, scalar) readonly buffer ViewProjTransforms { float viewProjTransforms[]; };
layout(set = 0, binding = 9, scalar) readonly buffer WorldTransforms { float worldTransforms[]; };
layout(set = 0, binding = 10, scalar) readonly buffer Viewports { RSPViewport rspViewportVector[]; };
layout(set = 0, binding = 11, scalar) readonly buffer Fogs { RSPFog rspFogVector[]; };
layout(set = 0, binding = 12, scalar) writeonly buffer DstPos { vec4 dstPos[]; };
layout(set = 0, binding = 13, scalar) writeonly buffer DstTc { vec2 dstTc[]; };
layout(set = 0, binding = 14, scalar) writeonly buffer DstCol { vec4 dstCol[]; };

// The 16-bit entry v of a list packed two to a word.
uint halfword(uint word, uint v) { return (v & 1u) != 0u ? (word >> 16) : (word & 0xFFFFu); }

vec4 transformRow(vec4 p, uint base, bool world) {
  vec4 r = vec4(0.0);
  for (int column = 0; column < 4; column++) {
    float sum = 0.0;
    for (int row = 0; row < 4; row++) {
      float m = world ? worldTransforms[base + uint(row * 4 + column)] : viewProjTransforms[base + uint(row * 4 + column)];
      sum += p[row] * m;
    }
    r[column] = sum;
  }
  return r;
}

void main() {
  uint x = gl_GlobalInvocationID.x;
  if (x >= vertexCount) return;
  uint v = vertexStart + x;
  uint vp = halfword(srcViewProjIndices[v >> 1], v);
  uint w = halfword(srcWorldIndices[v >> 1], v);

  vec3 p = vec3(srcPos[3u * v], srcPos[3u * v + 1u], srcPos[3u * v + 2u]);
  vec3 d = vec3(srcVel[3u * v], srcVel[3u * v + 1u], srcVel[3u * v + 2u]);
  vec4 c = transformRow(transformRow(vec4(p - d * (1.0 - curFrameWeight), 1.0), w * 16u, true), vp * 16u, false);

  uint col = srcCol[v];
  vec4 colour = vec4(float(col & 0xFFu), float((col >> 8) & 0xFFu), float((col >> 16) & 0xFFu),
                     float(col >> 24)) * (1.0 / 255.0);
  uint f = halfword(srcFogIndices[v >> 1], v);
  if (f > 0u) {
    RSPFog fog = rspFogVector[f - 1u];
    colour.a = clamp((max(c.z, 0.0) / c.w * fog.mul + fog.offset) / 255.0, 0.0, 1.0);
  }
  vec2 t = vec2(srcTc[2u * v], srcTc[2u * v + 1u]) -
           vec2(srcTcVel[2u * v], srcTcVel[2u * v + 1u]) * (1.0 - curFrameWeight);

  if (c.w == 0.0) c.w = 1e-6;
  RSPViewport viewport = rspViewportVector[vp];
  vec3 s = vec3(c.x / c.w, c.y / -c.w, c.z / c.w) * vec3(viewport.scale[0], viewport.scale[1], viewport.scale[2]) +
           vec3(viewport.translate[0], viewport.translate[1], viewport.translate[2]);
  dstPos[v] = vec4(s, c.w);
  dstTc[v] = t;
  dstCol[v] = colour;
}
