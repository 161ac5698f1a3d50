// The point-cycle index of the debug levels and its skip list file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qv/data_folder.h"
#include "qv/saves/point_cycle.h"
#include "testkit/files.h"

namespace {

namespace fs = std::filesystem;

class PointCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QV_DATA_DIR", folder_.path().c_str(), 1);
        qv::reset_data_folder_for_tests();
        qv::reset_point_cycle_for_tests();
    }
    void TearDown() override {
        qv::reset_point_cycle_for_tests();
        unsetenv("QV_DATA_DIR");
        qv::reset_data_folder_for_tests();
    }
    fs::path list_path() const { return folder_.path() / "saves" / "skip_indices.txt"; }
    // Rewrites the list with a file time of its own, as an edit made later would.
    void edit_list(const std::string& text) {
        const bool existed = fs::exists(list_path());
        const auto time = existed ? fs::last_write_time(list_path()) : fs::file_time_type::clock::now();
        testkit::write_text(list_path(), text);
        fs::last_write_time(list_path(), time + std::chrono::seconds(5));
    }
    // Sets the index by stepping from a reset.
    void go_to(int index) {
        qv::point_cycle_reset();
        while (qv::point_cycle_index() != index) qv::point_cycle_step(1, 1);
    }

    testkit::TempFolder folder_{"qv_points_"};
};

TEST_F(PointCycleTest, StepsPassOverTheDefaultSkipsAndWrapWithoutModulo) {
    // The first forward step gives 0, the next 1.
    qv::point_cycle_step(1, 1);
    EXPECT_EQ(qv::point_cycle_index(), 0);
    EXPECT_TRUE(qv::take_point_changed());
    EXPECT_FALSE(qv::take_point_changed());
    qv::point_cycle_step(1, 1);
    EXPECT_EQ(qv::point_cycle_index(), 1);

    const struct {
        int from, count, step, to;
    } cases[] = {
        {4, 1, 1, 10},                   // 5..9 skipped
        {95, 1, 10, 0},                  // 105 wraps to 0, not 5
        {3, -1, 10, 49},                 // 99, 89, 79, 69, 59 skipped on the way
        {10, -1, 1, 4},  {97, 1, 1, 0},  // 98 and 99 skipped, then the wrap
        {40, 0, 0, 41},                  // no count and no step: one forward
        {40, 1, -3, 41},
    };
    for (const auto& c : cases) {
        go_to(c.from);
        qv::point_cycle_step(c.count, c.step);
        EXPECT_EQ(qv::point_cycle_index(), c.to) << "from " << c.from << " by " << c.count << " x " << c.step;
    }
}

TEST_F(PointCycleTest, FirstBackStepSkipsDownFromTheTopAndResetTakesTheFirstStepMarkAway) {
    qv::point_cycle_step(-1, 1);
    EXPECT_EQ(qv::point_cycle_index(), 97);

    qv::reset_point_cycle_for_tests();
    qv::point_cycle_reset();
    EXPECT_TRUE(qv::take_point_changed());
    qv::point_cycle_step(1, 1);
    EXPECT_EQ(qv::point_cycle_index(), 1);  // not the first step's 0 any more
}

TEST_F(PointCycleTest, MissingFileGetsTheDefaultListWrittenOnce) {
    EXPECT_TRUE(qv::is_skipped_point(5));
    EXPECT_FALSE(qv::is_skipped_point(10));
    const std::string text = testkit::read_text(list_path());
    EXPECT_EQ(text.rfind("# Indices del CICLO DE PUNTOS (F5/F6) que se SALTAN (cuelgan). Uno por linea.\n"
                         "# Editable sin dirurailar; se relee al pulsar. Ver plan 2026-09-29.\n5\n6\n7\n",
                         0),
              0u);
    EXPECT_NE(text.find("\n89\n98\n99\n"), std::string::npos);

    // Deleted while in use: the loaded list stays and no file is written...
    fs::remove(list_path());
    EXPECT_TRUE(qv::is_skipped_point(99));
    EXPECT_FALSE(fs::exists(list_path()));
    // ...until a forced load writes the default again.
    qv::load_skip_list(true);
    EXPECT_TRUE(fs::exists(list_path()));
}

TEST_F(PointCycleTest, AnEditedFileIsReadAtTheNextStep) {
    edit_list("# only these\n3, 4  # comment 5\n\n10 11 x 12\n,20,\n");
    EXPECT_TRUE(qv::is_skipped_point(3));
    EXPECT_TRUE(qv::is_skipped_point(4));
    EXPECT_TRUE(qv::is_skipped_point(11));
    EXPECT_TRUE(qv::is_skipped_point(20));
    EXPECT_FALSE(qv::is_skipped_point(5));
    EXPECT_FALSE(qv::is_skipped_point(12));  // after something that is no number

    go_to(2);
    qv::point_cycle_step(1, 1);
    EXPECT_EQ(qv::point_cycle_index(), 5);

    edit_list("5\n");
    go_to(4);
    qv::point_cycle_step(1, 1);
    EXPECT_EQ(qv::point_cycle_index(), 6);

    edit_list("");
    EXPECT_FALSE(qv::is_skipped_point(5));
}

TEST_F(PointCycleTest, AStepEndsWhenEveryIndexIsSkipped) {
    std::string all;
    for (int i = 0; i < 100; i++) all += std::to_string(i) + "\n";
    edit_list(all);
    go_to(0);
    qv::point_cycle_step(1, 7);
    EXPECT_TRUE(qv::is_skipped_point(qv::point_cycle_index()));
    EXPECT_TRUE(qv::take_point_changed());
}

}  // namespace
