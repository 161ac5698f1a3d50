// Keeps the library non-empty while its services are being built.
namespace hostos { void keep_library_nonempty() {} }
