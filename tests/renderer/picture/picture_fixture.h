// Fixture of the picture tests: a validated Vulkan device (lavapipe), the
// renderer state with its interpreter, render worker, uploader and workload
// queue, guest memory with a synthetic F3DEX2 microcode that detection
// accepts, and a small writer of F3DEX2 display lists. The pictures are read
// back from guest memory, where render to RAM leaves them.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dirura/memory.h"
#include "display_list_writer.h"
#include "gpu_fixture.h"
#include "lumo/app/configurations.h"
#include "lumo/app/workload_queue.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "lumo/render/buffer_uploader.h"
#include "lumo/render/shader_library.h"
#include "lumo/render_worker.h"
#include "lumo_fixture.h"
#include "testkit/guest.h"

namespace picture_test {

class PictureTest : public prism_test::GpuTest {
protected:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        library = std::make_unique<Lumo::ShaderLibrary>(device.get());
        ASSERT_NE(library->rspProcess, nullptr);
        worker = std::make_unique<Lumo::RenderWorker>(device.get(), "Framebuffer Graphics",
                                                      prism::RenderCommandListType::DIRECT);
        uploader = std::make_unique<Lumo::BufferUploader>(device.get());
        interpreter = std::make_unique<Lumo::DisplayListInterpreter>(microcodes.database);
        state = std::make_unique<Lumo::State>(rdram, &miRegister, nullptr);
        interpreter->setState(state.get());
        Lumo::StateSetup setup;
        setup.interpreter = interpreter.get();
        setup.device = device.get();
        setup.directWorker = worker.get();
        setup.shaderLibrary = library.get();
        setup.drawDataUploader = uploader.get();
        setup.workloadQueue = queue.get();
        setup.emulatorConfig = &emulator;
        state->setup(setup);
        queue->start([](Lumo::Workload&) {});
        writeScreenSpaceTransforms();
    }

    void TearDown() override {
        queue->stop();
        state.reset();
        queue.reset();
        interpreter.reset();
        uploader.reset();
        worker.reset();
        library.reset();
        GpuTest::TearDown();
    }

    void writeScreenSpaceTransforms() { picture_test::writeScreenSpaceTransforms(rdram, dataAddress); }

    // Vertices at dataAddress + 0x100 + 16 * slotBase.
    uint32_t writeVertices(uint32_t slotBase, const std::vector<Vertex>& vertices) {
        const uint32_t address = dataAddress + 0x100 + 16 * slotBase;
        writeVertexRecords(rdram, address, vertices);
        return address;
    }

    // The start of every list: segment 0 at 0, the transforms and the colour
    // image; `depth` adds the depth image.
    void beginList(ListWriter& list, bool depth) {
        list.segment(0, 0);
        list.matrix(dataAddress, true);
        list.matrix(dataAddress + 0x40, false);
        list.viewport(dataAddress + 0x80);
        list.colorImage(colorAddress, 2, imageWidth);
        if (depth) list.depthImage(depthAddress);
    }

    // Runs the list at listAddress as a graphics task would.
    void runTask() {
        state->rsp->reset();
        interpreter->selectMicrocode(lumo_test::textAddress(Lumo::GBITypeF3DEX2),
                                     lumo_test::dataAddress(Lumo::GBITypeF3DEX2), true);
        interpreter->processDisplayList(listAddress, reinterpret_cast<Lumo::DisplayListCursor>(rdram + listAddress));
    }

    uint16_t pixel(uint32_t address, uint32_t x, uint32_t y) const {
        return dirura::mem_u16(rdram, 0x80000000u | (address + 2 * (y * imageWidth + x)));
    }
    void fillImage(uint32_t address, uint16_t value) {
        for (uint32_t i = 0; i < imageWidth * imageHeight; i++) {
            dirura::mem_w16(rdram, 0x80000000u | (address + 2 * i), value);
        }
    }

    testkit::GuestMemory memory;
    uint8_t* rdram = memory.rdram();
    uint32_t miRegister = 0;
    lumo_test::SyntheticMicrocodes microcodes{rdram};
    Lumo::EmulatorConfiguration emulator;
    std::unique_ptr<Lumo::WorkloadQueue> queue = std::make_unique<Lumo::WorkloadQueue>();
    std::unique_ptr<Lumo::ShaderLibrary> library;
    std::unique_ptr<Lumo::RenderWorker> worker;
    std::unique_ptr<Lumo::BufferUploader> uploader;
    std::unique_ptr<Lumo::DisplayListInterpreter> interpreter;
    std::unique_ptr<Lumo::State> state;
};

}  // namespace picture_test
