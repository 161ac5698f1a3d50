// libFuzzer entry: every input runs through the three stream decoders and the
// checks of DecoderRig (bounds of reads and writes, termination).
#include <cstdio>
#include <cstdlib>

#include "decoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static files_check::DecoderRig rig;
    const std::string failure = rig.check({data, size});
    if (!failure.empty()) {
        std::fprintf(stderr, "decoder check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
