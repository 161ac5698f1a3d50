// A test fixture with a Vulkan device on the validation layer. Every
// validation message fails the test that caused it. The device is lavapipe
// (Mesa's CPU driver) where it is installed, whatever other devices exist.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "prism/prism.h"
#include "prism/vulkan.h"

namespace prism_test {

// Validation messages, gathered from whichever thread reported them.
class MessageLog {
public:
    void add(const std::string& message);
    std::vector<std::string> take();

private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

// A validated interface; null (with a test failure) when none can be made.
std::unique_ptr<prism::RenderInterface> createValidatedInterface(const std::shared_ptr<MessageLog>& log);

class GpuTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Ends `list`, runs it and waits for it.
    void submitAndWait();

    std::unique_ptr<prism::RenderShader> makeShader(const uint32_t* words, size_t size, const char* entry);
    // A device-local buffer holding `data`, ready to be read by shaders and copies.
    std::unique_ptr<prism::RenderBuffer> uploadBuffer(const void* data, uint64_t size, prism::RenderBufferFlags flags);
    // The texels of one mip level of a 2D texture (of an uncompressed format),
    // rows packed tightly. Leaves it in COPY_SOURCE.
    std::vector<uint8_t> readTexture(prism::RenderTexture* texture, uint32_t mipLevel = 0);
    std::vector<uint8_t> readBuffer(prism::RenderBuffer* buffer, uint64_t size);

    std::shared_ptr<MessageLog> log = std::make_shared<MessageLog>();
    std::unique_ptr<prism::RenderInterface> renderInterface;
    std::unique_ptr<prism::RenderDevice> device;
    std::unique_ptr<prism::RenderCommandQueue> queue;
    std::unique_ptr<prism::RenderCommandList> list;
    std::unique_ptr<prism::RenderCommandFence> fence;
};

// Reads a little-endian 32-bit value.
uint32_t loadU32(const uint8_t* bytes);

}  // namespace prism_test
