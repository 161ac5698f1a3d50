#include "lumo/render/render_target_manager.h"

namespace Lumo {

prism::RenderMultisampling makeMultisampling(uint32_t sampleCount, bool sampleLocationsSupported) {
    // Positions in eighths of a pixel from the upper-left corner (the unit of
    // prism::RenderSampleLocation).
    static constexpr prism::RenderSampleLocation two[] = {{2, 2}, {6, 6}};
    static constexpr prism::RenderSampleLocation four[] = {{3, 1}, {7, 3}, {1, 5}, {5, 7}};
    static constexpr prism::RenderSampleLocation eight[] = {{4, 2}, {3, 5}, {6, 4}, {2, 1},
                                                            {1, 6}, {0, 3}, {5, 7}, {7, 0}};
    prism::RenderMultisampling m;
    if (!sampleLocationsSupported) return m;
    m.sampleCount = sampleCount;
    if (sampleCount < 2) return m;
    const prism::RenderSampleLocation* positions = nullptr;
    uint32_t count = 0;
    if (sampleCount == 2) {
        positions = two;
        count = 2;
    } else if (sampleCount == 4) {
        positions = four;
        count = 4;
    } else if (sampleCount == 8) {
        positions = eight;
        count = 8;
    }
    for (uint32_t i = 0; i < count; i++) m.sampleLocations[i] = positions[i];
    m.sampleLocationsEnabled = true;
    return m;
}

}  // namespace Lumo

namespace Lumo {

RenderTarget& RenderTargetManager::get(uint32_t address, bool depth) {
    std::unique_ptr<RenderTarget>& slot = targets[{address, depth}];
    if (slot == nullptr) slot = std::make_unique<RenderTarget>(address, depth);
    return *slot;
}

RenderTarget* RenderTargetManager::find(uint32_t address, bool depth) {
    const auto it = targets.find({address, depth});
    return it == targets.end() ? nullptr : it->second.get();
}

}  // namespace Lumo
