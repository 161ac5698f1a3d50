// libFuzzer entry: a DDS file is read; a header that reads gives a staging
// layout whose levels fit the buffer, and a file that holds its levels is
// copied into it without a byte read or written outside.
#include <cstdlib>
#include <span>
#include <vector>

#include "lumo/render/replacement_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    Lumo::DDSDescription description;
    if (!Lumo::decodeDDSHeader(bytes, description)) return 0;
    if (description.width == 0 || description.height == 0 || description.mipCount == 0) std::abort();
    const Lumo::DDSStagingLayout layout = Lumo::ddsStagingLayout(description);
    for (const Lumo::DDSLevel& level : layout.levels) {
        if (level.offset % 512 != 0 || level.pitch % 256 != 0 || level.rowBytes > level.pitch ||
            level.fileRows > level.rows || level.offset + uint64_t(level.pitch) * level.rows > layout.size) {
            std::abort();
        }
    }
    if (!Lumo::ddsFileHoldsLevels(description, layout, size)) return 0;
    std::vector<uint8_t> staging(layout.size);
    if (!Lumo::fillDDSStaging(description, layout, bytes, staging.data())) std::abort();
    return 0;
}
