// A scene load end to end: a cartridge image with its file table and a scene
// record, a transition requested the way a process asks for one, and the
// scene manager run frame by frame over the real process pool, file loads and
// resource table until the new scene has begun.
#include <gtest/gtest.h>

#include <vector>

#include "game/kit.h"
#include "sym/boot.h"
#include "sym/logo.h"
#include "sym/main.h"
#include "testkit/guest.h"
#include "testkit/minicart.h"

namespace {

constexpr uint32_t gs(uint32_t offset) { return sym::game_state + offset; }
constexpr uint32_t kHeap = 0x80300000;
constexpr uint32_t kHeapSize = 0x80000;
constexpr uint32_t kRecord = 0x80600000;    // the scene record, past the heap
constexpr uint32_t kCommands = 0x80600100;  // its load command list
constexpr uint32_t kHandler = 0x1C;         // a process's main handler word
constexpr uint32_t kFirstChild = 0x08;
constexpr uint32_t kNext = 0x00;
constexpr uint32_t kParent = 0x0C;
constexpr uint32_t kId = 0x10;
constexpr uint32_t kFirstObject = 0x24;
constexpr uint32_t kBodyHandler = 0x80700000;  // stands in for the body process's handler
constexpr uint32_t kPlayerObject = 0x80710000;
constexpr uint32_t kState = gs(0x17E);
constexpr uint32_t kPending = gs(0x17D);
constexpr uint16_t kScene = 37;
constexpr uint32_t kOverlayBase = game::sections::file_9.ram;  // where a scene's first overlay goes
constexpr uint16_t kOverlayCommon = 9;                         // the overlays of game mode 1
constexpr uint16_t kOverlayField = 10;
constexpr uint16_t kResident[] = {143, 126, 118, 115};  // resident files of game mode 1
constexpr uint16_t kSceneFileA = 300;                   // loaded by the scene's command list
constexpr uint16_t kSceneFileB = 301;

// Routines not written yet; they stand in as doing nothing.
constexpr uint32_t kNotBuilt[] = {sym::input_source_get,
                                  sym::actor_states_capture,
                                  sym::actor_states_respawn,
                                  sym::actor_records_clear,
                                  sym::logo::area_actor_records_register,
                                  sym::event_flags_b_clear_all,
                                  sym::actor_links_reset,
                                  sym::particle_table_bytes_reset,
                                  sym::demo_data_load,
                                  sym::input_source_next_get,
                                  sym::input_source_set,
                                  sym::camera_get_angles,
                                  sym::camera_get_roll,
                                  sym::current_area_code};

class SceneLoadEndToEnd : public testkit::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        load_registered_functions();
        fake(sym::rom_read).does([this](uint8_t* r, MipsContext* c) { cart_.serve_rom_read(r, c); });
        for (uint32_t f : {sym::data_cache_invalidate, sym::code_cache_invalidate, sym::data_cache_write_back}) {
            fake(f);
        }
        fake(sym::memory_is_expanded).returns(0);
        for (uint32_t f : kNotBuilt) fake(f);

        cart_.plain_file(kOverlayCommon, testkit::sample_data(0x400, 1))
            .compressed_file(kOverlayField, testkit::sample_data(0x600, 2))
            .compressed_file(kSceneFileA, testkit::sample_data(0x900, 3))
            .plain_file(kSceneFileB, testkit::sample_data(0x140, 4));
        for (uint16_t id : kResident) cart_.plain_file(id, testkit::sample_data(0x80 + id, id));
        cart_.install(rdram());
        put16(sym::module_code_table + 2 * kScene, 1);  // the scene's module: game mode 1

        // The scene record: no spawn lists, the command list at +0x0C. The
        // list loads both files and sets the start point and angle.
        put32(sym::scene_table + 4 * kScene, kRecord);
        put32(kRecord + 0x0C, kCommands);
        const std::vector<int16_t> list = {15, kSceneFileA, 15, kSceneFileB, 17, 100, -20, 300, 0x4000, -1};
        for (size_t i = 0; i < list.size(); i++) put16(kCommands + 2 * i, static_cast<uint16_t>(list[i]));

