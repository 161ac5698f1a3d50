#include "gpu_fixture.h"

#include <algorithm>
#include <cstring>

namespace prism_test {

void MessageLog::add(const std::string& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(message);
}

std::vector<std::string> MessageLog::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(messages_);
}

std::unique_ptr<prism::RenderInterface> createValidatedInterface(const std::shared_ptr<MessageLog>& log) {
    prism::vulkan::InterfaceOptions options;
    options.validation = true;
    options.synchronizationValidation = true;
    options.onValidationMessage = [log](prism::vulkan::MessageSeverity severity, const std::string& message) {
        if (severity >= prism::vulkan::MessageSeverity::WARNING) {
            log->add(message);
        }
    };
    auto renderInterface = prism::vulkan::createInterface(options);
    EXPECT_NE(renderInterface, nullptr) << "no Vulkan interface with the validation layer";
    return renderInterface;
}

void GpuTest::SetUp() {
    renderInterface = createValidatedInterface(log);
    ASSERT_NE(renderInterface, nullptr);
    device = renderInterface->createDevice("llvmpipe");
    ASSERT_NE(device, nullptr) << "no Vulkan device";
    queue = device->createCommandQueue(prism::RenderCommandListType::DIRECT);
    ASSERT_NE(queue, nullptr);
    list = queue->createCommandList(prism::RenderCommandListType::DIRECT);
    ASSERT_NE(list, nullptr);
    fence = device->createCommandFence();
    ASSERT_NE(fence, nullptr);
}

void GpuTest::TearDown() {
    if (device != nullptr) {
        device->waitIdle();
    }
    fence.reset();
    list.reset();
    queue.reset();
    device.reset();
    renderInterface.reset();
    for (const std::string& message : log->take()) {
        ADD_FAILURE() << "validation: " << message;
    }
}

void GpuTest::submitAndWait() {
    list->end();
    queue->executeCommandLists(list.get(), fence.get());
    queue->waitForCommandFence(fence.get());
}

std::unique_ptr<prism::RenderShader> GpuTest::makeShader(const uint32_t* words, size_t size, const char* entry) {
    auto shader = device->createShader(words, size, entry, prism::RenderShaderFormat::SPIRV);
    EXPECT_NE(shader, nullptr);
    return shader;
}

std::unique_ptr<prism::RenderBuffer> GpuTest::uploadBuffer(const void* data, uint64_t size,
                                                           prism::RenderBufferFlags flags) {
    auto staging = device->createBuffer(prism::RenderBufferDesc::UploadBuffer(size));
    auto buffer = device->createBuffer(prism::RenderBufferDesc::DefaultBuffer(size, flags));
    EXPECT_NE(staging, nullptr);
    EXPECT_NE(buffer, nullptr);
    if (staging == nullptr || buffer == nullptr) {
        return nullptr;
    }
    std::memcpy(staging->map(), data, size);
    staging->unmap();
    list->begin();
    list->barriers(prism::RenderBarrierStage::COPY,
                   prism::RenderBufferBarrier{buffer.get(), prism::RenderBufferAccess::WRITE});
    list->copyBufferRegion(buffer->at(0), staging->at(0), size);
    list->barriers(prism::RenderBarrierStage::ALL,
                   prism::RenderBufferBarrier{buffer.get(), prism::RenderBufferAccess::READ});
    submitAndWait();
    return buffer;
}

std::vector<uint8_t> GpuTest::readTexture(prism::RenderTexture* texture, uint32_t mipLevel) {
    const prism::RenderTextureDesc& desc = texture->getDesc();
    const uint32_t width = std::max(1u, desc.width >> mipLevel);
    const uint32_t height = std::max(1u, desc.height >> mipLevel);
    const uint64_t size = uint64_t(width) * height * prism::formatBytesPerBlock(desc.format);
    auto readback = device->createBuffer(prism::RenderBufferDesc::ReadbackBuffer(size));
    list->begin();
    list->barriers(prism::RenderBarrierStage::COPY,
                   prism::RenderTextureBarrier{texture, prism::RenderTextureLayout::COPY_SOURCE});
    list->barriers(prism::RenderBarrierStage::COPY,
                   prism::RenderBufferBarrier{readback.get(), prism::RenderBufferAccess::WRITE});
    list->copyTextureRegion(
        prism::RenderTextureCopyLocation::PlacedFootprint(readback.get(), desc.format, width, height, 1, width),
        prism::RenderTextureCopyLocation::Subresource(texture, mipLevel));
    submitAndWait();
    std::vector<uint8_t> bytes(size);
    const prism::RenderRange range{0, size};
    std::memcpy(bytes.data(), readback->map(0, &range), size);
    readback->unmap(0, nullptr);
    return bytes;
}

std::vector<uint8_t> GpuTest::readBuffer(prism::RenderBuffer* buffer, uint64_t size) {
    auto readback = device->createBuffer(prism::RenderBufferDesc::ReadbackBuffer(size));
    list->begin();
    list->barriers(prism::RenderBarrierStage::COPY,
                   prism::RenderBufferBarrier{buffer, prism::RenderBufferAccess::READ});
    list->barriers(prism::RenderBarrierStage::COPY,
                   prism::RenderBufferBarrier{readback.get(), prism::RenderBufferAccess::WRITE});
    list->copyBufferRegion(readback->at(0), buffer->at(0), size);
    submitAndWait();
    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), readback->map(), size);
    readback->unmap(0, nullptr);
    return bytes;
}

uint32_t loadU32(const uint8_t* bytes) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

}  // namespace prism_test
