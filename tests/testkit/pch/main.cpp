// The program that carries the test executables' precompiled headers
// (GoogleTest and GoogleMock); it does nothing itself.
int main() { return 0; }
