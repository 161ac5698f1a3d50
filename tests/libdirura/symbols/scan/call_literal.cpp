// A source that calls an address that has no row at all.
void run(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, 0x80012345, 1); }
