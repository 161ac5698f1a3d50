// Command lists, submissions and fences: what a failed step reports.
#include <gtest/gtest.h>

#include "gpu_fixture.h"

namespace prism_test {
namespace {

using namespace prism;

class CommandsTest : public GpuTest {};

// A list begun but never ended is refused. The submission says so, and so does
// the next wait on the fence it was to signal, instead of returning at once as
// if the work had run; the wait after that is clean again. Checked with no
// earlier signal on the fence and after one.
TEST_F(CommandsTest, UnendedListIsRefusedAndTheFenceReportsItOnce) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "fence never signalled" : "fence signalled before");
        ASSERT_TRUE(list->begin());
        EXPECT_FALSE(queue->executeCommandLists(list.get(), fence.get()));
        EXPECT_FALSE(queue->waitForCommandFence(fence.get()));
        EXPECT_TRUE(queue->waitForCommandFence(fence.get()));

        ASSERT_TRUE(list->end());
        EXPECT_TRUE(queue->executeCommandLists(list.get(), fence.get()));
        EXPECT_TRUE(queue->waitForCommandFence(fence.get()));
    }
}

}  // namespace
}  // namespace prism_test
