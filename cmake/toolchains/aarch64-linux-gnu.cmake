# Cross build for ARM64 (the CPU of phones) with Debian's aarch64-linux-gnu toolchain and the arm64
# libraries installed side by side with the host's (multiarch). Tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Debian's aarch64 GCC 12 stops with an internal compiler error (vect_transform_reduction) on some
# of the audio tests' sample loops; vectorising those loops buys nothing in a test build.
set(CMAKE_C_FLAGS_INIT "-fno-tree-vectorize")
set(CMAKE_CXX_FLAGS_INIT "-fno-tree-vectorize")

# Only the arm64 pkg-config files; the architecture-independent ones (headers-only libraries) too.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The arm64 loader and libc are installed as multiarch packages, so qemu needs no sysroot.
find_program(BARRAGE_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${BARRAGE_QEMU_AARCH64}")
