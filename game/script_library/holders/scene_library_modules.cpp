// The scene library's four modules that the scene engine drives itself:
// camera (channel 0), fade (6), message (7) and sound (8). The engine calls
// their inits when a scene starts, waits for their readiness tests and then
// calls their per-frame functions every frame, camera first. Each per-frame
// function runs its channel's pending command through the module's three
// command handlers; the camera's also plays one step of the camera path.
// Beside them: the small bodies every module of the library shares.
#include "game/kit.h"
#include "script_library/camera/camera_view.h"
#include "sym/boot.h"
#include "sym/scene_script.h"
#include "sym/script_library.h"

namespace game::script_library {

namespace scene_library_modules_detail {

namespace lib = sym::script_library;

// The words of one engine-driven module.
struct Module {
    uint32_t channel;
    uint32_t ready;      // 0 while the init runs, then 1
    uint32_t process;    // cleared on every active frame; handed to the init hook
    uint32_t objects;    // the same for the object list
    uint32_t handlers;   // three command handlers
    uint32_t command;    // the 12-byte command buffer
    uint32_t init_hook;  // the module's own init hook (not the camera's)
    uint32_t frame_hook;
};

constexpr Module kCamera{0,
                         lib::scene_lib_camera_ready_word,
                         lib::scene_lib_camera_process,
                         lib::scene_lib_camera_objects,
                         lib::scene_lib_camera_handlers,
                         lib::scene_lib_camera_command,
                         lib::camera_shot_default,
                         lib::scene_lib_return_one};
constexpr Module kFade{6,
                       lib::scene_lib_fade_ready_word,
                       lib::scene_lib_fade_process,
                       lib::scene_lib_fade_objects,
                       lib::scene_lib_fade_handlers,
                       lib::scene_lib_fade_command,
                       lib::scene_lib_init_hook,
                       lib::func_8038CA0C_1366D1C};
constexpr Module kMessage{7,
                          lib::scene_lib_message_ready_word,
                          lib::scene_lib_message_process,
                          lib::scene_lib_message_objects,
                          lib::scene_lib_message_handlers,
                          lib::scene_lib_message_command,
                          lib::func_8038D1A0_13674B0,
                          lib::func_8038D1B0_13674C0};
constexpr Module kSound{8,
                        lib::scene_lib_sound_ready_word,
                        lib::scene_lib_sound_process,
                        lib::scene_lib_sound_objects,
                        lib::scene_lib_sound_handlers,
                        lib::scene_lib_sound_command,
                        lib::func_8038D7D4_1367AE4,
                        lib::func_8038D7E4_1367AF4};

constexpr uint32_t kPathStackBytes = 128;  // eight path slots of 16 bytes

// The first half of an init: not ready, the init hook with the module's
// process and object-list words as they are now, the channel reset.
void init_begin(uint8_t* rdram, MipsContext* ctx, const Module& m) {
    Guest g(rdram, ctx);
    g.w32(m.ready, 0);
    call(rdram, ctx, m.init_hook, g.u32(m.process), g.u32(m.objects));
    call(rdram, ctx, sym::scene_script::scene_channel_reset, m.channel);
}

// A per-frame function up to its hooks; false while the scene is not active,
// in which case nothing was done.
bool frame_commands(uint8_t* rdram, MipsContext* ctx, const Module& m) {
    Guest g(rdram, ctx);
    if (call(rdram, ctx, sym::scene_script::scene_is_active) == 0) return false;
    g.w32(m.process, 0);
    g.w32(m.objects, 0);
    call(rdram, ctx, sym::scene_script::scene_command_run, m.handlers, m.channel, m.command);
    return true;
}

void frame(uint8_t* rdram, MipsContext* ctx, const Module& m) {
    if (frame_commands(rdram, ctx, m)) call(rdram, ctx, m.frame_hook);
}

void ready(uint8_t* rdram, MipsContext* ctx, const Module& m) {
    Guest g(rdram, ctx);
    g.ret(g.u32(m.ready));
}

}  // namespace scene_library_modules_detail

// The camera module's init: the path scaling and the option off, the default
// shot, channel 0 reset, an empty path stack, near 10 and far 2000, and the
// scene's default field of view.
void scene_channel0_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    namespace lib = sym::script_library;
    Guest g(rdram, ctx);
    g.w32(d::kCamera.ready, 0);
    g.w32(lib::camera_path_scaling, 0);
    g.w32(lib::camera_option, 0);
    call(rdram, ctx, d::kCamera.init_hook, g.u32(d::kCamera.process), g.u32(d::kCamera.objects));
    call(rdram, ctx, sym::scene_script::scene_channel_reset, d::kCamera.channel);
    g.w32(lib::camera_path_count, 0);
    for (uint32_t off = 0; off < d::kPathStackBytes; off += 4) g.w32(lib::camera_path_stack + off, 0);
    g.wf32(camera_view::kNearDistance, 10.0f);
    g.wf32(camera_view::kFarDistance, 2000.0f);
    GuestCall c(rdram, ctx);
    c.f12(g.F(lib::scene_lib_default_fov)).call(lib::camera_set_fov);
    g.w32(d::kCamera.ready, 1);
}