        // A manager made afresh starts with the scene start.
        put32(sym::scene_manager_descriptor + 0x0C, sym::scene_start_reset);
        // The tree's descriptors carry their order as their ids.
        const uint32_t tree[] = {sym::camera_process_descriptor, sym::effect_parent_descriptor,
                                 sym::body_parent_descriptor,    sym::engine_child_descriptor_a,
                                 sym::engine_child_descriptor_b, sym::engine_child_descriptor_c,
                                 sym::scene_tail_descriptor};
        for (uint32_t i = 0; i < 7; i++) put32(tree[i], i + 1);
        // The heap, the process pool, and the scene manager as the running root.
        call(sym::heap_init, {kHeap, kHeapSize});
        call(sym::process_system_init, {64, 0, 0, 0});
        const uint32_t manager = call(sym::process_create_root, {sym::scene_manager_descriptor});
        ASSERT_NE(manager, 0u);
        put32(manager + kHandler, sym::scene_manager_run);
        // The body process's own code is not written yet: on its first frame
        // it shows the player's object, which the scene begin waits for.
        put32(sym::body_parent_descriptor + 0x0C, kBodyHandler);
        fake(kBodyHandler).does([](uint8_t* r, MipsContext* c) {
            dirura::mem_w32(r, static_cast<uint32_t>(c->r4) + kFirstObject, kPlayerObject);
        });
    }

    // One frame of the main loop: the load gate's marks age, then the whole
    // process tree runs.
    uint8_t frame() {
        call(sym::scene_load_gate_update);
        call(sym::process_run_all);
        return get8(kState);
    }
    uint32_t manager() const { return get32(sym::root_process_sentinel + kNext); }

    uint32_t request(uint32_t kind, uint32_t scene) {
        game::GuestCall c(rdram(), ctx());
        c.a(0, kind).a(1, scene).a(2, 0).a(3, 0).stack(4, 0).call(sym::func_8012FE50_1028620);
        return c.v0();
    }

    testkit::MiniCart cart_;
};

TEST_F(SceneLoadEndToEnd, RequestedSceneLoadsItsFilesBuildsItsTreeAndBegins) {
    EXPECT_EQ(frame(), 8u) << "running, nothing pending";
    ASSERT_EQ(request(1, kScene), 1u);
    // Restart, scene start, load, then the begin waits one frame for the
    // group spawn its load asked for before it ends the transition (no fades).
    std::vector<uint8_t> states;
    for (int i = 0; i < 30 && get8(kPending) != 0; i++) states.push_back(frame());
    EXPECT_EQ(states, (std::vector<uint8_t>{8, 3, 4, 5, 6, 6}));
    ASSERT_EQ(get8(kPending), 0u);
    EXPECT_EQ(frame(), 8u);
    EXPECT_EQ(get32(manager() + kHandler), sym::scene_manager_run);
    EXPECT_EQ(get16(gs(0x04)), kScene);
    EXPECT_EQ(get16(gs(0x2C)), 1u) << "the scene's module code became the game mode";

    // The overlays one after another from the overlay base, the resident
    // files and the scene's own files in the resource table.
    EXPECT_EQ(get_bytes(kOverlayBase, 0x400), cart_.contents(kOverlayCommon));
    EXPECT_EQ(get_bytes(kOverlayBase + 0x400, 0x600), cart_.contents(kOverlayField));
    std::vector<uint16_t> resources(std::begin(kResident), std::end(kResident));
    resources.insert(resources.end(), {kSceneFileA, kSceneFileB});
    for (uint16_t id : resources) {
        SCOPED_TRACE(id);
        ASSERT_NE(static_cast<int32_t>(call(sym::resource_find_slot, {id})), -1);
        const uint32_t at = call(sym::resource_address, {id});
        EXPECT_EQ(get_bytes(at, cart_.unpacked_size(id)), cart_.contents(id));
    }

    // The command list's start point and angle.
    EXPECT_EQ(getf(gs(0x198)), 100.0f);
    EXPECT_EQ(getf(gs(0x19C)), -20.0f);
    EXPECT_EQ(getf(gs(0x1A0)), 300.0f);
    EXPECT_EQ(get16(gs(0x32)), 0x4000u);

    // The tree of game mode 1 under the manager, its processes in the slots
    // of the game state, and the player's object taken by the begin.
    std::vector<uint32_t> ids;
    for (uint32_t p = get32(manager() + kFirstChild); p != 0; p = get32(p + kNext)) {
        EXPECT_EQ(get32(p + kParent), manager());
        ids.push_back(get32(p + kId));
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    const uint32_t body = get32(gs(0xDC));
    ASSERT_NE(body, 0u);
    EXPECT_EQ(get32(body + kId), 3u);
    for (uint32_t slot : {0x40u, 0x4Cu, 0x50u}) EXPECT_EQ(get32(gs(slot)), body) << std::hex << slot;
    EXPECT_EQ(get32(get32(gs(0x54)) + kId), 1u) << "camera";
    EXPECT_EQ(get32(get32(gs(0x44)) + kId), 2u) << "effect parent";
    EXPECT_EQ(get32(gs(0x3C)), manager());
    EXPECT_EQ(get32(gs(0xE0)), kPlayerObject);
}

}  // namespace
