// memcmp for Unicorn in the fuzz build, whose copy of the emulator's archive calls this in its
// place. Unicorn's translator compares its own buffers many times a block; through the
// sanitizers' memcmp, every such compare also reaches libFuzzer's hook, which takes it for one of
// the code under test: a third of a random program's run went there, and the table of compares
// that guides mutations filled with the translator's. This goes to the C library's memcmp
// directly.
#include <dlfcn.h>

#include <cstddef>

extern "C" int fuzz_unicorn_memcmp(const void* a, const void* b, std::size_t n) {
  using compare = int (*)(const void*, const void*, std::size_t);
  // The next memcmp after this program's own, which is the sanitizers': the C library's.
  static const compare libc_memcmp = reinterpret_cast<compare>(dlsym(RTLD_NEXT, "memcmp"));
  return libc_memcmp(a, b, n);
}
