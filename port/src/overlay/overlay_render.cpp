// The overlay's render hooks: a small graphics pipeline on the renderer's
// device, built by the init hook, and the draw hook that records the overlay
// into the present step's command list after the game picture.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "lumo/app/support_services.h"
#include "prism/descriptor_set_builder.h"
#include "prism/prism.h"
#include "qv/font.h"
#include "qv/overlay.h"
#include "qv/overlay/render.h"
#include "qv/overlay/state.h"
#include "qv/overlay_programs.h"

namespace qv {

namespace {

using namespace prism;

constexpr uint32_t kVertexBufferBytes = kOverlayMaxVertices * sizeof(OverlayVertex);  // 81,920
constexpr uint32_t kIndexBufferBytes = kOverlayMaxIndices * sizeof(uint32_t);         // 24,576
constexpr float kModeText = 0.0f;
constexpr float kModeModulate = 1.0f;
constexpr float kModeImage = 2.0f;

struct OverlayTexture {
    std::unique_ptr<RenderTexture> texture;
    std::unique_ptr<RenderDescriptorSet> set;
    float width = 0.0f;
    float height = 0.0f;
};

// The GPU objects, touched by the hooks alone (the init and deinit hooks and
// the present thread never run at once).
struct OverlayGpu {
    RenderDevice* device = nullptr;
    std::unique_ptr<RenderShader> vertex_shader;
    std::unique_ptr<RenderShader> pixel_shader;
    std::unique_ptr<RenderSampler> sampler;
    RenderDescriptorSetBuilder sampler_set_layout;
    std::unique_ptr<RenderDescriptorSet> sampler_set;
    RenderDescriptorSetBuilder texture_set_layout;
    uint32_t texture_index = 0;
    std::unique_ptr<RenderPipelineLayout> pipeline_layout;
    std::unique_ptr<RenderPipeline> pipeline;
    std::unique_ptr<RenderBuffer> vertex_buffer;
    std::unique_ptr<RenderBuffer> index_buffer;
    std::unique_ptr<RenderCommandQueue> upload_queue;
    std::unique_ptr<RenderCommandList> upload_list;
    std::unique_ptr<RenderCommandFence> upload_fence;
    OverlayTexture white;
    OverlayTexture font_atlas;
    OverlayTexture ttf_atlas;
    OverlayTexture image;
    OverlayFrame frame;
};

OverlayGpu* g_gpu = nullptr;

OverlayGpu& gpu() {
    if (g_gpu == nullptr) g_gpu = new OverlayGpu();
    return *g_gpu;
}

const RenderInputSlot kSlot{0, sizeof(OverlayVertex)};

std::unique_ptr<RenderPipeline> make_pipeline(OverlayGpu& o) {
    RenderGraphicsPipelineDesc desc;
    desc.pipelineLayout = o.pipeline_layout.get();
    desc.vertexShader = o.vertex_shader.get();
    desc.pixelShader = o.pixel_shader.get();
    desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
    desc.renderTargetFormats = {RenderFormat::B8G8R8A8_UNORM};
    desc.renderTargetBlends = {RenderBlendDesc::AlphaBlend()};
    desc.inputSlots = {kSlot};
    desc.inputElements = {
        {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, offsetof(OverlayVertex, x)},
        {"COLOR", 0, 1, RenderFormat::R8G8B8A8_UNORM, 0, offsetof(OverlayVertex, colour)},
        {"TEXCOORD", 0, 2, RenderFormat::R32G32_FLOAT, 0, offsetof(OverlayVertex, u)},
    };
    return o.device->createGraphicsPipeline(desc);
}

bool make_texture_into(OverlayTexture& out, int width, int height, const uint8_t* rgba);

void load_atlas(OverlayTexture& out, int width, int height, const uint8_t* pixels) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    make_texture_into(out, width, height, pixels);
}

bool make_texture_into(OverlayTexture& out, int width, int height, const uint8_t* rgba) {
    auto texture = overlay_create_texture(static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgba);
    if (texture == nullptr) return false;
    auto set = overlay_create_texture_set(texture.get());
    if (set == nullptr) return false;
    // The previous texture and set are released here; the present step waits
    // for every frame's work before the next frame is recorded.
    out.set = std::move(set);
    out.texture = std::move(texture);
    out.width = static_cast<float>(width);
    out.height = static_cast<float>(height);
    return true;
}

void release(OverlayTexture& t) {
    t.set.reset();
    t.texture.reset();
    t.width = t.height = 0.0f;
}

void push(RenderCommandList* list, const OverlayPushConstants& constants) {
    list->setGraphicsPushConstants(0, &constants);
}

}  // namespace

