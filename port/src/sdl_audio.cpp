// The start-up names of the sound output (the output itself is the audio
// area), and the menu cues' place in it.
#include "qv/audio.h"
#include "qv/host_io.h"
#include "qv/input.h"

namespace qv {

void init_sdl_audio() { init_audio(); }

uint32_t get_output_sample_rate() { return audio_output_rate(); }

void prepare_menu_sounds() {
    set_menu_sound_rate_source(audio_output_rate);
    load_menu_sounds();
    set_audio_mixer(mix_menu_sounds);
}

}  // namespace qv
