#!/usr/bin/env python3
"""Writes synthetic game code with the shape of the real thing into a copy of
the source tree, to measure how build and test time grow with the game.

  scripts/gen_synthetic_game.py TREE [--factor 10]

TREE is a copy of the sources (never the working tree): the script adds
game/synth_<section>/ folders until the game code has about FACTOR times the
lines it has today. Each folder is one family of a code section of
game/sections.def that no code uses yet: a symbol table (symbols.txt), a header
of record offsets, and source files of about a real file's size, each with
functions of typical size (guest reads and writes, loops, float arithmetic,
calls through the lookup by symbol name, a jump-table switch) and the file's
registration table at its end.
"""

import argparse
import os
import re
import sys

FUNCS_PER_FILE = 8


def count_lines(game_dir):
    total = 0
    for folder, _, files in os.walk(game_dir):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    total += sum(1 for _ in f)
    return total


def read_sections(sections_def):
    pattern = re.compile(r"^QV_SECTION\((\d+),\s*(\w+),\s*(\w+),\s*(\w+),\s*(\w+),\s*(\w+),\s*(\d+)\)")
    sections = []
    with open(sections_def, encoding="utf-8") as f:
        for line in f:
            m = pattern.match(line)
            if m:
                sections.append((m.group(2), int(m.group(5), 16), int(m.group(6), 16)))
    return sections


def used_sections(game_dir):
    used = set()
    for folder, _, files in os.walk(game_dir):
        if "symbols.txt" in files:
            with open(os.path.join(folder, "symbols.txt"), encoding="utf-8") as f:
                for line in f:
                    m = re.match(r"^section\s+(\w+)", line)
                    if m:
                        used.add(m.group(1))
    return used


# Function bodies, in turn. {n} is the function's name, {ns} the symbol
# namespace, {prev} an earlier function of the family, {k} a varying constant.
BODIES = [
    """// Walks the object's list and folds each entry's pair of coordinates.
void {n}(uint8_t* rdram, MipsContext* ctx) {{
    Guest g(rdram, ctx);
    const uint32_t obj = g.a0();
    const uint32_t list = g.u32(obj + rec::kList);
    const int32_t count = g.s16(obj + rec::kCount);
    const float scale = g.f32(obj + rec::kScale);
    for (int32_t i = 0; i < count; i++) {{
        const uint32_t e = list + static_cast<uint32_t>(i) * rec::kEntrySize;
        const float x = g.f32(e + 0x04) * scale;
        const float y = g.f32(e + 0x08) * scale;
        if (x > y) {{
            g.wf32(e + 0x0C, x - y);
        }} else {{
            g.wf32(e + 0x0C, y - x + {k}.0f);
        }}
        g.w16(e + 0x10, g.u16(e + 0x10) | 0x{k:04X});
    }}
    g.ret(static_cast<uint32_t>(count));
}}
""",
    """// Asks {prev} for a value and stores it by the object's mode.
void {n}(uint8_t* rdram, MipsContext* ctx) {{
    Guest g(rdram, ctx);
    const uint32_t obj = g.a0();
    GuestCall c(rdram, ctx);
    c.a(0, obj).a(1, g.a1() + {k}).f12(g.f32(obj + rec::kScale));
    c.call({ns}::{prev});
    const uint32_t v = c.v0();
    switch (g.u8(obj + rec::kMode)) {{
        case 0: g.w32(obj + rec::kResult, v); break;
        case 1: g.w32(obj + rec::kResult, v + 1); break;
        case 2: g.w8(obj + rec::kMode, 0); break;
        case 3: g.w16(obj + rec::kCount, static_cast<uint32_t>(g.s16(obj + rec::kCount) - 1)); break;
        default: break;
    }}
    g.ret(v ^ 0x{k:X});
}}
""",
    """// Length of the vector at a0, scaled, with a floor at {k}/256.
void {n}(uint8_t* rdram, MipsContext* ctx) {{
    Guest g(rdram, ctx);
    const uint32_t v = g.a0();
    const float x = g.f32(v + 0x0);
    const float y = g.f32(v + 0x4);
    const float z = g.f32(v + 0x8);
    const float sq = x * x + y * y + z * z;
    float len = sq > 0.0f ? static_cast<float>(sqrt_of(sq)) : 0.0f;
    const float floor = static_cast<float>({k}) / 256.0f;
    if (len < floor) len = floor;
    g.retf(len * g.f12());
}}
""",
    """// Copies a record of {k} words and marks the copy as fresh.
void {n}(uint8_t* rdram, MipsContext* ctx) {{
    Guest g(rdram, ctx);
    const uint32_t dst = g.a0();
    const uint32_t src = g.a1();
    for (uint32_t i = 0; i < {k} % 24 + 4; i++) g.w32(dst + 4 * i, g.u32(src + 4 * i));
    g.w8(dst + rec::kMode, g.u8(src + rec::kMode) | 0x80);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 4; i++) sum += g.u16(src + 2 * i);
    g.w32(dst + rec::kResult, sum);
    g.ret(dst);
}}
""",
    """// Steps the object's timer; at zero, calls {prev} and rearms it.
void {n}(uint8_t* rdram, MipsContext* ctx) {{
    Guest g(rdram, ctx);
    const uint32_t obj = g.a0();
    int32_t timer = g.s16(obj + rec::kTimer);
    if (timer > 0) {{
        timer--;
        g.w16(obj + rec::kTimer, static_cast<uint32_t>(timer));
        g.ret(0);
        return;
    }}
    GuestFrame frame(ctx, 0x20);
    g.w32(frame.addr(0x0), obj);
    g.w32(frame.addr(0x4), {k});
    const uint32_t r = call(rdram, ctx, {ns}::{prev}, frame.addr(), g.u32(obj + rec::kList));
    g.w16(obj + rec::kTimer, {k} % 60 + 1);
    g.ret(r != 0 ? 1 : 0);
}}
""",
]

