// A program with a deliberate fault, read under a mutation watch as input 0 of the format "heap-<fault>":
// "overrun" writes past the end of a block it keeps, "double-free" frees a block twice, "crash" writes
// through a null pointer, "hang" never ends its input, "none" does none of these. The heap tests and the
// mutation campaign's positive controls run it to see the fault reported.
#include "MutationWatch.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sizes and pointers go through volatile variables so that the compiler neither warns about the fault
// nor removes it.
volatile size_t g_size = 24;
void* volatile g_block = nullptr;

void Overrun()
{
    g_block = std::malloc(g_size);
    std::memset(g_block, 'x', g_size + 8);
}

void DoubleFree()
{
    g_block = std::malloc(g_size);
    std::free(g_block);
    std::free(g_block);
}

int* volatile g_pNothing = nullptr;

void Crash()
{
    *g_pNothing = 1;
}

void Hang()
{
    ::Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string fault = argc > 1 ? argv[1] : "none";
    // A short deadline, so that the planted hang is reported soon.
    mutation::CMutationWatch watch(("heap-" + fault).c_str(), 1, 2000);
    watch.Begin(0);
    if (fault == "overrun") Overrun();
    if (fault == "double-free") DoubleFree();
    if (fault == "crash") Crash();
    if (fault == "hang") Hang();
    watch.Begin(1);
    return 0;
}
