#include <SDL.h>

#include <cstdio>

#include "qv/host_io.h"
#include "qv/startup.h"

namespace qv {

void show_error_message(const char* message) {
    std::fprintf(stderr, "Error: %s\n", message);
    std::fflush(stderr);
    if (auto* window = static_cast<SDL_Window*>(get_game_window())) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Quorvale", message, window);
    }
}

}  // namespace qv
