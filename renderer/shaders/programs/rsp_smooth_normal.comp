#version 450
#extension GL_EXT_scalar_block_layout : require
// Smooth normals from faces: each thread takes one triangle of the index
// range, and each of its vertices gets the normalised sum of the unit face
// normals of the triangles that have a vertex of the same colour within one
// unit of it, once for each such vertex.

layout(local_size_x = 64) in;

layout(push_constant) uniform RSPSmoothNormalCB {
  uint indexStart;
  uint indexCount;
};

layout(set = 0, binding = 1, scalar) readonly buffer SrcWorldPos { vec4 srcWorldPos[]; };
layout(set = 0, binding = 2, scalar) readonly buffer SrcCol { uint srcCol[]; };
layout(set = 0, binding = 3, scalar) readonly buffer SrcFaceIndices { uint srcFaceIndices[]; };
layout(set = 0, binding = 4, scalar) buffer DstWorldNorm { vec4 dstWorldNorm[]; };

vec3 faceNormal(uint t) {
  vec3 p0 = srcWorldPos[srcFaceIndices[indexStart + 3u * t]].xyz;
  vec3 p1 = srcWorldPos[srcFaceIndices[indexStart + 3u * t + 1u]].xyz;
  vec3 p2 = srcWorldPos[srcFaceIndices[indexStart + 3u * t + 2u]].xyz;
  return normalize(cross(p1 - p0, p2 - p0));
}

vec3 smoothNormal(uint a) {
  vec3 pa = srcWorldPos[a].xyz;
  uint ca = srcCol[a];
  vec3 sum = vec3(0.0);
  for (uint t = 0u; 3u * t < indexCount; t++) {
    for (uint k = 0u; k < 3u; k++) {
      uint b = srcFaceIndices[indexStart + 3u * t + k];
      vec3 d = srcWorldPos[b].xyz - pa;
      if (dot(d, d) <= 1.0 && srcCol[b] == ca) sum += faceNormal(t);
    }
  }
  return normalize(sum);
}

void main() {
  uint x = gl_GlobalInvocationID.x;
  bool inRange = 3u * x < indexCount;
  uint vertices[3] = uint[3](0u, 0u, 0u);
  vec3 normals[3] = vec3[3](vec3(0.0), vec3(0.0), vec3(0.0));
  if (inRange) {
    for (uint k = 0u; k < 3u; k++) {
      vertices[k] = srcFaceIndices[indexStart + 3u * x + k];
      normals[k] = smoothNormal(vertices[k]);
    }
  }
  barrier();
  if (inRange) {
    for (uint k = 0u; k < 3u; k++) dstWorldNorm[vertices[k]] = vec4(normals[k], 1.0);
  }
}
