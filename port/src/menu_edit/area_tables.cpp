// The areas the save editor's PROGRESS choice offers (the save editor's area
// table) and the level select's entries, by scene number.
#include <cstdio>

#include "qv/extras.h"

namespace qv {

namespace {

// The level select starts an area at its first scene; area 7 starts at 75.
constexpr std::array<int, kWarpEntryCount> kWarpScenes = {0, 10, 20, 30, 40, 50, 75, 80, 90};

}  // namespace

int area_index_of_scene(int scene) {
    for (int i = 0; i < kAreaPairCount; i++) {
        if (scene_of_pair(area_list()[static_cast<size_t>(i)]) == scene) return i;
    }
    return 0;
}

int scene_of_area_index(int i) {
    if (i < 0 || i >= kAreaPairCount) return 0;
    return scene_of_pair(area_list()[static_cast<size_t>(i)]);
}

const std::vector<std::string>& area_labels() {
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> out;
        for (const AreaPart& p : area_list()) out.push_back(std::to_string(p.area) + "-" + std::to_string(p.part));
        return out;
    }();
    return labels;
}

const std::vector<std::string>& warp_area_labels() {
    static const std::vector<std::string> labels = {"1-0", "2-0", "3-0", "4-0", "5-0", "6-0", "7-0", "8-0", "9-0"};
    return labels;
}

int warp_scene_index(int i) {
    if (i < 0 || i >= kWarpEntryCount) return 0;
    return kWarpScenes[static_cast<size_t>(i)];
}

}  // namespace qv
