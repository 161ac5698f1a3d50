// A source that writes a symbol's address as a number.
uint32_t read_state(Guest g) { return g.u32(0x801BBBF0 + 4); }
