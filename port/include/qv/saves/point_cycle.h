// The point-cycle index of the debug levels: F5/F6 step it by one, Page Up and
// Page Down by ten, Home resets it; the per-cycle game hook reads it to pick a
// point of the game to jump to. Indices named in "skip_indices.txt" of the
// saves folder (editable while the program runs) are stepped over.
#pragma once

namespace qv {

// The skip list: read from its file when forced, on first use, or when the
// file's time changed; a missing file gets the default list written to it.
void load_skip_list(bool force);
bool is_skipped_point(int index);

// Steps the index (0..99) by `step` (at least 1) backwards when count is
// negative, forwards otherwise, passing over skipped indices and wrapping
// to 0 above 99 and to 99 below 0. The first forward step after start gives 0.
void point_cycle_step(int count, int step);
void point_cycle_reset();
int point_cycle_index();
// True once after each change of the index.
bool take_point_changed();

// Start-of-run state, and the skip list forgotten (tests only).
void reset_point_cycle_for_tests();

}  // namespace qv
