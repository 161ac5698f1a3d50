// A render worker: what one thread needs to record and run GPU work on its
// own, a command queue with one command list and a fence. Recording is
// synchronous: begin, record, end, execute, wait. A worker whose queue, list
// or fence could not be made says so once and refuses every operation.
#pragma once

#include <memory>
#include <string>

#include "prism/prism.h"

namespace Lumo {

class RenderWorker {
public:
    // The application passes DIRECT for its workers and COPY for "Texture Copy".
    RenderWorker(prism::RenderDevice* device, const std::string& name, prism::RenderCommandListType commandListType);
    ~RenderWorker();

    RenderWorker(const RenderWorker&) = delete;
    RenderWorker& operator=(const RenderWorker&) = delete;

    // Whether the queue, the list and the fence were all made.
    bool valid() const { return commandQueue != nullptr && commandList != nullptr && commandFence != nullptr; }

    // Begins commandList.
    bool beginCommandList();
    // Submits commandList on commandQueue (no semaphores) and signals commandFence.
    bool execute();
    // Waits on commandQueue for commandFence.
    bool wait();
    // Ends commandList, then execute() and wait(). False when any step failed:
    // the recorded work has then not run.
    bool executeAndWait();

    prism::RenderDevice* device;  // not owned
    std::string name;
    std::unique_ptr<prism::RenderCommandQueue> commandQueue;
    std::unique_ptr<prism::RenderCommandList> commandList;
    std::unique_ptr<prism::RenderCommandFence> commandFence;
};

// Scoped recording on a worker: begins its command list when opened and runs
// executeAndWait when it ends.
class RenderWorkerExecution {
public:
    explicit RenderWorkerExecution(RenderWorker* worker);
    ~RenderWorkerExecution();

    RenderWorkerExecution(const RenderWorkerExecution&) = delete;
    RenderWorkerExecution& operator=(const RenderWorkerExecution&) = delete;

    RenderWorker* worker;
};

}  // namespace Lumo
