#include "lumo/interpret/state.h"

#include <algorithm>
#include <cstdio>

#include "lumo/app/user_configuration.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/render_worker.h"
#include "prism/prism.h"

namespace Lumo {

State::State(uint8_t* rdram, uint32_t* miInterruptRegister, void (*checkInterrupts)())
    : rdram(rdram), miInterruptRegister(miInterruptRegister), checkInterrupts(checkInterrupts) {
    resetFrameOverrides();
    rsp = std::make_unique<RSP>(this);
    rdp = std::make_unique<RDP>(this);
    checkFramebuffersPending = true;
    displayListAddress = 0;
    displayListCount = 0;
    workloadId = 0;
    inspectedWorkload = 0;
    changeFlags = 0;
    rsp->reset();
    rdp->reset();
    changeFlags = 0;
    drawCall = DrawCall();
    ownWorkload.reset(0);
    // The first draw call captures every state group.
    changeFlags = allChangeFlags;
}

State::~State() = default;

void State::setup(const StateSetup& record) {
    references = record;
    interpreter = record.interpreter;
    vertexProcessor.reset();
    framebufferRenderer.reset();
    // The pair framebuffers of an earlier device go with it.
    renderFramebuffers.reset();
    if (record.device != nullptr) renderFramebuffers = std::make_unique<RenderFramebufferManager>(record.device);
    if (record.device != nullptr && record.shaderLibrary != nullptr && record.directWorker != nullptr) {
        vertexProcessor = std::make_unique<VertexTransformPass>(record.shaderLibrary);
        framebufferRenderer = std::make_unique<FramebufferRenderer>(record.directWorker, record.shaderLibrary);
    }
    if (record.shaderLibrary != nullptr) renderTargetManager.setUsesHDR(record.shaderLibrary->highColor);
    renderTargetManager.setMultisampling(currentMultisampling());
    updateMsaaLevel();
}

void State::updateMultisampling() { updateMultisampling(currentMultisampling()); }

void State::updateMultisampling(const prism::RenderMultisampling& multisampling) {
    // The framebuffers of the pairs name the targets about to go.
    if (renderFramebuffers != nullptr) renderFramebuffers->reset();
    renderTargetManager.destroyAll();
    renderTargetManager.setMultisampling(multisampling);
    dummyDepthTarget.reset();
    if (framebufferRenderer != nullptr) framebufferRenderer->resetGPUResources();
    updateMsaaLevel();
}

prism::RenderMultisampling State::currentMultisampling() const {
    const uint32_t sampleCount = references.userConfig != nullptr ? references.userConfig->msaaSampleCount() : 1;
    const bool sampleLocations = references.device != nullptr && references.device->getCapabilities().sampleLocations;
    return makeMultisampling(sampleCount, sampleLocations);
}

void State::updateMsaaLevel() {
    switch (renderTargetManager.multisampling.sampleCount) {
        case 1: msaaLevel = 0; break;
        case 2: msaaLevel = 1; break;
        case 4: msaaLevel = 2; break;
        case 8: msaaLevel = 3; break;
        default: break;  // any other count leaves the level as it was
    }
}

void State::raiseDPInterrupt() {
    *miInterruptRegister |= interruptDP;
    if (checkInterrupts != nullptr) checkInterrupts();
}

void State::raiseSPInterrupt() {
    *miInterruptRegister |= interruptSP;
    if (checkInterrupts != nullptr) checkInterrupts();
}

void State::prepareDisplayList() {
    if (!checkFramebuffersPending) return;
    framebufferManager.checkRAMHashes(rdram, changedFramebuffers, true);
    RenderWorker* worker = references.directWorker;
    if (!changedFramebuffers.empty()) {
        if (worker != nullptr && references.shaderLibrary != nullptr) {
            // The CPU changed these since the GPU wrote them: their RDRAM
            // images as they stand now go up into the workload's textures,
            // and the next pair writes the changed pixels into the targets.
            // An image mostly rewritten by the CPU is dropped, so that its
            // next use takes it whole from RDRAM.
            std::vector<uint32_t> erase;
            worker->commandList->begin();
            framebufferManager.uploadRAMChanges(worker, changedFramebuffers, rdram,
                                                currentWorkload().framebufferChanges, *references.shaderLibrary, true,
                                                pendingOperations, erase);
            worker->commandList->end();
            worker->execute();
            worker->wait();
            std::erase_if(changedFramebuffers, [&](const Framebuffer* fb) {
                return std::find(erase.begin(), erase.end(), fb->addressStart) != erase.end();
            });
            framebufferManager.eraseFramebuffers(erase);
        } else {
            // Without a GPU the targets take these rows from RDRAM again
            // when a pair next draws into them.
            for (Framebuffer* fb : changedFramebuffers) fb->copiedHeight = 0;
        }
    }
    checkFramebuffersPending = false;
}

bool State::pushReturnAddress(DisplayListCursor cursor) {
    if (callStack.size() >= callStackLimit) {
        if (!callDepthReported) {
            std::fprintf(stderr, "[Lumo] Display list 0x%08X nests deeper than %zu calls: list ended\n",
                         displayListAddress, callStackLimit);
            callDepthReported = true;
        }
        return false;
    }
    callStack.push_back(cursor);
    return true;
}

DisplayListCursor State::popReturnAddress() {
    if (callStack.empty()) return nullptr;
    const DisplayListCursor cursor = callStack.back();
    callStack.pop_back();
    return cursor;
}

void State::setExtendedCommandByte(uint8_t byte) {
    if (interpreter != nullptr) interpreter->extendedCommandByte = byte;
}

void State::setDrawOffset(int16_t x, int16_t y) {
    drawOffsetX = static_cast<float>(x) * 0.25f;
    drawOffsetY = static_cast<float>(y) * 0.25f;
    for (auto& b : drawOffsetReserved) b = 0;
}

void State::resetFrameOverrides() {
    drawOffsetX = 8092.0f;
    drawOffsetY = 8092.0f;
    for (auto& b : drawOffsetReserved) b = 0;
    refreshRateOverride = 0xFFFF;
    renderToRAMOverride = 0xFF;
    vertexCountActive = false;
    ditherNoiseStrength = 1.0f;
    extendedAddressing = false;
}

}  // namespace Lumo
