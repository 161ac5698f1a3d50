// The configuration save worker: the one thread that writes mods.json and the
// mods' configuration storage files. Requests that arrive close together are
// merged: the worker writes only after a quiet period of one second without a
// new request, mod configurations first (each distinct mod once), then
// mods.json once. An end item stops it at once; what it had gathered but not
// yet written is dropped.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "dirura/mods/context.h"

namespace dirura::mods {

inline constexpr std::chrono::milliseconds kConfigSaveQuietPeriod{1000};

// Takes the next item into item: waits without a limit when timeout is empty,
// otherwise at most that long. False when the wait ran out.
using ConfigSaveWait = std::function<bool(ModConfigQueueItem& item, std::optional<std::chrono::milliseconds> timeout)>;

// The worker's loop over any source of items (config_save_worker runs it on
// context.config_save_queue); returns on an end item.
void run_config_save_worker(ModContext& context, const ConfigSaveWait& wait);

}  // namespace dirura::mods
