// Measures the kernel's benchmarks share: CPU time, heap in use and the growth exponent.
#pragma once

#include <cmath>
#include <cstddef>
#include <ctime>

#include <malloc.h>

namespace halvory::bench {

// The process's CPU seconds, not the wall clock: the benches are single-threaded, and on a
// shared machine the wall clock counts the time other processes hold the cores.
inline double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// Bytes the allocator has handed out and not taken back.
inline size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The exponent b of cost ~ facets^b between two rows.
inline double Growth(double costA, int facetsA, double costB, int facetsB)
{
    if (costA <= 0 || costB <= 0 || facetsA <= 0 || facetsB <= facetsA)
        return 0;
    return std::log(costB / costA) / std::log(double(facetsB) / facetsA);
}

} // namespace halvory::bench
