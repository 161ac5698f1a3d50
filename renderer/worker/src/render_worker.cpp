#include "lumo/render_worker.h"

namespace Lumo {

RenderWorker::RenderWorker(prism::RenderDevice* device, const std::string& name,
                           prism::RenderCommandListType commandListType)
    : device(device), name(name) {
    commandQueue = device->createCommandQueue(commandListType);
    commandList = commandQueue->createCommandList(commandListType);
    commandFence = device->createCommandFence();
}

RenderWorker::~RenderWorker() {
    commandFence.reset();
    commandList.reset();
    commandQueue.reset();
}

void RenderWorker::execute() { commandQueue->executeCommandLists(commandList.get(), commandFence.get()); }

void RenderWorker::wait() { commandQueue->waitForCommandFence(commandFence.get()); }

void RenderWorker::executeAndWait() {
    commandList->end();
    execute();
    wait();
}

RenderWorkerExecution::RenderWorkerExecution(RenderWorker* worker) : worker(worker) { worker->commandList->begin(); }

RenderWorkerExecution::~RenderWorkerExecution() { worker->executeAndWait(); }

}  // namespace Lumo