HEADER = """// Records of the {family} family: offsets shared by its files.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/kit.h"
#include "sym/{folder}.h"

namespace game::{folder} {{

namespace rec {{
inline constexpr uint32_t kMode = 0x03;
inline constexpr uint32_t kCount = 0x08;
inline constexpr uint32_t kTimer = 0x0A;
inline constexpr uint32_t kList = 0x1C;
inline constexpr uint32_t kScale = 0x24;
inline constexpr uint32_t kResult = 0x30;
inline constexpr uint32_t kEntrySize = 0x18;
}}  // namespace rec

inline double sqrt_of(float v) {{ return std::sqrt(static_cast<double>(v)); }}

}}  // namespace game::{folder}
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("tree")
    parser.add_argument("--factor", type=float, default=10.0)
    args = parser.parse_args()

    game_dir = os.path.join(args.tree, "game")
    if os.path.realpath(args.tree) == os.path.realpath(os.path.join(os.path.dirname(__file__), "..")):
        sys.exit("gen_synthetic_game: give a copy of the tree, not the working tree")
    today = count_lines(game_dir)
    wanted = int(today * args.factor) - today
    used = used_sections(game_dir)
    free = [s for s in read_sections(os.path.join(game_dir, "sections.def")) if s[0] not in used and s[2] >= 0x4000]
    # Every free section gets a family, of as many files as the lines need.
    per_file = sum(b.count("\n") + 1 for b in BODIES) * FUNCS_PER_FILE // len(BODIES) + 12
    files_per_family = -(-wanted // (per_file * max(1, len(free))))

    written = 0
    families = 0
    functions = 0
    files = 0
    for name, ram, size in free:
        if written >= wanted:
            break
        folder = "synth_" + name
        ns = "sym::" + name
        count = FUNCS_PER_FILE * files_per_family
        step = min(0x400, ((size - 0x104) // (count + 1)) & ~0xF)
        if step < 0x20:
            continue
        names = ["{}_f{:03d}".format(name, i) for i in range(count)]
        rows = ["# Synthetic symbols of section {}.".format(name), "", "section {} {}".format(name, ns), ""]
        # Clear of the section's first bytes, whose addresses real code names as bases.
        base = ram + 0x104
        rows += ["{:<40} 0x{:08X} func".format(n, base + i * step) for i, n in enumerate(names)]
        write(os.path.join(game_dir, folder, "symbols.txt"), "\n".join(rows) + "\n")
        header = HEADER.format(family=name, folder=folder)
        write(os.path.join(game_dir, folder, folder + ".h"), header)
        write(os.path.join(game_dir, folder, "CMakeLists.txt"),
              "# Synthetic family of section {}.\n"
              "file(GLOB SOURCES CONFIGURE_DEPENDS *.cpp)\n"
              "qv_game_family({} SOURCES ${{SOURCES}})\n".format(name, folder))
        written += header.count("\n")
        for file_index in range(files_per_family):
            parts = ["// Synthetic routines {} of section {}.\n#include \"{}/{}.h\"\n\nnamespace game::{} {{\n"
                     .format(file_index, name, folder, folder, folder)]
            decls = []
            for j in range(FUNCS_PER_FILE):
                i = file_index * FUNCS_PER_FILE + j
                prev = names[i - 1] if i > 0 else names[count - 1]
                body = BODIES[i % len(BODIES)] if i > 0 else BODIES[0]
                parts.append(body.format(n=names[i], ns=ns, prev=prev, k=(i * 37 + 11) % 200 + 1))
                decls.append("    QV_FN({}, 0x{:X})".format(names[i], step))
            parts.append("// clang-format off\nQV_REGISTER_FUNCTIONS({},\n{})\n// clang-format on\n\n}}  // namespace game::{}\n"
                         .format(name, ",\n".join(decls), folder))
            text = "\n".join(parts)
            write(os.path.join(game_dir, folder, "part_{:02d}.cpp".format(file_index)), text)
            written += text.count("\n")
            files += 1
        families += 1
        functions += count
    if written < wanted:
        sys.exit("gen_synthetic_game: only {} free sections, {} of {} lines".format(families, written, wanted))
    print("gen_synthetic_game: game code {} lines, {} added in {} families, {} files, {} functions: {} lines".format(
        today, written, families, files, functions, today + written))


if __name__ == "__main__":
    main()
