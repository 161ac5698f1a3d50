// The port's microcode provider: audio tasks get the audio microcode, other
// types none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dirura/log.h"
#include "dirura/memory.h"
#include "dirura/runtime_services.h"
#include "hostos/rsp.h"
#include "qv/data_folder.h"
#include "qv/host_io.h"
#include "testkit/guest.h"

namespace {

TEST(RspProviderTest, AudioTasksRunTheAudioMicrocode) {
    hostos::OSTask task{};
    task.type = hostos::kTaskTypeGraphics;
    // The refusal is a line of the main log, here in a scratch data folder.
    const auto folder = std::filesystem::path(testing::TempDir()) / "qv_rsp_provider";
    std::filesystem::remove_all(folder);
    setenv("QV_DATA_DIR", folder.c_str(), 1);
    qv::reset_data_folder_for_tests();
    dirura::port_services().data_folder = qv::get_data_folder;
    dirura::log::reset_main_log_for_tests();
    EXPECT_EQ(qv::get_rsp_microcode(&task), nullptr);
    std::ifstream log(folder / "qv.log");
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("RSP ucode not registered: type=1 (0x00000001)\n"), std::string::npos);
    dirura::log::reset_main_log_for_tests();
    dirura::port_services().data_folder = nullptr;
    unsetenv("QV_DATA_DIR");
    qv::reset_data_folder_for_tests();

    task.type = hostos::kTaskTypeAudio;
    hostos::RspUcodeFunc* ucode = qv::get_rsp_microcode(&task);
    ASSERT_NE(ucode, nullptr);
    // A one-command list: set the left volume through handler 0x1328.
    testkit::GuestMemory mem;
    constexpr uint32_t kList = 0x80100000;
    dirura::mem_w32(mem.rdram(), kList, 0x09061234);
    dirura::mem_w32(mem.rdram(), kList + 4, 0);
    auto& d = hostos::rsp::dmem;
    d.fill(0);
    auto w32 = [&](uint32_t a, uint32_t v) { std::memcpy(d.data() + a, &v, 4); };
    w32(0x020, 0x1328);  // command 9's handler entry, the halfword at 0x022, is this word's lower half
    w32(0xFF0, kList);
    w32(0xFF4, 8);
    EXPECT_EQ(ucode(mem.rdram(), 0), hostos::kRspExitNormal);
    EXPECT_EQ(d[0x366 ^ 2] | d[0x367 ^ 2] << 8, 0x1234);
}

}  // namespace
