// The benchmarks' entry. glibc gives freed blocks of a few hundred kilobytes
// back to the kernel at once and faults them in again on the next call, which
// then costs more than the code measured; the Windows heap that the program
// runs on keeps blocks of this size. So the heap keeps them here too.

#include <benchmark/benchmark.h>
#include <malloc.h>

int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
