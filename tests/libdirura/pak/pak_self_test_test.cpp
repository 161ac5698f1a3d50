// The pak's self test: switched on only by QV_PAKTEST=1, run once, inside the
// first pak call after the real image is loaded, and leaving the real pak and
// its image file exactly as they were.
#include <gtest/gtest.h>

#include "pak_fixture.h"

namespace {

using namespace pak_test;
namespace pak = dirura::pak;

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST_F(PakTest, OnlyExactlyOneStartsTheSelfTest) {
    for (const char* v : {"1x", "0", ""}) {
        setenv("QV_PAKTEST", v, 1);
        free_bytes();
    }
    EXPECT_EQ(log_text().find("[selftest]"), std::string::npos);
}

TEST_F(PakTest, TheSelfTestPassesOnceAndLeavesTheRealPakAlone) {
    const auto real = ImageBytes(2).record(1, 7, 8, 9, 10, 5, {1, 2, 3, 4, 5}).record(0, 0, 0, 0, 0, 0).bytes();
    write_image(real);
    setenv("QV_PAKTEST", "1", 1);
    EXPECT_EQ(free_bytes(), 261632u - 256);  // the call's own work is on the real pak
    free_bytes();

    const std::string log = log_text();
    EXPECT_EQ(count_of(log, "[selftest] inicio (pak temporal, no toca saves/)"), 1u) << log;
    EXPECT_EQ(count_of(log, "[selftest] fin: OK (0 fallos)"), 1u) << log;
    EXPECT_LT(log.find("pak_load path=saves/mempak.bin -> 2 ficheros"), log.find("[selftest] inicio"));
    EXPECT_NE(log.find("pak_save path=qv_paktest.tmp"), std::string::npos);
    EXPECT_EQ(image(), real);
    EXPECT_FALSE(fs::exists("qv_paktest.tmp"));
    const auto view = pak::pak_view();
    EXPECT_TRUE(view.loaded);
    EXPECT_TRUE(view.formatted);
    ASSERT_EQ(view.files.size(), 2u);
    EXPECT_EQ(view.files[0].data, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(pak::get_pak_path(), fs::path("saves") / "mempak.bin");
}

// A damaged real image stays pending: the test's own saves neither copy it
// aside nor clear that it must be copied before the game's first save.
TEST_F(PakTest, TheSelfTestKeepsADamagedRealImagePending) {
    const std::vector<uint8_t> damaged = {'N', 'O', 'P', 'E', 1};
    write_image(damaged);
    setenv("QV_PAKTEST", "1", 1);
    free_bytes();
    EXPECT_NE(log_text().find("[selftest] fin: OK (0 fallos)"), std::string::npos);
    EXPECT_EQ(image(), damaged);
    EXPECT_FALSE(fs::exists(image_path().string() + ".damaged"));
    EXPECT_FALSE(pak::pak_view().formatted);

    ASSERT_EQ(allocate(1), pak::PFS_OK);
    EXPECT_EQ(testkit::read_file(image_path().string() + ".damaged"), damaged);
}

}  // namespace
