// The renderer interface the runtime drives from its Gfx Thread, and the
// graphics settings it hands over on change.
#pragma once

#include <array>
#include <cstdint>

#include "hostos/rsp.h"

namespace hostos {
struct DummyWorkloadAction;
}

namespace hostos::renderer {

// Graphics settings. The runtime copies it only as a whole and passes
// developer_mode to create_render_context.
struct GraphicsConfig {
    virtual ~GraphicsConfig() = default;
    uint8_t developer_mode = 0;
    uint32_t res_option = 0;        // not read by the renderer context
    uint32_t wm_option = 0;         // window mode: 0 windowed, 1 full screen
    uint32_t hr_option = 0;         // not read
    uint32_t api_option = 0;        // 0 auto, 1 D3D12, 2 Vulkan, 3 Metal
    uint32_t ar_option = 0;         // aspect: 0 original, 1 expand, 2 manual
    uint32_t msaa_option = 0;       // 0 none, 1 2x, 2 4x, 3 8x
    uint32_t rr_option = 0;         // refresh: 0 original, 1 display, 2 manual
    uint32_t hpfb_option = 0;       // not read
    uint32_t rr_manual_value = 60;  // manual refresh rate (Hz)
    uint32_t spare_option = 0;      // not read

    bool operator==(const GraphicsConfig& o) const {
        return developer_mode == o.developer_mode && res_option == o.res_option && wm_option == o.wm_option &&
               hr_option == o.hr_option && api_option == o.api_option && ar_option == o.ar_option &&
               msaa_option == o.msaa_option && rr_option == o.rr_option && hpfb_option == o.hpfb_option &&
               rr_manual_value == o.rr_manual_value && spare_option == o.spare_option;
    }
};

// Renderer set-up results (get_setup_result when valid() is false).
enum class SetupResult : uint32_t {
    success = 0,
    dynamic_library_error = 1,
    graphics_api_not_supported = 2,
    graphics_device_error = 3,
    no_compatible_device = 4,
};

// Graphics API numbers (get_chosen_api).
enum class GraphicsApi : uint32_t { automatic = 0, d3d12 = 1, vulkan = 2, metal = 3 };

// Every call happens on the Gfx Thread, in the order of its actions.
class RendererContext {
public:
    virtual ~RendererContext() = default;                                                                // slot 0
    virtual bool valid() = 0;                                                                            // slot 1
    virtual SetupResult get_setup_result() const { return setup_result; }                                // slot 2
    virtual GraphicsApi get_chosen_api() const { return chosen_api; }                                    // slot 3
    virtual bool update_config(const GraphicsConfig& old_config, const GraphicsConfig& new_config) = 0;  // slot 4
    virtual void enable_present_early() = 0;                                                             // slot 5
    // Returns once the task's display list has been consumed.
    virtual void send_dl(const OSTask* task) = 0;                             // slot 6
    virtual void send_dummy_workload(const DummyWorkloadAction& action) = 0;  // slot 7
    // Presents with the current VI register block (vi_registers()).
    virtual void update_screen() = 0;                       // slot 8
    virtual void shutdown() = 0;                            // slot 9
    virtual uint32_t get_display_refresh_rate() const = 0;  // slot 10
    virtual float get_resolution_scale() const = 0;         // slot 11

protected:
    SetupResult setup_result = SetupResult::success;
    GraphicsApi chosen_api = GraphicsApi::automatic;
};

}  // namespace hostos::renderer
