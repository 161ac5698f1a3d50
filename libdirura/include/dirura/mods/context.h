// The mod context: everything the runtime knows about mods for the life of the
// process. The kinds of mod content and container it recognises, the games
// that take mods, every mod opened from the "mods" folder (one ModRecord
// each, identified everywhere by its mod index, the record's position in
// opened_mods), the user's choices (enabled mods, mod order, latest game
// mode, kept in mods.json), the state of the mods loaded for the running game,
// and the worker thread that writes mods.json and the mods' configuration
// files in the background.
//
// Exactly one context serves the runtime (mod_context() in dirura/mods.h);
// tests build their own. Lock order: the runtime's mods_mutex() (held by the
// runtime around its calls), then registry_mutex, then config_mutex. No file
// is written while a lock of the context is held.
//
// Defined elsewhere in mod support: scan_mod_folder, open_mod_from_path and
// open_mod (discovery.cpp), config_save_worker (config_worker.cpp).
#pragma once

#include <concurrentqueue/blockingconcurrentqueue.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "dirura/context.h"
#include "dirura/mods/config.h"
#include "dirura/mods/manifest.h"

struct GameRegistration;

namespace dirura::mods {

class ModContext;
struct ModRecord;

// ---- Items of the configuration save queue --------------------------------

struct ModConfigQueueSaveMod {  // write that mod's configuration storage file
    std::string mod_id;
};
struct ModConfigQueueSave {};          // write mods.json
struct ModConfigQueueEnd {};           // the worker stops
struct ModConfigSetLatestGamemode {};  // the latest game mode changed: write mods.json

using ModConfigQueueItem =
    std::variant<ModConfigQueueSaveMod, ModConfigQueueSave, ModConfigQueueEnd, ModConfigSetLatestGamemode>;

// The save worker (config_worker.cpp): consumes context.config_save_queue and
// returns on a ModConfigQueueEnd item. The context's constructor starts it.
void config_save_worker(ModContext& context);

// ---- Kinds of content and container ---------------------------------------

using ModContentHandler = void (*)(ModContext& context, ModRecord& record);

struct ModContentType {
    std::string marker_file_name;       // a mod has this content when the file is present
    bool toggle_while_running = false;  // may be enabled or disabled while a game runs
    ModContentHandler on_enabled = nullptr;
    ModContentHandler on_disabled = nullptr;
};

struct ModContainerType {
    std::vector<size_t> accepted_content_types;  // empty: every registered content type
    bool manifest_required = false;
};

// ---- What loading a mod's code leaves behind --------------------------------

// A mod's loaded code; freed through its virtual destructor.
class ModCodeHandle {
public:
    virtual ~ModCodeHandle() = default;
};

// Game code regenerated with hooks built in.
class LiveDirurailerCodeHandle : public ModCodeHandle {};

// A native library a mod brings; unloaded by its destructor.
class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
};

// A mod's code image for the live dirurailer. The parsed symbol file of a
// mod is kept beside the context (mod_symbols in dirura/mods/symbols.h).
struct DirurailerContext {
    std::vector<std::string> dependency_ids;  // the symbol file's dependency ids, by number
    std::vector<uint8_t> code_image;
};

// A game function that mods hook: its section's cartridge address, its guest
// address, and whether the hook runs at its return.
struct HookTarget {
    uint32_t section_rom = 0;
    uint32_t function_vram = 0;
    bool at_return = false;
    bool operator==(const HookTarget&) const = default;
};

struct HookTargetHash {
    size_t operator()(const HookTarget& t) const noexcept {
        return std::hash<uint64_t>{}((uint64_t{t.section_rom} << 33) ^ (uint64_t{t.function_vram} << 1) ^
                                     uint64_t{t.at_return});
    }
};

// The call of an import into another mod or the runtime, bound to the
// importing mod and the import's position.
struct ImportTrampoline {
    size_t mod_index = 0;
    size_t import_index = 0;
    dirura::GuestFn* target = nullptr;
};

// ---- One opened mod ----------------------------------------------------------

// The description of an opened mod that the runtime receives: copies from the
// manifest, except toggles_while_running, which is the record's own.
struct ModDetails {
    std::string mod_id;
    std::string display_name;
    std::string description;
    std::string short_description;
    VersionRecord version;
    std::vector<std::string> authors;
    std::vector<DependencyRecord> dependencies;
    bool toggles_while_running = false;
    bool enabled_by_default = false;
    bool custom_gamemode = false;
};

struct ModRecord {
    ModManifestRecord manifest;
    dirura::config::Config config;  // guarded by ModContext::config_mutex
    std::unique_ptr<ModCodeHandle> code_handle;
    std::unique_ptr<DirurailerContext> dirurailer_context;
    std::vector<uint32_t> section_load_addresses;
    std::vector<size_t> content_types;  // in the order the opening found them
    std::vector<uint8_t> thumbnail;     // "thumb.dds", else "thumb.png", else empty
    std::unordered_map<std::string, size_t> exports_by_name;
    std::unordered_map<std::string, dirura::GuestFn*> native_exports_by_name;
    std::unordered_map<std::string, size_t> events_by_name;
    std::vector<std::unique_ptr<DynamicLibrary>> native_library_handles;
    std::vector<size_t> game_indices;  // one per manifest game id, into ModContext::mod_game_ids
    bool toggles_while_running = true;

