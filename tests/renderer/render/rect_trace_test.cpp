// The rectangle trace: with QV_RECT_TRACE set, the conversions of a pair's
// fills, rectangles and draws are written to qv-rect.log in the working
// folder. The switch is read once per process, so this program of its own
// sets it before the first pair is prepared.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framebuffer_pair_fixture.h"

namespace {

using framebuffer_test::cycleFill;
using framebuffer_test::pixels;

class RectTrace : public framebuffer_test::PairPreparation {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() / ("qv-rect-trace-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        setenv("QV_RECT_TRACE", "1", 1);
        PairPreparation::SetUp();
    }

    void TearDown() override {
        PairPreparation::TearDown();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    std::vector<std::string> logLines() {
        std::ifstream in(folder / "qv-rect.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path previous;
    std::filesystem::path folder;
};

TEST_F(RectTrace, EveryConversionWritesTwoLines) {
    Lumo::DrawCall call;
    call.scissor = pixels(0, 0, 320, 240);
    Lumo::Projection& rectangles = projection(Lumo::projectionRectangle);
    call.otherModeH = cycleFill;
    call.rect = pixels(0, 0, 320, 240);
    rectangles.addDrawCall(call);
    call.otherModeH = 0;
    call.triangleCount = 2;
    call.rect = pixels(160, 120, 320, 240);
    rectangles.addDrawCall(call);
    Lumo::Projection& triangles = projection(Lumo::projectionPerspective, viewport(0, 0, 320, 240));
    call.rect = Lumo::FixedRect();
    triangles.addDrawCall(call);
    prepare();

    const std::string common = "adjust=1 resScale=2.000,2.000 extOrigin=0.000 fbWidth=320";
    const std::string pair = "pairScissor=0,0..1280,960";
    const std::vector<std::string> expected = {
        "[qv-rect] FILL callRect=0,0..1280,960 " + pair + " invRatio=1.0000 misalign=0 origins=2048/2048 " + common,
        "[qv-rect] FILL out=0,0..640,480 (render px)",
        "[qv-rect] RECT rect=640,480..1280,960 " + pair + " rectOri=2048/2048 cycle=0 ext=0 invRatio=0.5000 " +
            "misalign=3.00 asp=0 " + common + " regularOrigins=1 covers=0",
        "[qv-rect] RECT vpOut=320.0,240.0..480.0,480.0 (render px)",
        "[qv-rect] TRI type=3 callScissor=0,0..1280,960 " + pair + " invRatio=0.5000 misalign=3.00 origins=2048/2048 " +
            common,
        "[qv-rect] TRI outScissor=160,0..480,480 vpClip=0.0,0.0..0.0,0.0 (render px)",
        "[qv-rect] TRI type=1 callScissor=0,0..1280,960 " + pair + " invRatio=1.0000 misalign=0.00 origins=2048/2048 " +
            common,
        "[qv-rect] TRI outScissor=0,0..640,480 vpClip=0.0,0.0..640.0,480.0 (render px)",
    };
    EXPECT_EQ(logLines(), expected);
}

}  // namespace