std::unique_ptr<RenderTexture> overlay_create_texture(uint32_t width, uint32_t height, const uint8_t* rgba) {
    OverlayGpu& o = gpu();
    if (o.device == nullptr || o.upload_queue == nullptr || o.upload_list == nullptr || o.upload_fence == nullptr ||
        width == 0 || height == 0) {
        return nullptr;
    }
    auto texture =
        o.device->createTexture(RenderTextureDesc::Texture2D(width, height, 1, RenderFormat::R8G8B8A8_UNORM));
    if (texture == nullptr) return nullptr;
    const uint64_t row_bytes = uint64_t(width) * 4;
    const uint64_t pitch = (row_bytes + 255) / 256 * 256;
    auto staging = o.device->createBuffer(RenderBufferDesc::UploadBuffer(pitch * height));
    if (staging == nullptr) return nullptr;
    auto* bytes = static_cast<uint8_t*>(staging->map());
    if (bytes == nullptr) return nullptr;
    for (uint32_t row = 0; row < height; ++row) std::memcpy(bytes + pitch * row, rgba + row_bytes * row, row_bytes);
    staging->unmap();

    RenderCommandList* list = o.upload_list.get();
    if (!list->begin()) return nullptr;
    list->barriers(RenderBarrierStage::COPY, RenderTextureBarrier{texture.get(), RenderTextureLayout::COPY_DEST});
    list->copyTextureRegion(
        RenderTextureCopyLocation::Subresource(texture.get()),
        RenderTextureCopyLocation::PlacedFootprint(staging.get(), RenderFormat::R8G8B8A8_UNORM, width, height, 1,
                                                   static_cast<uint32_t>(pitch / 4)));
    list->barriers(RenderBarrierStage::NONE, RenderTextureBarrier{texture.get(), RenderTextureLayout::SHADER_READ});
    if (!list->end()) return nullptr;
    if (!o.upload_queue->executeCommandLists(list, o.upload_fence.get())) return nullptr;
    if (!o.upload_queue->waitForCommandFence(o.upload_fence.get())) return nullptr;
    return texture;
}

std::unique_ptr<RenderDescriptorSet> overlay_create_texture_set(RenderTexture* texture) {
    OverlayGpu& o = gpu();
    if (o.device == nullptr || texture == nullptr) return nullptr;
    auto set = o.texture_set_layout.create(o.device);
    if (set == nullptr) return nullptr;
    set->setTexture(o.texture_index, texture, RenderTextureLayout::SHADER_READ);
    return set;
}

void overlay_draw_range(RenderCommandList* list, RenderDescriptorSet* set, uint32_t first_index, uint32_t index_count) {
    if (index_count == 0) return;
    OverlayGpu& o = gpu();
    list->setGraphicsDescriptorSet(set, 1);
    const RenderVertexBufferView vertices{o.vertex_buffer->at(0), kVertexBufferBytes};
    list->setVertexBuffers(0, {&vertices, 1}, {&kSlot, 1});
    const RenderIndexBufferView indices{o.index_buffer->at(0), kIndexBufferBytes, RenderFormat::R32_UINT};
    list->setIndexBuffer(&indices);
    list->drawIndexedInstanced(index_count, 1, first_index, 0, 0);
}

