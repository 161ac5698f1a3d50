// Fixture of the picture tests: a validated Vulkan device (lavapipe), the
// renderer state with its interpreter, render worker, uploader and workload
// queue, guest memory with a synthetic F3DEX2 microcode that detection
// accepts, and a small writer of F3DEX2 display lists. The pictures are read
// back from guest memory, where render to RAM leaves them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "dirura/memory.h"
#include "display_list_writer.h"
#include "gpu_fixture.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "lumo_fixture.h"
#include "renderer_rig.h"
#include "testkit/guest.h"

namespace picture_test {

class PictureTest : public prism_test::GpuTest {
public:
    void SetUp() override {
        GpuTest::SetUp();
        if (HasFatalFailure()) return;
        rig.open(device.get(), rdram, &miRegister, microcodes.database);
        ASSERT_NE(rig.library->rspProcess.pipeline, nullptr);
        interpreter = rig.interpreter.get();
        state = rig.state.get();
        writeScreenSpaceTransforms();
    }

    void TearDown() override {
        rig.close();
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
    RendererRig rig;
    Lumo::DisplayListInterpreter* interpreter = nullptr;
    Lumo::State* state = nullptr;
};

}  // namespace picture_test
