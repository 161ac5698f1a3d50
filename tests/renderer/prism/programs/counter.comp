#version 450
// Adds one to a counter each time it runs.

layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;

layout(std430, set = 0, binding = 0) buffer Counter {
  uint value;
} gCounter;

void main() {
  atomicAdd(gCounter.value, 1u);
}
