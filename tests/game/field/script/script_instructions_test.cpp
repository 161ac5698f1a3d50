// The field event-script instructions beside the flow and wait instructions.
#include "script_fixture.h"

namespace {

using namespace script_test;
using game::f32_bits;

}  // namespace