    ModRecord() = default;
    ModRecord(ModRecord&&) noexcept = default;
    ModRecord& operator=(ModRecord&&) noexcept = default;
    ModRecord(const ModRecord&) = delete;
    ModRecord& operator=(const ModRecord&) = delete;

    ModDetails get_details() const;
};

// The state of a dependency as mod code asks for it. The numbers reach mod
// code unchanged.
enum class DependencyStatus : int32_t {
    Met = 0,
    NotDeclared = 1,   // not a dependency the mod's manifest declares (optional ones count)
    NotLoaded = 2,     // no mod of that id is loaded for the running game
    WrongVersion = 3,  // the loaded mod's version is lower than the declared one
};

struct ModImportInfo {
    std::string dependency_id;
    std::string function_name;
};

// A game mode that mods add to a game, as the command line lists it.
struct GameMode {
    std::string id;
    std::string name;
    bool visible = true;
    bool enabled = false;       // the user enabled it
    bool auto_enabled = false;  // an enabled mod requires it
    // Neither: the mode is listed as disabled and cannot be chosen.
    bool disabled() const { return !enabled && !auto_enabled; }
};

// A mod that failed to open while the mods folder was scanned.
struct ModOpenFailure {
    std::filesystem::path path;
    ModOpeningError error = ModOpeningError::Good;
    std::string error_parameter;
};

// A mod that failed to load into guest memory.
struct ModLoadError {
    std::string mod_id;
    ModLoadingError error = ModLoadingError::Good;
    std::string detail;
};

// What the save worker writes into mods.json, copied under registry_mutex.
struct ModsListCopy {
    std::unordered_set<std::string> enabled_mods;
    std::vector<std::string> mod_order;  // the id of every opened mod, in mod order
    std::string latest_game_mode;
};

// ---- The context -------------------------------------------------------------

class ModContext {
public:
    // Registers the content types "mod_syms.bin" (0) and "patch.bps" (1) and
    // the container type ".nrm", then starts the save worker. Raises the
    // standard resource error when the thread cannot be started.
    ModContext();
    // Sends the end item and joins the worker; requests it had gathered but
    // not yet written are dropped.
    ~ModContext();
    ModContext(const ModContext&) = delete;
    ModContext& operator=(const ModContext&) = delete;

    // ---- Registry (mod_context.cpp) ----
    // False when an id names no content type, the extension holds a "." or
    // the dotted extension is registered already.
    bool register_container_type(const std::string& extension, const std::vector<size_t>& content_type_ids,
                                 bool manifest_required);
    // A new mod game id gets the next game index; a known one keeps its own.
    void register_game(const std::string& mod_game_id);
    // Under registry_mutex: appends the record and puts it last in the order.
    void add_opened_mod(ModManifestRecord&& manifest, dirura::config::Config&& config,
                        std::vector<size_t>&& game_indices, std::vector<size_t>&& content_type_ids,
                        std::vector<uint8_t>&& thumbnail);
    void update_mod_order_positions();

    // ---- The mod list (mod_list.cpp) ----
    // Reads mods.json (or its backup), orders the opened mods and enables the
    // chosen ones and those enabled by default that the file does not list.
    // Runs once at start-up, after the scan, without mods_mutex().
    void load_mods_config();
    void enable_mod(const std::string& mod_id, bool enabled, bool trigger_save);
    bool is_mod_enabled(const std::string& mod_id) const;
    bool is_mod_auto_enabled(const std::string& mod_id) const;
    void set_latest_game_mode(const std::string& game_mode);
    size_t get_mod_order_position(size_t mod_index) const;
    // For the save worker: under registry_mutex, copies what mods.json holds.
    // False while load_mods_config has not finished: the request is then held
    // back, and load_mods_config queues it again when it is done.
    bool copy_mods_list_for_save(ModsListCopy& out);

    // ---- Services for the runtime (context_services.cpp) ----
    void set_mods_config_path(const std::filesystem::path& path);
    void set_mod_config_directory(const std::filesystem::path& path);
    // The opened mods of a game in mod order; every opened mod for the empty id.
    std::vector<ModDetails> get_mod_details(const std::string& mod_game_id) const;
    std::optional<ModDetails> get_details_for_mod(const std::string& mod_id) const;
    // none for an index outside the opened mods or an option the schema lacks.
    dirura::config::ModConfigValue get_mod_config_value(size_t mod_index, const std::string& option_id);
    // The index must name an opened mod.
    std::string get_mod_display_name(size_t mod_index) const;
    std::string get_mod_id(size_t mod_index) const;
    std::filesystem::path get_mod_root_path(size_t mod_index) const;
    VersionRecord get_mod_version(size_t mod_index) const;
    ModImportInfo get_mod_import_info(size_t mod_index, size_t import_index);
    DependencyStatus get_dependency_status(size_t mod_index, const std::string& dependency_id) const;
    // The custom game modes of a game, each marked disabled unless it is
    // enabled or auto-enabled.
    std::vector<GameMode> game_modes(const std::string& mod_game_id) const;

