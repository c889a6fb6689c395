# 32-bit ARM, hard float, with Debian's cross compiler (g++-arm-linux-gnueabihf).
# Test binaries run under qemu-user against the cross compiler's own C and C++
# libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

# GoogleTest, built from source for the target, needs the C compiler too.
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L alone is not enough where Debian's multiarch armhf libraries are
# installed: the guest's loader then finds the host's loader cache, which names
# those, and mixes their C library with the cross package's loader (threads hang
# or crash). The library path puts the cross package's own libraries first.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf
    -E LD_LIBRARY_PATH=/usr/arm-linux-gnueabihf/lib)
