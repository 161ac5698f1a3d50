// The matrix stacks and the combined matrix of the signal processor.
#include <cmath>
#include <cstring>

#include "lumo/interpret/rsp.h"
#include "lumo/interpret/stack_levels.h"
#include "lumo/interpret/state.h"
#include "lumo/interpret/transform.h"

namespace Lumo {

void RSP::matrix(uint32_t address, uint8_t parameters) {
    const float4x4 m = convertN64Matrix(state->fromRDRAM(fromSegmented(address)));
    applyMatrix(m, address, parameters);
}

void RSP::matrixFloat(uint32_t address, uint8_t parameters) {
    float4x4 m;
    std::memcpy(&m.m[0][0], state->fromRDRAM(fromSegmented(address)), sizeof(m.m));
    applyMatrix(m, address, parameters);
}

void RSP::applyMatrix(const float4x4& m, uint32_t address, uint8_t parameters) {
    if ((parameters & projectionMask) == 0) {
        if ((parameters & pushMask) != 0 && modelViewStackSize < modelViewStackLimit) {
            modelViewStackSize++;
            modelViewStack[modelViewStackSize - 1] = modelViewStack[modelViewStackSize - 2];
        }
        float4x4& top = modelViewTop();
        top = (parameters & loadMask) != 0 ? m : m * top;
        modelViewSegmentedAddresses[modelViewStackSize - 1] = address;
        modelViewPhysicalAddresses[modelViewStackSize - 1] = fromSegmented(address);
    } else {
        const int n = projectionMatrixStackSize - 1;
        if ((parameters & loadMask) != 0) {
            viewProjMatrixStack[n] = m;
            if (!isMixedProjection(m)) {
                projMatrixStack[n] = m;
                viewMatrixStack[n] = identity4x4();
            } else {
                splitProjection(m, viewMatrixStack[n], projMatrixStack[n]);
            }
        } else {
            viewProjMatrixStack[n] = m * viewProjMatrixStack[n];
            if (!isAffineMatrix(m) || isIdentityMatrix(m)) {
                projMatrixStack[n] = m * projMatrixStack[n];
            } else {
                viewMatrixStack[n] = m * viewMatrixStack[n];
            }
        }
        projectionSegmentedAddresses[n] = address;
        projectionPhysicalAddresses[n] = fromSegmented(address);
        projectionMatrixChanged = true;
        invViewProjValid = false;
    }
    modelViewProjChanged = true;
}

void RSP::forceMatrix(uint32_t address) {
    modelViewProjMatrix = convertN64Matrix(state->fromRDRAM(fromSegmented(address)));
    modelViewProjChanged = false;
    modelViewProjInserted = true;
}

void RSP::modifyMatrix(uint16_t offset, uint32_t value) {
    uint32_t u = (static_cast<uint32_t>(offset) + 0x80u) & 0xFFFFu;
    if (u >= 0xC0) return;
    float4x4* target;
    if (u >= 0x80) {
        target = &modelViewProjMatrix;
        modelViewProjInserted = true;
        u -= 0x80;
    } else if (u >= 0x40) {
        target = &viewProjTop();
        projectionMatrixChanged = true;
        invViewProjValid = false;
        u -= 0x40;
    } else {
        target = &modelViewTop();
    }
    const bool fraction = u >= 0x20;
    if (fraction) u -= 0x20;
    // The value covers two consecutive halves. A misaligned offset that starts
    // at the last element of a row continues in the next row, as in the
    // matrix's memory; nothing is written past the last element.
    const int first = static_cast<int>(u >> 1);
    const uint16_t halves[2] = {static_cast<uint16_t>(value >> 16), static_cast<uint16_t>(value)};
    for (int i = 0; i < 2 && first + i < 16; i++) {
        const int row = (first + i) >> 2;
        const int column = (first + i) & 3;
        if (fraction) {
            setMatrixFraction(*target, row, column, halves[i]);
        } else {
            setMatrixInteger(*target, row, column, static_cast<int16_t>(halves[i]));
        }
    }
}

void RSP::computeCombinedMatrix() {
    modelViewProjMatrix = modelViewTop() * viewProjTop();
    modelViewProjChanged = false;
    modelViewProjInserted = false;
}

void RSP::popMatrix(uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        if (modelViewStackSize > 1) {
            modelViewStackSize--;
            modelViewProjChanged = true;
        }
    }
}

void RSP::pushProjectionMatrix() {
    pushStackLevel(projectionMatrixStackSize, projectionStackLimit, viewMatrixStack, projMatrixStack,
                   viewProjMatrixStack, invViewProjMatrixStack, projectionSegmentedAddresses,
                   projectionPhysicalAddresses);
}

void RSP::popProjectionMatrix() {
    if (!popStackLevel(projectionMatrixStackSize)) return;
    modelViewProjChanged = true;
    projectionMatrixChanged = true;
    invViewProjValid = false;
}

int RSP::projectionType() const {
    const float4x4& p = projMatrixStack[projectionMatrixStackSize - 1];
    return (p[3][3] == 0.0f && std::fabs(p[1][1]) > 1e-6f) ? 1 : 2;
}

void RSP::fillModelViewStack(const float4x4& m) { modelViewStack.fill(m); }

}  // namespace Lumo
