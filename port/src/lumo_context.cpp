// The port's renderer context: the runtime's Gfx Thread drives the renderer
// application through it. Every graphics task's display list is interpreted
// and drawn (its pictures reach guest memory before the task completes), and
// every VI update shows the colour image at the VI origin.
#include <array>
#include <cstdio>
#include <memory>

#include "dirura/log.h"
#include "hostos/events.h"
#include "hostos/renderer_context.h"
#include "hostos/rsp.h"
#include "lumo/app/application.h"
#include "lumo/interpret/display_list_interpreter.h"
#include "lumo/interpret/state.h"
#include "qv/host_io.h"

namespace qv {

namespace lumo_context_detail {

// The port's stand-ins for the console registers the renderer writes: the MI
// interrupt word (read by nobody: the runtime posts the DP completion itself)
// and the signal processor's memories.
struct CoreBlocks {
    std::array<uint8_t, 64> header{};
    std::array<uint8_t, 4096> dmem{};
    std::array<uint8_t, 4096> imem{};
    std::array<uint32_t, 9> registers{};  // MI interrupt, then the eight DPC registers
};

void checkInterrupts() {}

class LumoContext final : public hostos::renderer::RendererContext {
public:
    LumoContext(uint8_t* rdram, hostos::WindowHandle window) : rdram(rdram) {
        Lumo::ApplicationCore core;
        core.window = window.window;
        core.rdram = rdram;
        core.miInterruptRegister = &blocks.registers[0];
        std::array<uint32_t, 14>& vi = hostos::vi_registers();
        for (size_t i = 0; i < vi.size(); i++) core.viRegisters[i] = &vi[i];
        core.checkInterrupts = checkInterrupts;
        Lumo::ApplicationConfiguration configuration;
        configuration.appId = "quorvale";
        configuration.useConfigurationFile = false;
        application = std::make_unique<Lumo::Application>(core, configuration);
        const Lumo::SetupResult result = application->setup(window.thread_id);
        setup_result = static_cast<hostos::renderer::SetupResult>(result);
        chosen_api = hostos::renderer::GraphicsApi::vulkan;
        if (result != Lumo::SetupResult::Success) application.reset();
    }

    bool valid() override { return application != nullptr; }
    bool update_config(const hostos::renderer::GraphicsConfig& old_config,
                       const hostos::renderer::GraphicsConfig& new_config) override {
        return !(old_config == new_config);
    }
    void enable_present_early() override {
        if (application != nullptr) {
            application->enhancementConfig.presentationMode =
                static_cast<uint32_t>(Lumo::PresentationMode::PresentEarly);
        }
    }

    void send_dl(const hostos::OSTask* task) override {
        if (application == nullptr) return;
        log_printf("Lumo: send_dl ucode=0x%x data_ptr=0x%x\n", task->ucode, task->data_ptr);
        const uint32_t list = task->data_ptr & 0x3FFFFFF;
        application->state()->rsp->reset();
        application->interpreter()->selectMicrocode(task->ucode & 0x3FFFFFF, task->ucode_data & 0x3FFFFFF, true);
        application->processDisplayLists(rdram, list, 0, true);
        lastDisplayList = list;
    }

    void send_dummy_workload(const hostos::DummyWorkloadAction&) override {
        if (application == nullptr || lastDisplayList == 0) return;
        application->state()->rsp->reset();
        application->processDisplayLists(rdram, lastDisplayList, 0, true);
    }

    void update_screen() override {
        if (application != nullptr) application->updateScreen();
    }
    void shutdown() override {
        if (application != nullptr) application->end();
    }
    uint32_t get_display_refresh_rate() const override { return 60; }
    float get_resolution_scale() const override { return 1.0f; }

private:
    uint8_t* rdram;
    CoreBlocks blocks;
    std::unique_ptr<Lumo::Application> application;
    uint32_t lastDisplayList = 0;
};

}  // namespace lumo_context_detail

std::unique_ptr<hostos::renderer::RendererContext> create_render_context(uint8_t* rdram, hostos::WindowHandle window,
                                                                         bool) {
    return std::make_unique<lumo_context_detail::LumoContext>(rdram, window);
}

}  // namespace qv
