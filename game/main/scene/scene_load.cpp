// The scene load: the scene's load command list run to its end, then the
// scene's process tree built under the manager for the game mode and the
// scene's spawn records placed.
#include "game/kit.h"
#include "sym/battle.h"
#include "sym/common.h"
#include "sym/field.h"
#include "sym/main.h"

namespace game::main {

namespace {

constexpr uint32_t kLoadSceneFlags = sym::game_state + 0x02;
constexpr uint32_t kLoadSceneIndex = sym::game_state + 0x04;
constexpr uint32_t kLoadGroupMask = sym::game_state + 0x06;
constexpr uint32_t kLoadGameMode = sym::game_state + 0x2C;
constexpr uint32_t kLoadPendingGroupMask = sym::game_state + 0x18C;
constexpr uint32_t kLoadManagerState = sym::game_state + 0x17E;
constexpr uint32_t kSceneRoot = sym::game_state + 0x3C;
constexpr uint32_t kLayer0Parent = sym::game_state + 0x40;
constexpr uint32_t kEffectParent = sym::game_state + 0x44;
constexpr uint32_t kLayer1Parent = sym::game_state + 0x4C;
constexpr uint32_t kBodyParent = sym::game_state + 0x50;
constexpr uint32_t kCameraSlot = sym::game_state + 0x54;
constexpr uint32_t kMode4Parent = sym::game_state + 0x58;
constexpr uint32_t kLoadLivePtr = sym::game_state + 0xDC;
constexpr uint32_t kMode4Extra = sym::game_state + 0x248;
constexpr uint32_t kCameraSet = sym::game_state + 0x298;
constexpr uint32_t kCameraByte2AD = sym::game_state + 0x2AD;
constexpr uint32_t kCameraByte2AE = sym::game_state + 0x2AE;
constexpr uint32_t kCameraByte2B5 = sym::game_state + 0x2B5;
constexpr uint32_t kProcessModelId = 0x36;
constexpr uint16_t kFighterAModel = 41;
constexpr uint16_t kFighterBModel = 284;

// The children that close every tree, by the mode's tail.
enum class Tail { A, B, C };

struct TreeBuilder {
    uint8_t* rdram;
    MipsContext* ctx;
    uint32_t manager;

