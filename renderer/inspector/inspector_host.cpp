// The host of the interface library: its context with the dark style and the
// layout file, the SDL window back end, and the GPU side, which records the
// last finished frame's triangles into the present pass through the
// rendering interface.
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lumo/inspector/debug_primitives.h"
#include "lumo/inspector/inspector.h"
#include "lumo/render/texture.h"
#include "lumo/shaders/stored_programs.h"
#include "prism/descriptor_set_builder.h"
#include "prism/prism.h"

namespace Lumo {

namespace inspector_host_detail {

// The layout file's name, kept for the interface, which holds the pointer.
std::string& iniPath() {
    static std::string path;
    return path;
}

struct InspectorCB {
    float scale[2];
    float translate[2];
};

}  // namespace inspector_host_detail

// The GPU side: a pipeline over the swap chain's format, the font atlas, and
// a copy of the last finished frame's draw lists (the present thread draws
// it while the next frame is being built).
struct InspectorHost::Renderer {
    struct Command {
        float clip[4];
        uint32_t indexCount = 0;
        uint32_t indexOffset = 0;
        uint32_t vertexOffset = 0;
    };

    prism::RenderDevice* device = nullptr;
    prism::RenderFormat format = prism::RenderFormat::B8G8R8A8_UNORM;
    std::unique_ptr<prism::RenderSampler> sampler;
    prism::RenderDescriptorSetBuilder builder;
    uint32_t textureIndex = 0;
    std::unique_ptr<prism::RenderDescriptorSet> set;
    std::unique_ptr<prism::RenderPipelineLayout> layout;
    std::unique_ptr<prism::RenderShader> vertexShader;
    std::unique_ptr<prism::RenderShader> pixelShader;
    std::unique_ptr<prism::RenderPipeline> pipeline;
    Texture font;
    std::unique_ptr<prism::RenderBuffer> fontUpload;
    bool fontReady = false;
    std::vector<uint8_t> fontPixels;
    uint32_t fontWidth = 0;
    uint32_t fontHeight = 0;
    std::unique_ptr<prism::RenderBuffer> vertexBuffer;
    std::unique_ptr<prism::RenderBuffer> indexBuffer;
    size_t vertexCapacity = 0;
    size_t indexCapacity = 0;

    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    std::vector<Command> commands;
    float displayPos[2] = {};
    float displaySize[2] = {};

    bool build() {
        using namespace Lumo::Shaders;
        prism::RenderSamplerDesc samplerDesc;
        samplerDesc.addressU = prism::RenderTextureAddressMode::CLAMP;
        samplerDesc.addressV = prism::RenderTextureAddressMode::CLAMP;
        samplerDesc.addressW = prism::RenderTextureAddressMode::CLAMP;
        sampler = device->createSampler(samplerDesc);
        if (sampler == nullptr) return false;
        textureIndex = builder.addTexture(1);
        builder.addImmutableSampler(2, sampler.get());
        set = builder.create(device);
        prism::RenderPipelineLayoutDesc layoutDesc;
        layoutDesc.pushConstantRanges.push_back(
            {0, 0, sizeof(inspector_host_detail::InspectorCB), prism::RenderShaderStageFlag::VERTEX});
        layoutDesc.descriptorSetDescs.push_back(builder.desc());
        layout = device->createPipelineLayout(layoutDesc);
        vertexShader =
            device->createShader(inspectorVSSPIRV, inspectorVSSPIRVSize, "VSMain", prism::RenderShaderFormat::SPIRV);
        pixelShader =
            device->createShader(inspectorPSSPIRV, inspectorPSSPIRVSize, "PSMain", prism::RenderShaderFormat::SPIRV);
        if (set == nullptr || layout == nullptr || vertexShader == nullptr || pixelShader == nullptr) return false;
        prism::RenderGraphicsPipelineDesc desc;
        desc.pipelineLayout = layout.get();
        desc.vertexShader = vertexShader.get();
        desc.pixelShader = pixelShader.get();
        desc.renderTargetFormats = {format};
        prism::RenderBlendDesc blend = prism::RenderBlendDesc::AlphaBlend();
        blend.srcBlendAlpha = prism::RenderBlend::ONE;
        blend.dstBlendAlpha = prism::RenderBlend::INV_SRC_ALPHA;
        desc.renderTargetBlends = {blend};
        desc.inputSlots = {{0, sizeof(ImDrawVert)}};
        desc.inputElements = {
            {"POSITION", 0, 0, prism::RenderFormat::R32G32_FLOAT, 0, offsetof(ImDrawVert, pos)},
            {"TEXCOORD", 0, 1, prism::RenderFormat::R32G32_FLOAT, 0, offsetof(ImDrawVert, uv)},
            {"COLOR", 0, 2, prism::RenderFormat::R8G8B8A8_UNORM, 0, offsetof(ImDrawVert, col)},
        };
        pipeline = device->createGraphicsPipeline(desc);
        return pipeline != nullptr;
    }

