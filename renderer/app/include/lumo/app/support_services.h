// Process-wide services of the renderer application: the shader-compiler
// libraries loaded before any device exists, naming and prioritising the
// renderer's threads, and the render hooks a host installs to draw its own
// content into the renderer's frames.
#pragma once

#include <cstdint>
#include <string>

namespace prism {
class RenderInterface;
class RenderDevice;
class RenderCommandList;
class RenderFramebuffer;
}  // namespace prism

namespace Lumo {

// Loads every library of the shader-compiler list from the executable's
// folder; true when every required one loaded. The list is empty where the
// DXIL shader format does not exist.
bool loadDynamicLibraries();

// Thread priorities: 0 idle, 1 lowest, 2 below normal, 3 normal, 4 above
// normal, 5 highest; any other value is normal.
enum class ThreadPriority : int32_t { Idle = 0, Lowest = 1, BelowNormal = 2, Normal = 3, AboveNormal = 4, Highest = 5 };

// The system's niceness for a priority value (idle 19 .. highest -10).
int threadNiceness(int32_t priority);

void setCurrentThreadName(const std::string& name);
// Raising above normal needs the system's permission; without it the thread
// stays where it is.
void setCurrentThreadPriority(int32_t priority);
void sleepMilliseconds(uint32_t milliseconds);

using RenderHookInit = void (*)(prism::RenderInterface* renderInterface, prism::RenderDevice* device);
using RenderHookDraw = void (*)(prism::RenderCommandList* commandList, prism::RenderFramebuffer* swapChainFramebuffer);
using RenderHookDeinit = void (*)();

// Set by the host before the renderer's set-up and only read afterwards; any
// of them may be null.
void setRenderHooks(RenderHookInit init, RenderHookDraw draw, RenderHookDeinit deinit);
RenderHookInit getRenderHookInit();
RenderHookDraw getRenderHookDraw();
RenderHookDeinit getRenderHookDeinit();

}  // namespace Lumo
