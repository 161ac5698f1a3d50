// The kind actor's set-up frame: the model built and placed by the actor's
// role, its first face frames bound, the body registered as a side's, the
// part flag words set, and the process handed to its behaviour handler. Also
// the two behaviour handlers that pass an actor to battle control or to the
// model viewer, the placement from the parent's spawn record, the release,
// and the four starters that turn their own process into a kind actor.
#include "main/kinds/kind_actor.h"
#include "sym/battle.h"
#include "sym/common.h"

namespace game::main {

namespace kind_setup {
using namespace kind_actor;

// More fields of a kind actor's process.
constexpr uint32_t kProcParent = 0x0C;
constexpr uint32_t kProcSpawn = 0x38;
constexpr uint32_t kProcByte3E = 0x3E;
constexpr uint32_t kProcByte3F = 0x3F;
constexpr uint32_t kProcByte4F = 0x4F;

// game_state fields.
constexpr uint32_t kStartYaw = gs(0x32);            // s16
constexpr uint32_t kStartPosition = gs(0x198);      // 3 floats
constexpr uint32_t kPointSwitch = gs(0xF5);         // u8
constexpr uint32_t kSideARegistered = gs(0x230);    // u8
constexpr uint32_t kSideBRegistered = gs(0x231);    // u8
constexpr uint32_t kBattleMask = gs(0xEFC);         // word
constexpr uint32_t kOpponentPosition = gs(0x111C);  // 3 floats
constexpr uint32_t kOpponentYaw = gs(0x1128);       // float

constexpr uint32_t kPartFlagWord = 0x6C;  // u16 of a part model record
constexpr uint32_t kModelYaw = 0x12;      // u16 of a model record

constexpr uint32_t kControlBits = 0x3000, kBattleControl = 0x1000;
constexpr uint32_t kFaceIdle = 2;
constexpr uint32_t kBattleMaskValue = 0xE7F;
constexpr uint32_t kStarterFlags = 2;  // the process itself becomes the actor

constexpr uint32_t kFaceEntry = 4;  // u16 of a face set, after the model id
constexpr uint32_t kFaceWord40 = 285;
constexpr uint32_t kFaceWord44A = 321, kFaceWord44B = 322;

constexpr double kSpawnUnit = 10.0;

inline bool side_a(uint32_t role) { return role == 0 || role == 2; }
inline bool side_b(uint32_t role) { return role == 1 || role == 3; }

// Modes in which the actor gets the battle child process.
inline bool battle_child_mode(uint32_t mode) {
    return mode == 4 || mode == 5 || mode == 10 || mode == 11 || mode == 15;
}

inline uint32_t listed_model(const Guest& g, uint32_t list, uint32_t i) {
    return g.u32(g.u32(list + 4 * i) + kObjModel);
}

void bind_face(uint8_t* rdram, MipsContext* ctx, uint32_t binder, uint32_t process, uint32_t set) {
    const Guest g(rdram, ctx);
    call(rdram, ctx, binder, process, g.u16(set), g.u16(set + kFaceEntry));
}

// The fields every actor passing to battle control gets.
void enter_battle_control(const Guest& g, uint32_t process) {
    g.w8(process + kProcByte3F, 0);
    g.w8(process + kProcByte4F, 1);
    g.w32(kBattleMask, kBattleMaskValue);
    g.w32(process + kProcFlags2, kBattleMaskValue);
}

void set_sizes(const Guest& g, uint32_t process) {
    g.w8(process + kProcSizeA, 10);
    g.w8(process + kProcSizeB, 18);
    g.w8(process + kProcSizeC, 10);
}

// The start of the process as a kind actor of its own kind, in place.
void start_self(uint8_t* rdram, MipsContext* ctx, uint32_t process, uint32_t role, uint32_t behaviour) {
    const Guest g(rdram, ctx);
    GuestCall c(rdram, ctx);
    c.a(0, process).a(1, g.u16(process + kProcKind)).a(2, kStarterFlags).a(3, role).stack(4, behaviour);
    c.call(sym::actor_start_by_kind);
}

}  // namespace kind_setup

// (process, list) The actor's one set-up frame after its start.
void kind_actor_setup_handler(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), list = g.a1();
    const uint32_t record = g.u32(process + kProcRecord);
    const uint32_t display = g.u16(process + kProcDisplayWord);
    const uint32_t row =
        sym::kind_table + kRowSize * (call(rdram, ctx, sym::kind_table_find, g.u16(process + kProcKind)) & 0xFF);

