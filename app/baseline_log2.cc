// tcmalloc's sampler calls log2, to which glibc 2.29 gave a new symbol
// version. The program is linked with --wrap=log2, so that the call goes to
// the version that every C library since the first of the architecture has.
#include <math.h>

extern "C" double setup_baseline_log2(double x);
#if defined(__x86_64__)
__asm__(".symver setup_baseline_log2,log2@GLIBC_2.2.5");
#elif defined(__aarch64__)
__asm__(".symver setup_baseline_log2,log2@GLIBC_2.17");
#else
#error "the first log2 version is known for x86-64 and AArch64 only"
#endif

extern "C" double __wrap_log2(double x) { return setup_baseline_log2(x); }