    uint32_t child(uint32_t descriptor) const {
        return call(rdram, ctx, sym::process_create_child, manager, descriptor);
    }
    uint32_t child_into(uint32_t descriptor, std::initializer_list<uint32_t> slots) const {
        const uint32_t p = child(descriptor);
        for (uint32_t slot : slots) Guest(rdram, ctx).w32(slot, p);
        return p;
    }
    void tail(Tail t) const {
        child(sym::engine_child_descriptor_a);
        child(sym::engine_child_descriptor_b);
        child(sym::engine_child_descriptor_c);
        if (t == Tail::A) child(sym::engine_child_descriptor_d);
        if (t != Tail::C) child(sym::scene_tail_descriptor);
    }
    // Camera and effect parent, first in every tree.
    void camera_and_effects() const {
        child_into(sym::camera_process_descriptor, {kCameraSlot});
        child_into(sym::effect_parent_descriptor, {kEffectParent});
    }
    // A fighter of the battle modes with its model id (a stored 0 means the default).
    uint32_t fighter(uint32_t descriptor, uint32_t slot, uint32_t model_attr, uint16_t fallback) const {
        Guest g(rdram, ctx);
        const uint32_t p = child_into(descriptor, {slot});
        if (p != 0) {
            const uint16_t model = g.u16(model_attr);
            g.w16(p + kProcessModelId, model != 0 ? model : fallback);
        }
        return p;
    }
};

bool builds_plain_tree(uint32_t mode) {
    switch (mode) {
        case 1:
        case 2:
        case 3:
        case 6:
        case 7:
        case 8:
        case 9:
        case 16:
        case 17: return true;
        default: return mode >= 100 && mode <= 127;
    }
}

// Builds the tree of a game mode; false for a mode that has none.
bool build_scene_tree(uint8_t* rdram, MipsContext* ctx, uint32_t manager, uint32_t mode) {
    Guest g(rdram, ctx);
    const TreeBuilder b{rdram, ctx, manager};
    const bool plain = builds_plain_tree(mode);
    if (!plain && mode != 200 && mode != 4 && mode != 5 && mode != 11 && mode != 10 && mode != 15) return false;
    g.w32(kSceneRoot, manager);
    if (plain || mode == 200) {
        b.camera_and_effects();
        b.child_into(sym::body_parent_descriptor, {kLayer1Parent, kBodyParent, kLayer0Parent, kLoadLivePtr});
        b.tail(mode == 200 ? Tail::A : Tail::B);
        return true;
    }
    call(rdram, ctx, sym::actor_slots_clear);
    switch (mode) {
        case 4:
            if (g.u8(kCameraSet) == 0) {
                g.w8(kCameraByte2AD, 1);
                g.w8(kCameraByte2AE, 2);
                g.w8(kCameraByte2B5, 1);
            }
            b.child_into(sym::mode4_extra_descriptor, {kMode4Extra});
            b.camera_and_effects();
            b.child_into(sym::layer_parent_descriptor, {kMode4Parent});
            b.child(sym::field::field_child_descriptor_a);
            b.child(sym::field::field_child_descriptor_b);
            b.child_into(sym::common::player_process_descriptor, {kLayer0Parent, kLoadLivePtr});
            b.child_into(sym::body_parent_descriptor, {kBodyParent});
            b.child_into(sym::layer_parent_descriptor, {kLayer1Parent});
            b.tail(Tail::A);
            break;
        case 5:
        case 11:
            b.camera_and_effects();
            g.w8(kCameraByte2AD, 1);
            g.w8(kCameraByte2AE, mode == 5 ? 3 : 8);
            b.child(sym::battle::battle_scene_child_descriptor);
            b.child(sym::field::field_child_descriptor_a);
            b.child_into(sym::common::player_process_descriptor, {kLayer0Parent, kLoadLivePtr});
            b.child_into(sym::body_parent_descriptor, {kBodyParent});
            b.child_into(sym::layer_parent_descriptor, {kLayer1Parent});
            b.tail(Tail::B);
            break;
        case 10:
            b.camera_and_effects();
            g.w8(kCameraByte2AD, 1);
            g.w8(kCameraByte2AE, 8);
            b.child(sym::battle::battle_scene_child_descriptor);
            b.child(sym::field::field_child_descriptor_a);
            b.fighter(sym::fighter_a_descriptor, kLayer0Parent, sym::player_attributes + 0x14C, kFighterAModel);
            g.w32(kLoadLivePtr, g.u32(kLayer0Parent));
            b.fighter(sym::fighter_b_descriptor, kLayer1Parent, sym::player_attributes + 0x14E, kFighterBModel);
            b.child_into(sym::body_parent_descriptor, {kBodyParent});
            b.tail(Tail::B);
            break;
        default:  // 15
            b.camera_and_effects();
            b.child(sym::field::field_child_descriptor_a);
            g.w8(kCameraByte2AD, 1);
            g.w8(kCameraByte2AE, 3);
            b.child(sym::battle::battle_scene_child_descriptor);
            b.child_into(sym::layer_parent_descriptor, {kLayer1Parent});
            b.child_into(sym::body_parent_descriptor, {kBodyParent, kLayer0Parent, kLoadLivePtr});
            b.tail(Tail::C);
            break;
    }
    return true;
}

}  // namespace

// State 5: (manager, object list). Runs the load command list until it has
// completed, then builds the tree and places the scene's objects.
void func_801243DC_101CBAC(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t manager = g.a0();
    const uint16_t pending_mask = g.u16(kLoadPendingGroupMask);
    if (pending_mask != 0) {
        g.w16(kLoadGroupMask, pending_mask);
        g.w16(kLoadPendingGroupMask, 0);
    }
    g.w8(kLoadManagerState, 5);
    if (call(rdram, ctx, sym::func_80125968_101E138, g.u16(kLoadSceneIndex), g.u16(kLoadSceneFlags)) == 0) return;
    call(rdram, ctx, sym::demo_data_load);
    if (!build_scene_tree(rdram, ctx, manager, g.u16(kLoadGameMode))) return;
    call(rdram, ctx, sym::func_801262D4_101EAA4, g.u16(kLoadSceneIndex), g.u16(kLoadSceneFlags));
    call(rdram, ctx, sym::spawn_group_request, g.u16(kLoadGroupMask));
    call(rdram, ctx, sym::process_goto, manager, sym::scene_begin);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(func_801243DC_101CBAC, 0x714))
// clang-format on

}  // namespace game::main