    call(rdram, ctx, sym::part_build_flags_clear);
    const uint32_t choice = g.u8(row + kRowPartFlags);
    if (choice == 1) {
        call(rdram, ctx, sym::part_build_flag_set, 6);
    } else if (choice == 2) {
        call(rdram, ctx, sym::part_build_flag_set, 19);
        call(rdram, ctx, sym::part_build_flag_set, 6);
    }
    if (call(rdram, ctx, sym::func_80139894_1032064, process, record, g.u32(row + kRowExtraState), display) != 0) {
        call(rdram, ctx, sym::process_destroy, process);
        return;
    }

    const uint32_t role = g.u8(record + kRecRole);
    const uint32_t model = listed_model(g, list, 0);
    if (role == 0) {
        copy_state(g, model + kPartPosition, kStartPosition);
        g.w16(model + kModelYaw, g.u16(kStartYaw));
        g.w8(kPointSwitch, 1);
    } else if (role == 1 && g.u16(kGameMode) == 10) {
        copy_state(g, model + kPartPosition, kOpponentPosition);
        g.w16(model + kModelYaw, static_cast<uint32_t>(trunc_to_s32(g.f32(kOpponentYaw))));
    } else {
        const uint32_t placement = g.u8(process + kProcStartFlags) & 0xF;
        if (placement == 2) {
            call(rdram, ctx, sym::object_place_from_spawn_record, process, 0);
        } else if (placement == 3) {
            call(rdram, ctx, sym::object_place_from_parent_spawn_record, process, 0);
        }
        if (role == 2) g.w8(kPointSwitch, 1);
    }

    const uint32_t face_set = g.u32(row + kRowAnimSet);
    if (face_set != 0) {
        bind_face(rdram, ctx, sym::model_bind_word40, process, face_set);
        g.w16(record + kRecFace9E, 1);
    }
    const uint32_t kind_word = g.u16(record + kRecKindWord);
    if (kind_word == kFaceWord40) {
        bind_face(rdram, ctx, sym::model_bind_word40, process, sym::face_set_kind285);
        g.w16(record + kRecFaceA0, 1);
    }
    if (kind_word == kFaceWord44A || kind_word == kFaceWord44B) {
        bind_face(rdram, ctx, sym::model_bind_word44, process, sym::face_set_layer2);
        g.w16(record + kRecFaceA0, 1);
    }

    if (side_a(role)) {
        g.w32(kPlayerObject, g.u32(g.u32(kLivePtr) + kProcFirstObject));
        g.w8(kSideARegistered, 1);
    } else if (side_b(role)) {
        g.w32(kOpponentObject, g.u32(g.u32(kOpponentFighter) + kProcFirstObject));
        g.w8(kSideBRegistered, 1);
        call(rdram, ctx, sym::func_8012B1E4_10239B4, process, 0);
    }

    const uint32_t side_bit = side_a(role) ? 2 : 4;
    const uint32_t parts = g.u16(record + kRecPartCount);
    for (uint32_t i = 0; i < parts; i = (i + 1) & 0xFF) {
        g.w16(listed_model(g, list, i) + kPartFlagWord, g.u16(sym::kind_part_flag_words + 2 * i) | side_bit);
    }

    g.w16(process + kProcDisplayWord, 0);
    g.w8(process + kProcReady, 1);
    call(rdram, ctx, sym::process_goto, process, g.u32(process + kProcBehaviour));
    g.w32(process + kProcBehaviour, 0);
    if (battle_child_mode(g.u16(kGameMode))) {
        g.w32(process + kProcBehaviour,
              call(rdram, ctx, sym::process_create_child, process, sym::common::kind_actor_battle_child_descriptor));
    }

    call(rdram, ctx, sym::kind_set_part19_vec3, process, list, 0);
    call(rdram, ctx, sym::kind_set_part_vec3, process, list, 1);
}

