// Adds n items to a list with its membership index, then empties it by removing items from its
// end by value, by position and as a stack, and from its front; prints the seconds each takes.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "MIL/AFRList.h"
#include "MIL/MILEntityList.h"

namespace {

using Clock = std::chrono::steady_clock;

void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Holds plain numbers: emptied without releasing.
struct PlainList : MILEntityList {
    ~PlainList() { ClearNoRelease(); }
};

void Run(int n, int way, const char* name)
{
    PlainList list;
    const auto added = Clock::now();
    for (int i = 1; i <= n; ++i) list.AddNoRef(P(8 * i));
    list.Find(P(8));
    const double add = Since(added);
    const auto removed = Clock::now();
    for (int k = n; k > 0; --k) {
        switch (way) {
        case 0: list.RemoveNoRelease(P(8 * k)); break;
        case 1: list.RemoveAtNoRelease(k - 1); break;
        case 2: list.PopNoRelease(); break;
        default: list.RemoveNoRelease(P(8 * (n - k + 1))); break;
        }
    }
    std::printf("MILEntityList %8d items: add %.3f s, remove %-14s %.3f s, index %llu slots\n", n, add, name,
                Since(removed), static_cast<unsigned long long>(list.GetIndex()->Capacity()));
}

void RunAfr(int n)
{
    AFRList<void*, 0, 1, voidkey<void*>> list;
    const auto added = Clock::now();
    for (int i = 1; i <= n; ++i) list.Add(P(8 * i));
    const double add = Since(added);
    const auto removed = Clock::now();
    for (int k = n; k > 0; --k) list.Remove(P(8 * k));
    std::printf("AFRList       %8d items: add %.3f s, remove %-14s %.3f s\n", n, add, "last by value", Since(removed));
}

}  // namespace

int main()
{
    const char* const ways[] = {"last by value", "last by place", "as a stack", "first by value"};
    for (int n : {1000, 10000, 100000, 1000000}) {
        for (int way = 0; way < 4; ++way) Run(n, way, ways[way]);
        RunAfr(n);
    }
    return 0;
}
