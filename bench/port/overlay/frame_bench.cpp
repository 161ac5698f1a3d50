// Laying out one overlay frame on the present thread: a menu of rectangles
// and texts in both fonts, and a frame filled to its 1024-quad capacity. The
// frame's vectors are reused from frame to frame.
#include <benchmark/benchmark.h>

#include <string>

#include "qv/overlay/render.h"

namespace qv {
namespace {

TtfGlyph bench_glyph(int32_t cp) {
    TtfGlyph g;
    if (cp > 32 && cp < 127) g = {cp * 4 % 512, 0, 10, 16, 1.0f, -14.0f, 11.0f, true};
    if (cp == 32) g.advance = 6.0f;
    return g;
}

OverlayFrameInputs inputs(const OverlayDrawList& list) {
    OverlayFrameInputs in;
    in.output_width = 1920;
    in.output_height = 1080;
    in.list = &list;
    in.font_atlas = {128, 567};
    in.ttf_atlas = {512, 128};
    in.ttf_lookup = bench_glyph;
    in.fps_on = true;
    in.fps_value = 60;
    return in;
}

void BM_MenuFrame(benchmark::State& state) {
    OverlayDrawList list;
    list.active = true;
    for (int i = 0; i < 20; ++i) list.rects.push_back({10.0f, 10.0f * i, 300, 9, 0xC0000000u});
    for (int i = 0; i < 24; ++i) {
        list.texts.push_back({20, 10.0f * i, 1, 1, 0xFFFFFFFFu, "Opciones de sonido: \xC3\x89xito", uint32_t(i % 4)});
    }
    for (int i = 0; i < 4; ++i) list.ttf_texts.push_back({20, 30.0f * i, 0.5f, 0, 0.5f, 1, 0xFFFFFFFFu, "Guardar"});
    const OverlayFrameInputs in = inputs(list);
    OverlayFrame frame;
    for (auto _ : state) {
        overlay_build_frame(in, frame);
        benchmark::DoNotOptimize(frame.geometry.vertices.data());
    }
    state.counters["quads"] = static_cast<double>(frame.geometry.vertices.size() / 4);
}
BENCHMARK(BM_MenuFrame);

void BM_FullFrame(benchmark::State& state) {
    OverlayDrawList list;
    list.active = true;
    for (int i = 0; i < 1100; ++i) list.rects.push_back({float(i % 320), float(i / 320), 1, 1, 0xFFFFFFFFu});
    const OverlayFrameInputs in = inputs(list);
    OverlayFrame frame;
    for (auto _ : state) {
        overlay_build_frame(in, frame);
        benchmark::DoNotOptimize(frame.geometry.vertices.data());
    }
}
BENCHMARK(BM_FullFrame);

}  // namespace
}  // namespace qv
