// A fixture for the boot segment's I/O routines: the routines themselves at
// their guest addresses, and fakes of the OS entry points that behave like the
// runtime's: controllers, rumble paks and controller paks with their notes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "game/kit.h"
#include "testkit/guest.h"

namespace boot_io_test {

// What is plugged into one controller port.
enum class Accessory { none, memory_pak, rumble_pak };

struct Note {
    uint16_t company = 0;
    uint32_t game = 0;
    std::array<uint8_t, 16> name{};
    std::array<uint8_t, 4> ext{};
    std::vector<uint8_t> data;
};

struct Port {
    bool controller = true;
    Accessory accessory = Accessory::none;
    // Controller data of the next read.
    uint16_t buttons = 0;
    int8_t stick_x = 0, stick_y = 0;
    // Memory pak.
    std::array<std::optional<Note>, 16> notes;
    uint32_t capacity = 123 * 256;  // bytes for notes
    uint32_t init_result = 0;       // what osPfsInitPak answers for a memory pak
    uint32_t repair_result = 0;     // what osPfsRepairId answers (0 also clears init_result)
    bool inconsistent = false;      // file-system calls answer 3
    bool bad_data = false;          // reads answer 6
    // Rumble pak.
    uint32_t motor_init_result = 0;  // for a rumble pak
    uint32_t motor_access_result = 0;
    bool motor_on = false;
    bool record_is_rumble = false;    // the pak record as the last init left it
    std::vector<int> motor_commands;  // 1 on, 0 off, in order
};

inline constexpr uint16_t kCompany = 0x3551;
inline constexpr uint32_t kGameCode = 0x4E515645;

class IoTest : public testkit::GameTest {
protected:
    void SetUp() override;

    // The routines linked into the test at their addresses: the boot
    // segment's I/O and the input-source options (fakes registered later take
    // their place).
    void use_boot_io();
    // Fakes of the OS entry points over the ports below.
    void use_os();
    // The game's note template: company, game code, name "QUORVALE".
    void put_note_template();

    // Calls a guest routine through the lookup and returns v0.
    uint32_t run_at(uint32_t vram, std::initializer_list<uint32_t> args);

    // Adds a note of the game (note index n) to port k, or any note.
    Note& add_game_note(uint32_t k, uint32_t slot, uint32_t index, uint32_t size);

    // Scripted result for one OS call on every port (overrides the model).
    std::map<uint32_t, uint32_t> forced;

    // The fakes of use_os(), by guest address (sym::osPfsInitPak, ...).
    std::map<uint32_t, testkit::Fake*> os_fake;

    std::array<Port, 4> ports;
    uint32_t recv_count = 0;
    uint32_t si_posts = 0;

private:
    uint32_t port_of(uint32_t record);
    // An accessory's init call (queue, pak record, channel): 4 without a
    // controller, 1 without an accessory, 11 for another kind, else 0.
    uint32_t accessory_call(game::Guest& g, Accessory kind, Port*& port);
    std::optional<uint32_t> find(const Port& p, uint32_t company, uint32_t game, uint32_t name, uint32_t ext);
    uint32_t used_bytes(const Port& p) const;
};

}  // namespace boot_io_test
