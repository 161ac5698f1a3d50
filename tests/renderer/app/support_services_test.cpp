// The renderer's process-wide services: thread priorities, render hooks, the
// shader-compiler libraries, and the monitor rate a display mode reports.
#include <gtest/gtest.h>

#include "lumo/app/application_window.h"
#include "lumo/app/support_services.h"

namespace {

TEST(SupportServicesTest, ThreadPrioritiesOutsideTheListAreNormal) {
    const int expected[] = {19, 10, 5, 0, -5, -10};
    for (int32_t priority = 0; priority < 6; priority++) EXPECT_EQ(Lumo::threadNiceness(priority), expected[priority]);
    EXPECT_EQ(Lumo::threadNiceness(-1), 0);
    EXPECT_EQ(Lumo::threadNiceness(6), 0);
}

int initCalls = 0;
void countInit(prism::RenderInterface*, prism::RenderDevice*) { initCalls++; }

TEST(SupportServicesTest, RenderHooksAreKeptAndMayBeNull) {
    Lumo::setRenderHooks(countInit, nullptr, nullptr);
    ASSERT_EQ(Lumo::getRenderHookInit(), &countInit);
    Lumo::getRenderHookInit()(nullptr, nullptr);
    EXPECT_EQ(initCalls, 1);
    EXPECT_EQ(Lumo::getRenderHookDraw(), nullptr);
    EXPECT_EQ(Lumo::getRenderHookDeinit(), nullptr);
    Lumo::setRenderHooks(nullptr, nullptr, nullptr);
    EXPECT_EQ(Lumo::getRenderHookInit(), nullptr);
}

TEST(SupportServicesTest, NoShaderCompilerLibrariesAreNeededWithoutDirect3D12) {
    EXPECT_TRUE(Lumo::loadDynamicLibraries());
}

TEST(SupportServicesTest, ReportedRefreshRate) {
    struct Case {
        uint32_t frequency;
        bool interlaced;
        uint32_t expected;
    };
    const Case cases[] = {{29, true, 58}, {59, false, 60},   {119, false, 120}, {60, false, 60},
                          {30, true, 60}, {144, false, 144}, {0, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Lumo::reportedRefreshRate(c.frequency, c.interlaced), c.expected) << c.frequency;
    }
}

}  // namespace
