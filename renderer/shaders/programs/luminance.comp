#version 450
// The automatic exposure's 64-bin luminance histogram. HISTOGRAM_CLEAR zeroes
// it (histogramClear); HISTOGRAM_SET stores a fixed average
// (histogramSet); HISTOGRAM_AVERAGE moves the stored average towards the
// histogram's mean (histogramAverage); otherwise the luminance of each pixel
// of the image is counted (luminanceHistogram).

#if defined(HISTOGRAM_SET)
layout(local_size_x = 1) in;
#else
layout(local_size_x = 8, local_size_y = 8) in;
#endif

#if defined(HISTOGRAM_CLEAR)
layout(set = 0, binding = 0, std430) buffer Histogram { uint LuminanceHistogram[]; };

void main() { LuminanceHistogram[gl_LocalInvocationIndex] = 0u; }

#elif defined(HISTOGRAM_SET)
layout(push_constant) uniform HistogramSetCB { float luminanceValue; };
layout(set = 0, binding = 1, r32f) uniform writeonly image2D LuminanceOutput;

void main() { imageStore(LuminanceOutput, ivec2(0), vec4(luminanceValue)); }

#elif defined(HISTOGRAM_AVERAGE)
layout(push_constant) uniform HistogramAverageCB {
  uint pixelCount;
  float minLuminance;
  float luminanceRange;
  float timeDelta;
  float tau;
};
layout(set = 0, binding = 1, std430) readonly buffer Histogram { uint LuminanceHistogram[]; };
layout(set = 0, binding = 2, r32f) uniform image2D LuminanceOutput;

shared uint weighted[64];

void main() {
  uint i = gl_LocalInvocationIndex;
  uint count = LuminanceHistogram[i];
  weighted[i] = count * i;
  barrier();
  for (uint half_ = 32u; half_ > 0u; half_ >>= 1) {
    if (i < half_) weighted[i] += weighted[i + half_];
    barrier();
  }
  if (i == 0u) {
    float zeroCount = float(count);
    float mean = float(weighted[0]) / max(float(pixelCount) - zeroCount, 1.0) - 1.0;
    float average = mean / 62.0 * luminanceRange + minLuminance;
    float previous = imageLoad(LuminanceOutput, ivec2(0)).r;
    if (isinf(previous) || isnan(previous)) previous = 1.0;
    float next = previous + (average - previous) * (1.0 - exp(-timeDelta * tau));
    imageStore(LuminanceOutput, ivec2(0), vec4(max(next, 1e-6)));
  }
}

#else
#extension GL_EXT_samplerless_texture_functions : require
layout(push_constant) uniform LuminanceHistogramCB {
  uint inputWidth;
  uint inputHeight;
  float minLuminance;
  float oneOverLuminanceRange;
};
layout(set = 0, binding = 1) uniform texture2D HDRTexture;
layout(set = 0, binding = 2, std430) buffer Histogram { uint LuminanceHistogram[]; };

shared uint bins[64];

void main() {
  uint i = gl_LocalInvocationIndex;
  bins[i] = 0u;
  barrier();
  uvec2 p = gl_GlobalInvocationID.xy;
  if (p.x < inputWidth && p.y < inputHeight) {
    vec3 rgb = texelFetch(HDRTexture, ivec2(p), 0).rgb;
    float l = dot(rgb, vec3(0.2127, 0.7152, 0.0722));
    uint bin = 0u;
    if (l >= 1e-6) bin = 1u + uint(clamp((l - minLuminance) * oneOverLuminanceRange, 0.0, 1.0) * 62.0);
    atomicAdd(bins[bin], 1u);
  }
  barrier();
  atomicAdd(LuminanceHistogram[i], bins[i]);
}
#endif
