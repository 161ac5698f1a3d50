# Turns a file into a C++ source holding its bytes:
#   cmake -DIN=<file> -DOUT=<source> -DNAME=<symbol> -P embed_file.cmake
# The source defines `const unsigned char <NAME>[]` and `const size_t <NAME>_size`
# in namespace qv::embedded.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# One line per 32 bytes keeps the source readable for the compiler's diagnostics.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
     "// Generated from ${IN} by embed_file.cmake.\n#include <cstddef>\nnamespace qv::embedded {\n"
     "extern const unsigned char ${NAME}[];\nextern const size_t ${NAME}_size;\n"
     "const unsigned char ${NAME}[] = {\n${bytes}\n};\nconst size_t ${NAME}_size = ${size};\n}  // namespace qv::embedded\n")
file(RENAME "${OUT}.tmp" "${OUT}")
