// A source that writes a symbol's address as a number (with a suffix).
uint32_t read_state(Guest g) { return g.u32(0x801BBBF0u + 4); }
