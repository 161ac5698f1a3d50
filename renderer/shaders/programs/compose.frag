#version 450
// Composes the lit image: the diffuse colour lit by the direct and indirect
// light (by the diffuse alpha; none lights an unlit pixel), in gamma space,
// plus the reflected, refracted and transparent colour.

layout(set = 0, binding = 0) uniform sampler gSampler;
layout(set = 0, binding = 2) uniform texture2D gDiffuse;
layout(set = 0, binding = 3) uniform texture2D gDirectLight;
layout(set = 0, binding = 4) uniform texture2D gIndirectLight;
layout(set = 0, binding = 5) uniform texture2D gReflection;
layout(set = 0, binding = 6) uniform texture2D gRefraction;
layout(set = 0, binding = 7) uniform texture2D gTransparent;

layout(location = 0) in vec2 TEXCOORD0;
layout(location = 0) out vec4 PSOutput;

vec4 at(texture2D t) { return texture(sampler2D(t, gSampler), TEXCOORD0); }

void main() {
  const vec3 gamma = vec3(1.0 / 2.2);
  vec4 diffuse = at(gDiffuse);
  if (diffuse.a <= 1e-6) {
    PSOutput = vec4(pow(diffuse.rgb, gamma), 1.0);
    return;
  }
  vec3 light = at(gDirectLight).rgb + at(gIndirectLight).rgb;
  vec3 rgb = mix(pow(diffuse.rgb, gamma), pow(diffuse.rgb * light, gamma), diffuse.a);
  PSOutput = vec4(rgb + at(gReflection).rgb + at(gRefraction).rgb + at(gTransparent).rgb, 1.0);
}