void overlay_render_init(RenderInterface* render_interface, RenderDevice* device) {
    OverlayGpu& o = gpu();
    o.device = device;
    const RenderShaderFormat format =
        render_interface != nullptr ? render_interface->getCapabilities().shaderFormat : RenderShaderFormat::UNKNOWN;
    if (device != nullptr) {
        // Only the SPIR-V variant is carried; any other format gets no shaders
        // and so no pipeline.
        if (format == RenderShaderFormat::SPIRV) {
            o.vertex_shader = device->createShader(overlay_programs::overlayVSSPIRV,
                                                   overlay_programs::overlayVSSPIRVSize, "VSMain", format);
            o.pixel_shader = device->createShader(overlay_programs::overlayPSSPIRV,
                                                  overlay_programs::overlayPSSPIRVSize, "PSMain", format);
        }
        RenderSamplerDesc sampler;
        sampler.minFilter = sampler.magFilter = RenderFilter::NEAREST;
        sampler.mipmapMode = RenderMipmapMode::LINEAR;
        sampler.addressU = sampler.addressV = sampler.addressW = RenderTextureAddressMode::CLAMP;
        o.sampler = device->createSampler(sampler);
        if (o.sampler != nullptr) {
            o.sampler_set_layout = RenderDescriptorSetBuilder{};
            o.sampler_set_layout.addImmutableSampler(1, o.sampler.get());
            o.sampler_set = o.sampler_set_layout.create(device);
            o.texture_set_layout = RenderDescriptorSetBuilder{};
            o.texture_index = o.texture_set_layout.addTexture(2);
            RenderPipelineLayoutDesc layout;
            layout.descriptorSetDescs = {o.sampler_set_layout.desc(), o.texture_set_layout.desc()};
            layout.pushConstantRanges = {{0, 0, sizeof(OverlayPushConstants), RenderShaderStageFlag::GRAPHICS}};
            o.pipeline_layout = device->createPipelineLayout(layout);
        }
        if (o.pipeline_layout != nullptr && o.vertex_shader != nullptr && o.pixel_shader != nullptr &&
            o.sampler_set != nullptr) {
            o.pipeline = make_pipeline(o);
        }
        o.vertex_buffer =
            device->createBuffer(RenderBufferDesc::UploadBuffer(kVertexBufferBytes, RenderBufferFlag::VERTEX));
        o.index_buffer =
            device->createBuffer(RenderBufferDesc::UploadBuffer(kIndexBufferBytes, RenderBufferFlag::INDEX));
        o.upload_queue = device->createCommandQueue(RenderCommandListType::COPY);
        if (o.upload_queue != nullptr) o.upload_list = o.upload_queue->createCommandList(RenderCommandListType::COPY);
        o.upload_fence = device->createCommandFence();
        if (o.vertex_buffer == nullptr || o.index_buffer == nullptr) o.pipeline.reset();

        const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        if (!make_texture_into(o.white, 1, 1, white)) o.pipeline.reset();
        if (load_game_font()) load_atlas(o.font_atlas, font_atlas_width(), font_atlas_height(), font_atlas_pixels());
        if (ttf_ready()) load_atlas(o.ttf_atlas, ttf_atlas_width(), ttf_atlas_height(), ttf_atlas_pixels());
    }
    std::fprintf(stderr, "[overlay] init: shaderFormat=%d pipeline=%d atlas=%d (%.0fx%.0f)\n", static_cast<int>(format),
                 o.pipeline != nullptr ? 1 : 0, o.font_atlas.texture != nullptr ? 1 : 0,
                 static_cast<double>(o.font_atlas.width), static_cast<double>(o.font_atlas.height));
}

