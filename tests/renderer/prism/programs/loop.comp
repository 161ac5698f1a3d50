#version 450
// A program with a loop whose count is only known when it runs: the
// specialiser cannot take it, so the build check must refuse it.

layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;

layout(std430, set = 0, binding = 0) buffer Values {
  uint count;
  uint total;
} gValues;

void main() {
  uint total = 0u;
  for (uint i = 0u; i < gValues.count; ++i) {
    total += i;
  }
  gValues.total = total;
}
