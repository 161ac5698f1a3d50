// A framebuffer renderer on lavapipe with a workload of one 320 x 240 pair
// (scale 2, twice as wide a target as the console) to which tests add
// projections and draw calls.
#pragma once

#include <memory>

#include "gpu_fixture.h"
#include "lumo/render/framebuffer_renderer.h"
#include "lumo/render_worker.h"

namespace framebuffer_test {

inline Lumo::FixedRect pixels(int l, int t, int r, int b) { return Lumo::FixedRect(l * 4, t * 4, r * 4, b * 4); }

inline constexpr uint32_t cycleFill = 3u << 20;
inline constexpr uint32_t zCompare = 0x10, zUpdate = 0x20;

// A workload of one 320 x 240 pair; calls are added per test.
class PairPreparation : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        worker = std::make_unique<Lumo::RenderWorker>(device.get(), "Test", prism::RenderCommandListType::DIRECT);
        library = std::make_unique<Lumo::ShaderLibrary>(device.get());
        renderer = std::make_unique<Lumo::FramebufferRenderer>(worker.get(), library.get());
        workload.fbPairs.resize(1);
        workload.fbPairCount = 1;
        Lumo::FramebufferPair& pair = workload.fbPairs[0];
        pair.colorSiz = 2;
        pair.colorWidth = 320;
        pair.scissorArea = pixels(0, 0, 320, 240);
        params.workload = &workload;
        params.fbWidth = 320;
        params.scaledWidth = 640;
        params.scaledHeight = 480;
        params.resScale = {2, 2, 1, 1};
        params.nativeAspect = 4.0f / 3.0f;
        // Twice as wide as the console: screen-shaped pairs take ratio 0.5.
        params.targetAspect = 2 * params.nativeAspect;
        params.misalign = 3;
    }

    void TearDown() override {
        workload = Lumo::Workload();  // its GPU buffers go before the device
        renderer.reset();
        library.reset();
        worker.reset();
        GpuTest::TearDown();
    }

    Lumo::Projection& projection(uint32_t type, uint32_t viewport = 0) {
        Lumo::FramebufferPair& pair = workload.fbPairs[0];
        pair.addProjection(viewport, type);
        return pair.lastProjection();
    }

    // A viewport record of the draw data covering pixels (x0, y0) to (x1, y1).
    uint32_t viewport(float x0, float y0, float x1, float y1, uint16_t origin = Lumo::originNone) {
        Lumo::DrawData& d = workload.drawData;
        Lumo::RSPViewport v;
        v.scale[0] = (x1 - x0) / 2;
        v.scale[1] = (y1 - y0) / 2;
        v.translate[0] = (x1 + x0) / 2;
        v.translate[1] = (y1 + y0) / 2;
        d.rspViewportVector.push_back(v);
        d.clipRatios.insert(d.clipRatios.end(), {1, 1, -1, -1});
        d.viewportOrigins.push_back(origin);
        return static_cast<uint32_t>(d.rspViewportVector.size() - 1);
    }

    const Lumo::FramebufferRenderer::Instruction& prepare(uint32_t index = 0) {
        renderer->createDummyTargets(worker.get(), 0, 1.0f, {});
        renderer->recordFramebufferPair(params);
        return renderer->instructions().at(index);
    }

    std::unique_ptr<Lumo::RenderWorker> worker;
    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<Lumo::FramebufferRenderer> renderer;
    Lumo::Workload workload;
    Lumo::FramebufferPairParams params;
};

}  // namespace framebuffer_test
