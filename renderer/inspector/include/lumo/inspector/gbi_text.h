// The inspector's texts for the console's graphics state: the names the
// display-list interface gives its values, the combiner formulas, the lines
// of the other-mode and geometry-mode nodes with the blender's cycles, the
// transform-group and matrix lines, and the labels of the frame tree.
// Values without a name read "Unknown (%d)" or "Unknown".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Lumo {

struct DrawMatrix;
struct TransformGroup;
struct Workload;

// One line of a node's text: its indentation below the node, and whether it
// continues the previous line (drawn on the same line after it).
struct TextLine {
    std::string text;
    uint32_t indent = 0;
    bool sameLine = false;

    bool operator==(const TextLine&) const = default;
};
using TextLines = std::vector<TextLine>;

// Draws the lines into the current window, indenting as they ask.
void drawTextLines(const TextLines& lines);

// Names of one value, or "Unknown (%d)" with it.
std::string imageFormatName(uint32_t format);   // G_IM_FMT_*
std::string imageSizeName(uint32_t size);       // G_IM_SIZ_*
std::string tileAddressingName(uint32_t mode);  // G_TX_WRAP, G_TX_MIRROR, G_TX_CLAMP and both

// The label, then on the same line the name of the value.
void printImageFormat(const char* label, uint32_t format);
void printImageSize(const char* label, uint32_t size);

// The label, then indented the group id and its twelve flags.
std::string transformGroupText(const TransformGroup& group);
void printTransformGroup(const char* label, const TransformGroup& group);

// The label, then indented the matrix's four rows.
TextLines matrixLines(const char* label, const DrawMatrix& matrix);
void printMatrix4(const char* label, const DrawMatrix& matrix);

// "Framebuffers #<pair>".
std::string framebufferPairLabel(uint32_t pairIndex);
// The projection's type name ("Perspective", "Orthographic", "Rectangle",
// "Triangle", else "Unknown"), then " #<projection>".
const char* projectionTypeName(uint32_t type);
std::string projectionLabel(const Workload& workload, uint32_t pairIndex, uint32_t projectionIndex);

// The combiner's inputs: C_* ("C_UNKNOWN") and A_* ("A_UNKNOWN").
const char* colorInputName(uint32_t value);
const char* alphaInputName(uint32_t value);

// One cycle (0 or 1) of the combiner as "(A(a) - B(b)) * C(c) + D(d)" with the
// raw selectors of the combine words (combineL: the command's first word).
std::string colorFormulaText(uint32_t combineL, uint32_t combineH, uint32_t cycle);
std::string alphaFormulaText(uint32_t combineL, uint32_t combineH, uint32_t cycle);

// The lines of the "Other mode low", "Other mode high" and "Geometry mode"
// nodes of a draw call; the low word's lines end with the blender's.
TextLines otherModeLowLines(uint32_t otherModeL, uint32_t otherModeH);
TextLines blenderLines(uint32_t otherModeL, uint32_t otherModeH);
TextLines otherModeHighLines(uint32_t otherModeH);
TextLines geometryModeLines(uint32_t geometryMode, uint32_t cullMask, uint32_t smoothShadingMask);

}  // namespace Lumo
