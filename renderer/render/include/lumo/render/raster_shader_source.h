// The generated entry points of the specialised raster shaders for the DXIL
// form: a short source that fixes one draw's RenderParams as constants and
// calls the stored raster libraries, and the compiler's argument list.
#pragma once

#include <string>
#include <vector>

#include "lumo/render/workload.h"
#include "prism/types.h"

namespace Lumo {

struct RasterShaderSource {
    std::string vertexText;
    std::string pixelText;
};

// The statements of getRenderParams() that fill `rp` with the record's words.
std::string writeRenderParamsText(const RenderParams& params);

// The vertex and pixel entry-point texts for the record. The multisample flag
// does not change them (the stored pixel library differs instead).
RasterShaderSource generateRasterShaderSource(const RenderParams& params, bool multisample);

// The shader compiler's arguments for a target profile and shader format;
// empty for a format the compiler does not produce.
std::vector<std::wstring> hlslCompileArguments(const std::wstring& targetProfile, prism::RenderShaderFormat format);

}  // namespace Lumo