// (process) The default behaviour: an actor under battle control goes to the
// battle's fighter handler, any other to the model viewer.
void kind_actor_enter_behaviour(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    const uint32_t record = g.u32(process + kProcRecord);
    g.w8(record + kRecFaceState, kFaceIdle);
    if ((g.u16(record + kRecControl) & kControlBits) == kBattleControl) {
        if (process == g.u32(kLivePtr)) enter_battle_control(g, process);
        call(rdram, ctx, sym::process_goto, process, sym::battle::func_8021D8D0_10E77F0);
    } else {
        call(rdram, ctx, sym::process_goto, process, sym::model_viewer_frame);
    }
}

// (process) The behaviour of role-0 starts: battle control at once.
void kind_actor_to_battle_control(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    enter_battle_control(g, process);
    g.w32(process + kProcFlags, g.u32(process + kProcFlags) | kSideFlags);
    call(rdram, ctx, sym::common::func_801C4A5C_108F5AC, process, 0);
    call(rdram, ctx, sym::process_goto, process, sym::battle::func_8021D8D0_10E77F0);
}

// (process, index) Places listed object `index` at the spawn record of the
// process's parent: position in tenths of a unit, and the yaw.
void object_place_from_parent_spawn_record(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0(), index = g.a1();
    const uint32_t spawn = g.u32(g.u32(process + kProcParent) + kProcSpawn);
    const uint32_t model = listed_model(g, sym::process_object_list, index);
    for (uint32_t k = 0; k < 3; k++) {
        g.wf32(model + kPartPosition + 4 * k, static_cast<float>(g.s16(spawn + 6 + 2 * k) / kSpawnUnit));
    }
    g.w16(model + kModelYaw, g.u16(spawn + 12));
}

// (process) Frees the actor's slot and destroys its process.
void kind_actor_release_and_destroy(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    call(rdram, ctx, sym::actor_slot_release, process);
    call(rdram, ctx, sym::process_destroy, process);
}

// (process) Starter: an actor of role 4.
void kind_actor_start_role4(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(process + kProcFlags, 0);
    set_sizes(g, process);
    start_self(rdram, ctx, process, 4, 0);
}

// (process) Starter: the opponent, role 1 in game modes 10 and 11, else 3.
void kind_actor_start_role1or3(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    set_sizes(g, process);
    g.w8(process + kProcByte3E, 5);
    g.w8(process + kProcByte4F, 1);
    const uint32_t mode = g.u16(kGameMode);
    start_self(rdram, ctx, process, mode == 10 || mode == 11 ? 1 : 3, 0);
}

// (process) Starter: side A taking over, role 2.
void kind_actor_start_role2(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w32(process + kProcFlags, kSideFlags);
    set_sizes(g, process);
    g.w8(process + kProcByte3E, 5);
    g.w8(process + kProcByte4F, 1);
    g.w32(process + kProcFlags2, g.u32(process + kProcFlags2) | 0xE1);
    start_self(rdram, ctx, process, 2, 0);
}

// (process) Starter: the player, role 0, passing to battle control.
void kind_actor_start_role0(uint8_t* rdram, MipsContext* ctx) {
    using namespace kind_setup;
    Guest g(rdram, ctx);
    const uint32_t process = g.a0();
    g.w8(process + kProcSizeB, 18);
    g.w8(process + kProcByte3E, 5);
    g.w8(process + kProcByte4F, 1);
    start_self(rdram, ctx, process, 0, sym::kind_actor_to_battle_control);
}

// clang-format off
QV_REGISTER_FUNCTIONS(file_8,
    QV_FN(object_place_from_parent_spawn_record, 0xA4),
    QV_FN(kind_actor_setup_handler, 0x3F8),
    QV_FN(kind_actor_enter_behaviour, 0x80),
    QV_FN(kind_actor_release_and_destroy, 0x2C),
    QV_FN(kind_actor_start_role4, 0x48),
    QV_FN(kind_actor_start_role1or3, 0x7C),
    QV_FN(kind_actor_start_role2, 0x68),
    QV_FN(kind_actor_start_role0, 0x50),
    QV_FN(kind_actor_to_battle_control, 0x64))
// clang-format on

}  // namespace game::main