    void snapshot(const ImDrawData* data) {
        vertices.clear();
        indices.clear();
        commands.clear();
        if (data == nullptr || !data->Valid) return;
        displayPos[0] = data->DisplayPos.x;
        displayPos[1] = data->DisplayPos.y;
        displaySize[0] = data->DisplaySize.x;
        displaySize[1] = data->DisplaySize.y;
        for (int l = 0; l < data->CmdListsCount; l++) {
            const ImDrawList* list = data->CmdLists[l];
            const auto vertexBase = static_cast<uint32_t>(vertices.size());
            const auto indexBase = static_cast<uint32_t>(indices.size());
            vertices.insert(vertices.end(), list->VtxBuffer.Data, list->VtxBuffer.Data + list->VtxBuffer.Size);
            indices.insert(indices.end(), list->IdxBuffer.Data, list->IdxBuffer.Data + list->IdxBuffer.Size);
            for (int c = 0; c < list->CmdBuffer.Size; c++) {
                const ImDrawCmd& cmd = list->CmdBuffer[c];
                if (cmd.UserCallback != nullptr || cmd.ElemCount == 0) continue;
                commands.push_back({{cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w},
                                    cmd.ElemCount,
                                    indexBase + cmd.IdxOffset,
                                    vertexBase + cmd.VtxOffset});
            }
        }
    }

    // Grows an upload buffer to hold `bytes`.
    bool reserve(std::unique_ptr<prism::RenderBuffer>& buffer, size_t& capacity, size_t bytes, uint32_t flags) {
        if (buffer != nullptr && capacity >= bytes) return true;
        capacity = std::max<size_t>(bytes, capacity * 2);
        buffer = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(capacity, flags));
        return buffer != nullptr;
    }

    void record(prism::RenderCommandList* list, prism::RenderFramebuffer* framebuffer) {
        if (pipeline == nullptr || commands.empty() || displaySize[0] <= 0.0f || displaySize[1] <= 0.0f) return;
        if (!fontReady) {
            if (!font.setRGBA32(device, list, fontPixels.data(), fontWidth, fontHeight, fontWidth * 4, fontUpload)) {
                pipeline.reset();
                return;
            }
            list->barriers(prism::RenderBarrierStage::GRAPHICS,
                           prism::RenderTextureBarrier{font.texture.get(), prism::RenderTextureLayout::SHADER_READ});
            set->setTexture(textureIndex, font.texture.get(), prism::RenderTextureLayout::SHADER_READ);
            fontReady = true;
        }
        const size_t vertexBytes = vertices.size() * sizeof(ImDrawVert);
        const size_t indexBytes = indices.size() * sizeof(ImDrawIdx);
        if (!reserve(vertexBuffer, vertexCapacity, vertexBytes, prism::RenderBufferFlag::VERTEX) ||
            !reserve(indexBuffer, indexCapacity, indexBytes, prism::RenderBufferFlag::INDEX)) {
            return;
        }
        void* v = vertexBuffer->map();
        void* i = indexBuffer->map();
        if (v == nullptr || i == nullptr) return;
        std::memcpy(v, vertices.data(), vertexBytes);
        std::memcpy(i, indices.data(), indexBytes);
        vertexBuffer->unmap();
        indexBuffer->unmap();

        list->setFramebuffer(framebuffer);
        const float width = static_cast<float>(framebuffer->getWidth());
        const float height = static_cast<float>(framebuffer->getHeight());
        list->setViewports(prism::RenderViewport{0.0f, 0.0f, width, height, 0.0f, 1.0f});
        list->setPipeline(pipeline.get());
        list->setGraphicsPipelineLayout(layout.get());
        list->setGraphicsDescriptorSet(set.get(), 0);
        // Window pixels of the frame's display rectangle to clip space.
        const float sx = width / displaySize[0];
        const float sy = height / displaySize[1];
        const inspector_host_detail::InspectorCB block{
            {2.0f / displaySize[0], 2.0f / displaySize[1]},
            {-1.0f - displayPos[0] * 2.0f / displaySize[0], -1.0f - displayPos[1] * 2.0f / displaySize[1]}};
        list->setGraphicsPushConstants(0, &block);
        const prism::RenderVertexBufferView vertexView{vertexBuffer.get(), vertexBytes};
        const prism::RenderInputSlot slot{0, sizeof(ImDrawVert)};
        list->setVertexBuffers(0, {&vertexView, 1}, {&slot, 1});
        const prism::RenderIndexBufferView indexView{
            indexBuffer.get(), indexBytes,
            sizeof(ImDrawIdx) == 2 ? prism::RenderFormat::R16_UINT : prism::RenderFormat::R32_UINT};
        list->setIndexBuffer(&indexView);
        for (const Command& c : commands) {
            const float left = std::max((c.clip[0] - displayPos[0]) * sx, 0.0f);
            const float top = std::max((c.clip[1] - displayPos[1]) * sy, 0.0f);
            const float right = std::min((c.clip[2] - displayPos[0]) * sx, width);
            const float bottom = std::min((c.clip[3] - displayPos[1]) * sy, height);
            if (right <= left || bottom <= top) continue;
            list->setScissors(prism::RenderRect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                                static_cast<int32_t>(right), static_cast<int32_t>(bottom)});
            list->drawIndexedInstanced(c.indexCount, 1, c.indexOffset, static_cast<int32_t>(c.vertexOffset), 0);
        }
    }
};