    // ---- Discovery (discovery.cpp) ----
    // Clears the opened mods and opens every mod of the folder; returns those
    // that failed.
    std::vector<ModOpenFailure> scan_mod_folder(const std::filesystem::path& mods_folder);
    // Opens one folder or archive and runs the common opening.
    ModOpeningError open_mod_from_path(const std::filesystem::path& path, std::string& error_parameter);
    // The common opening of a manifest that holds its root path and file handle.
    ModOpeningError open_mod(ModManifestRecord&& manifest, std::string& error_parameter);

    // ---- Loading at game start ----
    // Loads the enabled mods of the game into guest memory from start_address
    // up; code_size receives the bytes their sections took.
    std::vector<ModLoadError> load_enabled_mods(const GameRegistration& game, const std::string& game_mode,
                                                uint8_t* rdram, uint32_t start_address, uint32_t& code_size);

    // Queues one item and releases the queue's semaphore once.
    void queue_save_item(ModConfigQueueItem item);

    // The runtime's patch-data block that the game start copies into guest
    // memory (empty: this system registers no patch code).
    const std::vector<uint8_t>& patch_data() const { return patch_data_; }

    // ---- Fields ----
    std::vector<ModContentType> content_types;
    std::unordered_map<std::string, ModContainerType> container_types;  // key: extension with its "."
    std::unordered_map<std::string, size_t> mod_game_ids;               // mod game id -> game index
    std::vector<ModRecord> opened_mods;
    std::unordered_map<std::string, size_t> opened_mods_by_id;
    std::unordered_map<std::filesystem::path::string_type, size_t> opened_mods_by_filename;
    std::vector<size_t> opened_mods_order;
    std::vector<size_t> mod_order_positions;  // SIZE_MAX for a mod outside the order
    mutable std::mutex registry_mutex;
    std::unordered_set<std::string> opened_mod_ids;
    std::unordered_set<std::string> enabled_mods;
    std::unordered_set<std::string> auto_enabled_mods;
    std::map<void*, std::vector<uint8_t>> patched_functions;  // host function -> its replaced entry bytes
    std::unordered_map<std::string, size_t> loaded_mods_by_id;
    std::unique_ptr<std::thread> config_save_thread;
    moodycamel::BlockingConcurrentQueue<ModConfigQueueItem> config_save_queue{192};
    std::filesystem::path mods_config_path;
    std::filesystem::path mod_config_directory;
    std::mutex config_mutex;
    std::vector<size_t> loaded_code_mods;
    std::unique_ptr<LiveDirurailerCodeHandle> regenerated_code;
    std::unique_ptr<LiveDirurailerCodeHandle> regenerated_patch_code;
    std::unordered_map<HookTarget, size_t, HookTargetHash> hook_slots;
    std::vector<bool> processed_hook_slots;
    std::vector<std::unique_ptr<ImportTrampoline>> import_trampolines;
    size_t num_events = 0;
    size_t code_content_type_id = 0;
    size_t rom_patch_content_type_id = 0;
    int64_t active_game = -1;
    std::string latest_game_mode;

    // Under registry_mutex: whether load_mods_config has finished, and
    // whether a write of mods.json was asked for before it had.
    bool mods_config_loaded = false;
    bool mods_list_save_held = false;

private:
    size_t register_content_type(ModContentType type);
    // Walks the required dependencies of the ids on the stack into set,
    // depth first; runs the on_enabled handlers of newly added mods when
    // run_handlers is set. Caller holds registry_mutex.
    void close_over_requirements(std::vector<std::string> stack, std::unordered_set<std::string>& set,
                                 bool run_handlers);
    void run_handlers(ModRecord& record, bool enabled);

    std::vector<uint8_t> patch_data_;
};

// The on_enabled handler of the "mod_syms.bin" content: a mod that loading
// entered into loaded_mods_by_id joins loaded_code_mods.
void add_loaded_code_mod(ModContext& context, ModRecord& record);

// ---- The mod list file (mod_list.cpp) ----

// Parses the stream as one JSON value (non-strict: text after the first value
// is not read; no comments) and closes it. False when the stream is not good
// or the text does not parse.
bool read_json_file(std::ifstream&& stream, nlohmann::json& out);
// Reads mods.json, or its ".bak" when it does not open or parse. False (and
// nothing changed) when neither gives a JSON value.
bool read_mods_config(const std::filesystem::path& path, std::string& latest_game_mode,
                      std::unordered_set<std::string>& enabled_mods, std::vector<std::string>& mod_order);
// Writes mods.json through its ".temp", keeping the previous file as ".bak".
bool save_mods_config(const std::filesystem::path& path, const std::string& latest_game_mode,
                      const std::unordered_set<std::string>& enabled_mods, const std::vector<std::string>& mod_order);

}  // namespace dirura::mods