// Every frame of an active scene: channel 0's command, then one step of the
// camera path.
void scene_channel0_frame(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    if (!d::frame_commands(rdram, ctx, d::kCamera)) return;
    call(rdram, ctx, sym::script_library::camera_path_advance);
    call(rdram, ctx, d::kCamera.frame_hook);
}

void scene_channel0_ready(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    d::ready(rdram, ctx, d::kCamera);
}

void scene_channel6_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    Guest g(rdram, ctx);
    d::init_begin(rdram, ctx, d::kFade);
    g.w32(d::kFade.ready, 1);
}

void scene_channel6_frame(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    d::frame(rdram, ctx, d::kFade);
}

void scene_channel6_ready(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    d::ready(rdram, ctx, d::kFade);
}

// The message module's init also forgets that a message was opened.
void scene_channel7_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    Guest g(rdram, ctx);
    d::init_begin(rdram, ctx, d::kMessage);
    g.w32(d::kMessage.ready, 1);
    g.w32(sym::script_library::scene_message_opened, 0);
}

void scene_channel7_frame(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    d::frame(rdram, ctx, d::kMessage);
}

void scene_channel7_ready(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    d::ready(rdram, ctx, d::kMessage);
}

void scene_channel8_init(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    Guest g(rdram, ctx);
    d::init_begin(rdram, ctx, d::kSound);
    g.w32(d::kSound.ready, 1);
}

void scene_channel8_frame(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    d::frame(rdram, ctx, d::kSound);
}

void scene_channel8_ready(uint8_t* rdram, MipsContext* ctx) {
    namespace d = scene_library_modules_detail;
    d::ready(rdram, ctx, d::kSound);
}

// A module's frame hook: answers 1.
void scene_lib_return_one(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(1);
}

// The init hook of the fade, message and sound modules: answers 1.
void scene_lib_init_hook(uint8_t* rdram, MipsContext* ctx) {
    Guest g(rdram, ctx);
    g.ret(1);
}

// A command handler that does nothing.
void scene_lib_command_nop(uint8_t*, MipsContext*) {}

// clang-format off
QV_REGISTER_FUNCTIONS(file_100,
    QV_SHARED(scene_lib_command_nop, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038B964_1365C74, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038BBB4_1365EC4, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038BBF4_1365F04, 0xC, scene_lib_command_nop),
    QV_FN(scene_channel0_init, 0xE0),
    QV_FN(scene_channel0_frame, 0x5C),
    QV_FN(scene_channel0_ready, 0x14),
    QV_SHARED(scene_lib_return_one, 0x8, scene_lib_return_one),
    QV_SHARED(func_8038C5DC_13668EC, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038C5E8_13668F8, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038C5F4_1366904, 0xC, scene_lib_command_nop),
    QV_FN(scene_channel6_init, 0x44),
    QV_FN(scene_channel6_frame, 0x54),
    QV_FN(scene_channel6_ready, 0x14),
    QV_SHARED(scene_lib_init_hook, 0x10, scene_lib_init_hook),
    QV_SHARED(func_8038CA0C_1366D1C, 0x8, scene_lib_return_one),
    QV_SHARED(func_8038CA14_1366D24, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038CA20_1366D30, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038CA2C_1366D3C, 0xC, scene_lib_command_nop),
    QV_FN(scene_channel7_init, 0x4C),
    QV_FN(scene_channel7_frame, 0x54),
    QV_FN(scene_channel7_ready, 0x14),
    QV_SHARED(func_8038D1A0_13674B0, 0x10, scene_lib_init_hook),
    QV_SHARED(func_8038D1B0_13674C0, 0x8, scene_lib_return_one),
    QV_SHARED(func_8038D1B8_13674C8, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038D1C4_13674D4, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038D1D0_13674E0, 0xC, scene_lib_command_nop),
    QV_FN(scene_channel8_init, 0x44),
    QV_FN(scene_channel8_frame, 0x54),
    QV_FN(scene_channel8_ready, 0x14),
    QV_SHARED(func_8038D7D4_1367AE4, 0x10, scene_lib_init_hook),
    QV_SHARED(func_8038D7E4_1367AF4, 0x8, scene_lib_return_one),
    QV_SHARED(func_8038D7EC_1367AFC, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038D7F8_1367B08, 0xC, scene_lib_command_nop),
    QV_SHARED(func_8038D804_1367B14, 0xC, scene_lib_command_nop))
// clang-format on

}  // namespace game::script_library
