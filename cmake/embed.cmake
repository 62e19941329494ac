# Writes the bytes of IN into OUT as a list of C character values, for an
# array's initialiser.
file(READ ${IN} bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE ${OUT} "${bytes}\n")
