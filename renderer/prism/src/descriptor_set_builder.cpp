#include "prism/descriptor_set_builder.h"

#include <utility>

namespace prism {

uint32_t RenderDescriptorSetBuilder::add(RenderDescriptorRangeType type, uint32_t binding, uint32_t count) {
    RenderDescriptorRange range;
    range.type = type;
    range.binding = binding;
    range.count = count;
    return addRange(std::move(range));
}

uint32_t RenderDescriptorSetBuilder::addRange(RenderDescriptorRange range) {
    const uint32_t index = descriptorCount_;
    descriptorCount_ += range.count;
    desc_.descriptorRanges.push_back(std::move(range));
    return index;
}

uint32_t RenderDescriptorSetBuilder::addConstantBuffer(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::CONSTANT_BUFFER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addFormattedBuffer(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::FORMATTED_BUFFER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addReadWriteFormattedBuffer(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addTexture(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::TEXTURE, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addReadWriteTexture(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::READ_WRITE_TEXTURE, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addSampler(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::SAMPLER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addImmutableSampler(uint32_t binding, const RenderSampler* sampler) {
    RenderDescriptorRange range;
    range.type = RenderDescriptorRangeType::SAMPLER;
    range.binding = binding;
    range.count = 1;
    range.immutableSamplers.push_back(sampler);
    return addRange(std::move(range));
}
uint32_t RenderDescriptorSetBuilder::addStructuredBuffer(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::STRUCTURED_BUFFER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addReadWriteStructuredBuffer(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addByteAddressBuffer(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addReadWriteByteAddressBuffer(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER, binding, count);
}
uint32_t RenderDescriptorSetBuilder::addAccelerationStructure(uint32_t binding, uint32_t count) {
    return add(RenderDescriptorRangeType::ACCELERATION_STRUCTURE, binding, count);
}

void RenderDescriptorSetBuilder::setBoundless(uint32_t upperBound, uint32_t boundlessRangeSize) {
    if (desc_.descriptorRanges.empty()) {
        return;
    }
    RenderDescriptorRange& last = desc_.descriptorRanges.back();
    descriptorCount_ = descriptorCount_ - last.count + upperBound;
    last.count = upperBound;
    desc_.lastRangeIsBoundless = true;
    desc_.boundlessRangeSize = boundlessRangeSize;
}

}  // namespace prism
