# 32-bit build on 64-bit Debian (g++-multilib, lib32z1-dev), where size_t and
# zlib's counts are 32 bits as in the page:
#   cmake -S . -B build-32 -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i386.cmake
# The tests run as they are: the machine runs 32-bit programs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
# zlib of 32 bits before the system's own.
set(CMAKE_LIBRARY_PATH /usr/lib32)
