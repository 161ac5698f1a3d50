// The scene transition request: refusals, the stored fields and the scene
// class of every kind.
#include <gtest/gtest.h>

#include "game/kit.h"
#include "sym/main.h"
#include "testkit/guest.h"

namespace {

constexpr uint32_t kSceneIndex = sym::game_state + 0x04;
constexpr uint32_t kFadeIn = sym::game_state + 0x165;
constexpr uint32_t kFadeOut = sym::game_state + 0x166;
constexpr uint32_t kKind = sym::game_state + 0x17C;
constexpr uint32_t kPending = sym::game_state + 0x17D;
constexpr uint32_t kClass = sym::game_state + 0x17F;
constexpr uint32_t kLoadMode = sym::game_state + 0x180;
constexpr uint32_t kStagedLoading = sym::staged_load_state;

class SceneRequestTest : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
    }
    // Arguments as a caller passes them, with junk above the bits that count.
    uint32_t request(uint32_t kind, uint32_t scene, uint32_t fade_in, uint32_t fade_out, uint32_t load_mode) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, 0xAB00 | kind).a(1, 0x50000 | scene).a(2, 0x100 | fade_in).a(3, 0x200 | fade_out);
        c.stack(4, 0x300 | load_mode).call(sym::func_8012FE50_1028620);
        return c.v0();
    }
};

TEST_F(SceneRequestTest, EveryKindStoresTheRequestAndItsClass) {
    struct Case {
        uint32_t kind;
        int scene_class;  // -1: unchanged
        uint32_t result;
    };
    const Case cases[] = {{1, 0, 1},  {6, 0, 1},   {7, 2, 1},  {8, 0, 1},   {9, 1, 1},
                          {10, 4, 1}, {13, -1, 0}, {17, 3, 1}, {22, 5, 1},  {23, 0, 1},
                          {30, 4, 1}, {36, 0, 1},  {0, -1, 0}, {37, -1, 0}, {255, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        put8(kPending, 0);
        put8(kClass, 0x77);
        const auto before = snapshot();
        EXPECT_EQ(request(c.kind, 115, 1, 6, 2), c.result);
        EXPECT_EQ(get16(kSceneIndex), 115u);
        EXPECT_EQ(get8(kFadeIn), 1u);
        EXPECT_EQ(get8(kFadeOut), 6u);
        EXPECT_EQ(get8(kKind), c.kind);
        EXPECT_EQ(get8(kPending), 1u) << "pending even when the result is 0";
        EXPECT_EQ(get8(kLoadMode), 2u);
        EXPECT_EQ(get8(kClass), c.scene_class < 0 ? 0x77u : static_cast<uint32_t>(c.scene_class));
        expect_only_changed(before, {{kSceneIndex, kSceneIndex + 2}, {kFadeIn, kFadeOut + 1}, {kKind, kLoadMode + 1}});
    }
}

TEST_F(SceneRequestTest, KindOfTheLastStoredRequestIsReadBack) {
    EXPECT_EQ(request(24, 40, 1, 1, 0), 1u);
    EXPECT_EQ(call(sym::scene_transition_kind), 24u);
    EXPECT_EQ(request(9, 41, 1, 1, 0), 0u);
    EXPECT_EQ(call(sym::scene_transition_kind), 24u) << "a refused request leaves it";
}

TEST_F(SceneRequestTest, LocationNumberIsFixedForTheDemonstrations) {
    auto& source = fake(sym::input_source_get);
    auto& demo = fake(sym::demo_number_get);
    put16(sym::game_state + 0x2E, 0x1234);
    struct Case {
        uint32_t source, demo, location;
    };
    const Case cases[] = {{2, 1, 3},      {2, 103, 3},    {2, 2, 50},    {2, 0, 0x1234},
                          {2, 3, 0x1234}, {1, 1, 0x1234}, {0, 2, 0x1234}};
    for (const Case& c : cases) {
        source.returns(c.source);
        demo.returns(c.demo);
        EXPECT_EQ(call(sym::location_number_get), c.location) << c.source << " " << c.demo;
    }
}

TEST_F(SceneRequestTest, StateByte16IsStoredAndReadBack) {
    const auto before = snapshot();
    call(sym::state_byte_16_put, {0x1A5});
    EXPECT_EQ(get8(sym::game_state + 0x16), 0xA5u);
    expect_only_changed(before, {{sym::game_state + 0x16, sym::game_state + 0x17}});
    EXPECT_EQ(call(sym::state_byte_16_get), 0xA5u);
}

TEST_F(SceneRequestTest, PendingRequestOrStagedLoadingRefusesANewOne) {
    // Two requests in one frame: the first is stored, the second refused.
    EXPECT_EQ(request(9, 40, 2, 1, 0), 1u);
    const auto stored = snapshot();
    EXPECT_EQ(request(22, 41, 3, 3, 1), 0u);
    expect_only_changed(stored, {});
    EXPECT_EQ(get16(kSceneIndex), 40u);
    EXPECT_EQ(get8(kClass), 1u);

    // Nothing pending, but the staged loader is on.
    put8(kPending, 0);
    put8(kStagedLoading, 1);
    const auto before = snapshot();
    EXPECT_EQ(request(22, 41, 3, 3, 1), 0u);
    expect_only_changed(before, {});
    EXPECT_EQ(get8(kPending), 0u);
}

}  // namespace
