// Builds a descriptor-set description range by range and remembers each
// range's descriptor index, so that the types that wrap a set can name the
// index of every binding they write.
#pragma once

#include <cstdint>
#include <memory>

#include "prism/prism.h"

namespace prism {

class RenderDescriptorSetBuilder {
public:
    // Each add returns the descriptor index of the range's first descriptor.
    uint32_t addConstantBuffer(uint32_t binding, uint32_t count = 1);
    uint32_t addFormattedBuffer(uint32_t binding, uint32_t count = 1);
    uint32_t addReadWriteFormattedBuffer(uint32_t binding, uint32_t count = 1);
    uint32_t addTexture(uint32_t binding, uint32_t count = 1);
    uint32_t addReadWriteTexture(uint32_t binding, uint32_t count = 1);
    uint32_t addSampler(uint32_t binding, uint32_t count = 1);
    uint32_t addImmutableSampler(uint32_t binding, const RenderSampler* sampler);
    uint32_t addStructuredBuffer(uint32_t binding, uint32_t count = 1);
    uint32_t addReadWriteStructuredBuffer(uint32_t binding, uint32_t count = 1);
    uint32_t addByteAddressBuffer(uint32_t binding, uint32_t count = 1);
    uint32_t addReadWriteByteAddressBuffer(uint32_t binding, uint32_t count = 1);
    uint32_t addAccelerationStructure(uint32_t binding, uint32_t count = 1);
    uint32_t addRange(RenderDescriptorRange range);

    // Makes the last range boundless: `upperBound` is its count in layouts and
    // `boundlessRangeSize` the count a set made from the description holds.
    void setBoundless(uint32_t upperBound, uint32_t boundlessRangeSize);

    const RenderDescriptorSetDesc& desc() const { return desc_; }
    uint32_t descriptorCount() const { return descriptorCount_; }
    std::unique_ptr<RenderDescriptorSet> create(RenderDevice* device) const {
        return device->createDescriptorSet(desc_);
    }

private:
    uint32_t add(RenderDescriptorRangeType type, uint32_t binding, uint32_t count);

    RenderDescriptorSetDesc desc_;
    uint32_t descriptorCount_ = 0;
};

}  // namespace prism
