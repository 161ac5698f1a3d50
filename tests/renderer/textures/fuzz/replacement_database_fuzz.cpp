// libFuzzer entry: a pack database document is read; a document that reads
// is written, read again and written again, and both writings must agree.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "lumo/textures/replacement_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Lumo::ReplacementDatabase database;
    try {
        database = Lumo::ReplacementDatabase::read(data, size);
    } catch (const std::exception&) {
        return 0;
    }
    std::ostringstream first;
    if (!database.saveDatabase(first)) std::abort();
    const std::string text = first.str();
    const Lumo::ReplacementDatabase again =
        Lumo::ReplacementDatabase::read(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::ostringstream second;
    if (!again.saveDatabase(second) || second.str() != text) {
        std::fprintf(stderr, "the written database does not read back the same\n");
        std::abort();
    }
    for (const Lumo::ReplacementTexture& texture : database.textures) {
        Lumo::stripKnownExtension(texture.path);
        database.resolveOperation(texture.path, texture.operation);
        database.resolveShift(texture.path, texture.shift);
    }
    return 0;
}
