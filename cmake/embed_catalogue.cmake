# Writes the bytes of a compiled catalogue (MO) as a C++ array:
#   cmake -DCATALOGUE=en.mo -DNAME=english_catalogue -DOUTPUT=x.cpp -P embed_catalogue.cmake
file(READ ${CATALOGUE} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# A zero byte after the catalogue keeps an empty one a valid array.
file(WRITE ${OUTPUT}
  "// Made by cmake/embed_catalogue.cmake from ${CATALOGUE_SOURCE}; do not edit.\n"
  "#include \"messages/message_catalogue.h\"\n\n"
  "namespace console {\n\n"
  "const unsigned char ${NAME}_bytes[] = {${bytes}0x00};\n"
  "const std::size_t ${NAME}_size = ${size};\n\n"
  "}  // namespace console\n")