InspectorHost::InspectorHost(prism::RenderDevice* device, prism::RenderSwapChain* swapChain, uint32_t,
                             SDL_Window* sdlWindow)
    : window(sdlWindow) {
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    imguiContext = ImGui::CreateContext();
    ImGui::SetCurrentContext(imguiContext);
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    const std::string& path = inspector_host_detail::iniPath();
    if (!path.empty()) io.IniFilename = path.c_str();
    if (window != nullptr) platformBackend = ImGui_ImplSDL2_InitForVulkan(window);
    int windowWidth = 0;
    int windowHeight = 0;
    if (window != nullptr) SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth > 0 && windowHeight > 0) {
        io.DisplaySize = ImVec2(static_cast<float>(windowWidth), static_cast<float>(windowHeight));
    } else if (swapChain != nullptr) {
        io.DisplaySize = ImVec2(static_cast<float>(swapChain->getWidth()), static_cast<float>(swapChain->getHeight()));
    } else {
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
    }
    if (device != nullptr) {
        renderer = std::make_unique<Renderer>();
        renderer->device = device;
        if (swapChain != nullptr && swapChain->getTextureCount() > 0 && swapChain->getTexture(0) != nullptr) {
            renderer->format = swapChain->getTexture(0)->getDesc().format;
        }
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        renderer->fontPixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        renderer->fontWidth = static_cast<uint32_t>(width);
        renderer->fontHeight = static_cast<uint32_t>(height);
        if (!renderer->build()) renderer.reset();
    }
    ImGui::SetCurrentContext(previous);
}

InspectorHost::~InspectorHost() {
    std::lock_guard<std::mutex> lock(frameMutex);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imguiContext);
    if (platformBackend) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imguiContext);
    ImGui::SetCurrentContext(previous == imguiContext ? nullptr : previous);
    renderer.reset();
}

void InspectorHost::setIniPath(const std::filesystem::path& path) {
    std::string& stored = inspector_host_detail::iniPath();
    const std::u8string utf8 = path.u8string();
    stored.assign(utf8.begin(), utf8.end());
    if (ImGui::GetCurrentContext() != nullptr && !stored.empty()) ImGui::GetIO().IniFilename = stored.c_str();
}

void InspectorHost::setDisplaySize(float width, float height) {
    std::lock_guard<std::mutex> lock(frameMutex);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imguiContext);
    ImGui::GetIO().DisplaySize = ImVec2(width, height);
    ImGui::SetCurrentContext(previous);
}

void InspectorHost::newFrame() {
    frameMutex.lock();
    previousContext = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imguiContext);
    // The layout file is named after the context was made when the data
    // folder became known later.
    const std::string& path = inspector_host_detail::iniPath();
    if (!path.empty()) ImGui::GetIO().IniFilename = path.c_str();
    if (platformBackend) {
        ImGui_ImplSDL2_NewFrame();
    } else {
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    }
    ImGui::NewFrame();
    debugPrimitives().newFrame();
}

void InspectorHost::endFrame() {
    ImGui::Render();
    debugPrimitives().endFrame();
    if (renderer != nullptr) renderer->snapshot(ImGui::GetDrawData());
    ImGui::SetCurrentContext(previousContext);
    frameMutex.unlock();
}

void InspectorHost::draw(prism::RenderCommandList* commandList, prism::RenderFramebuffer* framebuffer) {
    std::lock_guard<std::mutex> lock(frameMutex);
    if (renderer != nullptr && commandList != nullptr && framebuffer != nullptr) {
        renderer->record(commandList, framebuffer);
    }
}

bool InspectorHost::handleSdlEvent(SDL_Event* event) {
    if (!platformBackend) return false;
    std::lock_guard<std::mutex> lock(frameMutex);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imguiContext);
    ImGui_ImplSDL2_ProcessEvent(event);
    const ImGuiIO& io = ImGui::GetIO();
    bool consumed = false;
    switch (event->type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: consumed = io.WantCaptureKeyboard; break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL: consumed = io.WantCaptureMouse; break;
        default: break;
    }
    ImGui::SetCurrentContext(previous);
    return consumed;
}

bool InspectorHost::wantsMouse() const {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imguiContext);
    const bool wants = ImGui::GetIO().WantCaptureMouse;
    ImGui::SetCurrentContext(previous);
    return wants;
}

bool InspectorHost::wantsKeyboard() const {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imguiContext);
    const bool wants = ImGui::GetIO().WantCaptureKeyboard;
    ImGui::SetCurrentContext(previous);
    return wants;
}

}  // namespace Lumo
