#include "lumo/render_worker.h"

#include <cstdio>

namespace Lumo {

RenderWorker::RenderWorker(prism::RenderDevice* device, const std::string& name,
                           prism::RenderCommandListType commandListType)
    : device(device), name(name) {
    commandQueue = device->createCommandQueue(commandListType);
    if (commandQueue != nullptr) {
        commandList = commandQueue->createCommandList(commandListType);
    }
    commandFence = device->createCommandFence();
    if (!valid()) {
        std::fprintf(stderr, "[Lumo] Render worker \"%s\" could not make its %s\n", name.c_str(),
                     commandQueue == nullptr  ? "command queue"
                     : commandList == nullptr ? "command list"
                                              : "command fence");
    }
}

RenderWorker::~RenderWorker() {
    commandFence.reset();
    commandList.reset();
    commandQueue.reset();
}

bool RenderWorker::beginCommandList() { return valid() && commandList->begin(); }

bool RenderWorker::execute() {
    return valid() && commandQueue->executeCommandLists(commandList.get(), commandFence.get());
}

bool RenderWorker::wait() { return valid() && commandQueue->waitForCommandFence(commandFence.get()); }

bool RenderWorker::executeAndWait() {
    if (!valid() || !commandList->end()) return false;
    const bool executed = execute();
    const bool waited = wait();
    return executed && waited;
}

RenderWorkerExecution::RenderWorkerExecution(RenderWorker* worker) : worker(worker) { worker->beginCommandList(); }

RenderWorkerExecution::~RenderWorkerExecution() { worker->executeAndWait(); }

}  // namespace Lumo
