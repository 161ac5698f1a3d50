#version 450
#extension GL_EXT_scalar_block_layout : require
// The GPU half of the signal processor's vertex pipeline: each thread takes
// one vertex through its world and view-projection matrices (moved back
// along its velocity to the current frame's weight), fogs its alpha, makes
// or moves its texture coordinate, lights its colour and maps it through
// the viewport of its projection. Matrices apply to row vectors.

layout(local_size_x = 64) in;

layout(push_constant) uniform RSPProcessCB {
  uint vertexStart;
  uint vertexCount;
  float prevFrameWeight;
  float curFrameWeight;
};

struct RSPViewport {
  vec3 scale;
  vec3 translate;
};

struct RSPFog {
  float mul;
  float offset;
};

struct RSPLight {
  vec3 posDir;
  vec3 col;
  vec3 colc;
  uint kc;
  uint kl;
  uint kq;
};

struct RSPLookAt {
  vec3 x;
  vec3 y;
};

layout(set = 0, binding = 1) uniform samplerBuffer srcPos;
layout(set = 0, binding = 2) uniform samplerBuffer srcVel;
layout(set = 0, binding = 3) uniform samplerBuffer srcTc;
layout(set = 0, binding = 4) uniform samplerBuffer srcTcVel;
layout(set = 0, binding = 5) uniform usamplerBuffer srcCol;
layout(set = 0, binding = 6) uniform isamplerBuffer srcNorm;
layout(set = 0, binding = 7) uniform usamplerBuffer srcViewProjIndices;
layout(set = 0, binding = 8) uniform usamplerBuffer srcWorldIndices;
layout(set = 0, binding = 9) uniform usamplerBuffer srcFogIndices;
layout(set = 0, binding = 10) uniform usamplerBuffer srcLightIndices;
layout(set = 0, binding = 11) uniform usamplerBuffer srcLightCounts;
layout(set = 0, binding = 12) uniform usamplerBuffer srcLookAtIndices;
layout(set = 0, binding = 13, scalar) readonly buffer Viewports { RSPViewport rspViewportVector[]; };
layout(set = 0, binding = 14, scalar) readonly buffer Fogs { RSPFog rspFogVector[]; };
layout(set = 0, binding = 15, scalar) readonly buffer Lights { RSPLight rspLightVector[]; };
layout(set = 0, binding = 16, scalar) readonly buffer LookAts { RSPLookAt rspLookAtVector[]; };
layout(set = 0, binding = 17, std430, row_major) readonly buffer ViewProjTransforms { mat4 viewProjTransforms[]; };
layout(set = 0, binding = 18, std430, row_major) readonly buffer WorldTransforms { mat4 worldTransforms[]; };
layout(set = 0, binding = 19, scalar) writeonly buffer DstPos { vec4 dstPos[]; };
layout(set = 0, binding = 20, scalar) writeonly buffer DstTc { vec2 dstTc[]; };
layout(set = 0, binding = 21, scalar) writeonly buffer DstCol { vec4 dstCol[]; };

vec3 load3(samplerBuffer b, int i) { return vec3(texelFetch(b, i).r, texelFetch(b, i + 1).r, texelFetch(b, i + 2).r); }
vec2 load2(samplerBuffer b, int i) { return vec2(texelFetch(b, i).r, texelFetch(b, i + 1).r); }

// A direction through the world matrix from the other side (by its
// transpose), made unit length when it has any.
vec3 modelDirection(vec3 d, mat4 world) {
  vec3 r = (world * vec4(d, 0.0)).xyz;
  float len = length(r);
  if (len > 0.0) r /= len;
  return r;
}

void main() {
  if (gl_GlobalInvocationID.x >= vertexCount) return;
  uint v = vertexStart + gl_GlobalInvocationID.x;
  int v2 = int(2u * v);
  int v3 = int(3u * v);
  int v4 = int(4u * v);
  uint vp = texelFetch(srcViewProjIndices, int(v)).r;
  mat4 world = worldTransforms[texelFetch(srcWorldIndices, int(v)).r];
  mat4 viewProj = viewProjTransforms[vp];

  vec3 n = vec3(texelFetch(srcNorm, v4).r, texelFetch(srcNorm, v4 + 1).r, texelFetch(srcNorm, v4 + 2).r) *
           (1.0 / 127.0);
  vec3 p = load3(srcPos, v3);
  vec3 d = load3(srcVel, v3);
  vec4 c = vec4(p - d * (1.0 - curFrameWeight), 1.0) * world * viewProj;

  float alpha;
  uint f = texelFetch(srcFogIndices, int(v)).r;
  if (f > 0u) {
    RSPFog fog = rspFogVector[f - 1u];
    alpha = clamp((max(c.z, 0.0) / c.w * fog.mul + fog.offset) / 255.0, 0.0, 1.0);
  } else {
    alpha = float(texelFetch(srcCol, v4 + 3).r) / 255.0;
  }

  vec2 t = load2(srcTc, v2);
  uint k = texelFetch(srcLookAtIndices, int(v)).r;
  if ((k & 1u) == 0u) {
    t -= load2(srcTcVel, v2) * (1.0 - curFrameWeight);
  } else {
    // Texture generation from the normal against the look-at directions,
    // linear or through the arc cosine.
    RSPLookAt lookAt = rspLookAtVector[k >> 2];
    vec2 s = clamp(vec2(dot(n, modelDirection(lookAt.x, world)), dot(n, modelDirection(lookAt.y, world))), -1.0, 1.0);
    vec2 g = (k & 2u) != 0u ? acos(-s) * 325.9493103 : (s + 1.0) * 512.0;
    t = t * (1.0 / 65536.0) * g;
  }

  vec3 rgb;
  uint l0 = texelFetch(srcLightIndices, int(v)).r;
  uint lc = texelFetch(srcLightCounts, int(v)).r;
  if (lc == 0u) {
    rgb = vec3(texelFetch(srcCol, v4).r, texelFetch(srcCol, v4 + 1).r, texelFetch(srcCol, v4 + 2).r) / 255.0;
  } else {
    // The last light is the ambient one.
    vec3 sum = rspLightVector[l0 + lc - 1u].col;
    vec3 q = (vec4(p, 1.0) * world).xyz;
    for (uint i = l0; i + 1u < l0 + lc; i++) {
      RSPLight light = rspLightVector[i];
      if (light.kc == 0u) {
        sum += light.col * max(dot(n, modelDirection(light.posDir, world)), 0.0);
      } else {
        vec3 e = light.posDir - q;
        float dist = sqrt(e.x * e.x + e.y * e.y + 2.0 * e.z * e.z);
        if (dist > 0.0) e /= dist;
        e = (world * vec4(e, 0.0)).xyz;
        float lambert = clamp(4.0 * dot(n, e), 0.0, 1.0);
        float att = 1.0 / (0.5 + float(light.kc) / 16.0 + float(light.kl) / 32768.0 * dist +
                           float(light.kq) / 524288.0 * dist * dist);
        att = mod(att, uintBitsToFloat(0x3F800008u));
        sum += light.col * lambert * att;
      }
    }
    rgb = min(sum, vec3(1.0));
  }

  if (c.w == 0.0) c.w = 1e-6;
  RSPViewport viewport = rspViewportVector[vp];
  vec3 s = vec3(c.x / c.w, c.y / -c.w, c.z / c.w) * viewport.scale + viewport.translate;
  dstPos[v] = vec4(s, c.w);
  dstTc[v] = t;
  dstCol[v] = vec4(rgb, alpha);
}
