// A source that names every symbol; its own constants are numbers.
void run(uint8_t* rdram, MipsContext* ctx) { call(rdram, ctx, sym::heap_alloc, 16); }
float scale(Guest g) { return g.F(0x80047A10); }