void overlay_render_draw(RenderCommandList* list, RenderFramebuffer* framebuffer) {
    if (!overlay_enabled() || g_gpu == nullptr || g_gpu->pipeline == nullptr) return;
    OverlayGpu& o = *g_gpu;
    overlay_count_frame();

    overlay_run_pending_image_load(
        [&o](int width, int height, const uint8_t* rgba) { return make_texture_into(o.image, width, height, rgba); });
    overlay_step_image_fade();

    const OverlayReadouts readouts = overlay_readouts();
    OverlayDrawList list_copy = overlay_copy_shared_list();
    overlay_step_list_fade(list_copy);

    const OverlayImageView image = overlay_image_view();
    const bool image_drawable = image.visible && o.image.set != nullptr && image.width > 0 && image.height > 0;
    const bool blackout = overlay_blackout_live();
    if (!readouts.fps_on && !image_drawable && !list_copy.active && !blackout) return;
    if (list == nullptr || framebuffer == nullptr) return;

    const uint32_t width = framebuffer->getWidth();
    const uint32_t height = framebuffer->getHeight();
    if (width == 0 || height == 0) return;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    if (w * 240.0f / h > 0.0f) overlay_store_virtual_width(w * 240.0f / h);

    OverlayFrameInputs in;
    in.output_width = width;
    in.output_height = height;
    in.image = image_drawable;
    in.image_width = static_cast<uint32_t>(image.width);
    in.image_height = static_cast<uint32_t>(image.height);
    in.black_background = image.black_background;
    in.image_alpha = image.alpha;
    in.brightness = image.brightness;
    in.flash_alpha = overlay_flash_alpha();
    in.list = &list_copy;
    in.fps_on = readouts.fps_on;
    in.fps_value = readouts.fps_value;
    in.index_on = readouts.index_on;
    in.index_value = readouts.index_value;
    if (o.font_atlas.set != nullptr) in.font_atlas = {o.font_atlas.width, o.font_atlas.height};
    if (o.ttf_atlas.set != nullptr) in.ttf_atlas = {o.ttf_atlas.width, o.ttf_atlas.height};
    in.ttf_lookup = ttf_glyph;
    in.blackout = blackout;
    OverlayFrame& frame = o.frame;
    overlay_build_frame(in, frame);

    const OverlayGeometry& g = frame.geometry;
    if (g.indices.empty()) return;
    void* vertices = o.vertex_buffer->map();
    void* indices = o.index_buffer->map();
    if (vertices == nullptr || indices == nullptr) return;
    std::memcpy(vertices, g.vertices.data(), g.vertices.size() * sizeof(OverlayVertex));
    o.vertex_buffer->unmap();
    std::memcpy(indices, g.indices.data(), g.indices.size() * sizeof(uint32_t));
    o.index_buffer->unmap();

    list->setViewports(RenderViewport{0.0f, 0.0f, w, h, 0.0f, 1.0f});
    list->setScissors(RenderRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
    list->setGraphicsPipelineLayout(o.pipeline_layout.get());
    list->setPipeline(o.pipeline.get());
    list->setGraphicsDescriptorSet(o.sampler_set.get(), 0);

    if (frame.image.count != 0) {
        push(list, overlay_pixel_transform(w, h, kModeModulate));
        overlay_draw_range(list, o.white.set.get(), frame.image_background.first, frame.image_background.count);
        push(list, overlay_pixel_transform(w, h, kModeImage));
        overlay_draw_range(list, o.image.set.get(), frame.image.first, frame.image.count);
        push(list, overlay_pixel_transform(w, h, kModeModulate));
        overlay_draw_range(list, o.white.set.get(), frame.image_covers.first, frame.image_covers.count);
    }
    push(list, overlay_space_transform(w, h, kModeText));
    overlay_draw_range(list, o.white.set.get(), frame.plain.first, frame.plain.count);
    if (o.font_atlas.set != nullptr) {
        overlay_draw_range(list, o.font_atlas.set.get(), frame.font.first, frame.font.count);
    }
    if (o.ttf_atlas.set != nullptr) {
        overlay_draw_range(list, o.ttf_atlas.set.get(), frame.ttf.first, frame.ttf.count);
    }
    if (frame.readout.count != 0 && o.font_atlas.set != nullptr) {
        push(list, overlay_pixel_transform(w, h, kModeText));
        overlay_draw_range(list, o.font_atlas.set.get(), frame.readout.first, frame.readout.count);
    }
    if (frame.blackout.count != 0) {
        push(list, overlay_pixel_transform(w, h, kModeModulate));
        overlay_draw_range(list, o.white.set.get(), frame.blackout.first, frame.blackout.count);
    }
}

void overlay_render_deinit() {
    {
        OverlayDrawList empty;
        empty.publish();
    }
    if (g_gpu != nullptr) {
        OverlayGpu& o = *g_gpu;
        release(o.font_atlas);
        release(o.ttf_atlas);
        release(o.image);
        release(o.white);
        o.upload_fence.reset();
        o.upload_list.reset();
        o.upload_queue.reset();
        o.vertex_buffer.reset();
        o.index_buffer.reset();
        o.pipeline.reset();
        o.pipeline_layout.reset();
        o.texture_set_layout = RenderDescriptorSetBuilder{};
        o.sampler_set.reset();
        o.sampler_set_layout = RenderDescriptorSetBuilder{};
        o.sampler.reset();
        o.vertex_shader.reset();
        o.pixel_shader.reset();
        o.device = nullptr;
    }
    // The image's texture is gone: a later show loads the file again.
    overlay_forget_image();
    std::fprintf(stderr, "[overlay] deinit\n");
}

void register_overlay_render_hooks() {
    overlay_read_enabled_switch();
    Lumo::setRenderHooks(overlay_render_init, overlay_render_draw, overlay_render_deinit);
    std::fprintf(stderr, "[overlay] render hooks registrados (enabled=%d)\n", overlay_enabled() ? 1 : 0);
}

}  // namespace qv
