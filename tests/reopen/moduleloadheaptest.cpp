// A host that loads the module for every window, as one does that drops a plug-in when its
// last instance goes: load, open the editor in a window served by a run loop of its own,
// close it, unload; a hundred times. Whatever a load makes for the editor must go with the
// module, so the heap in use stays where it was after the first loads.
//
// VASTOR_LOAD_CYCLES sets the number of cycles; VASTOR_LOAD_TRACE=1 prints the heap in use
// after each one.

#include "tests/reopen/pluginhost.h"
#include "tests/reopen/pollrunloop.h"
#include "tests/support/hostdisplay.h"

#include "gtest/gtest.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of heap bytes in use (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes ();
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace std::chrono_literals;

constexpr int kDefaultCycles = 100;
// The first loads make what stays for the process's life (types registered with GLib, the
// libraries' own first allocations): the heap in use after them is the baseline.
constexpr int kWarmUpCycles = 5;
// Long enough for the window to be mapped and drawn and its timers to fire.
constexpr auto kOpenTime = 150ms;
constexpr long kAllowedGrowthPerCycle = 16 * 1024;

int cyclesToRun ()
{
	return cyclesFromEnvironment ("VASTOR_LOAD_CYCLES", kDefaultCycles, kWarmUpCycles);
}

bool traceCycles ()
{
	return traceRequested ("VASTOR_LOAD_TRACE");
}

// Heap bytes in use: allocated chunks, the large ones that malloc maps of their own among
// them; not what the process keeps resident.
long heapInUse ()
{
#if defined(__SANITIZE_ADDRESS__)
	return static_cast<long> (__sanitizer_get_current_allocated_bytes ());
#else
	const struct mallinfo2 info = mallinfo2 ();
	return static_cast<long> (info.uordblks + info.hblkhd);
#endif
}

// One load of the module with one opening of its window, served by a run loop of its own
// that nothing of the module may stay registered with; false when the window did not open.
bool loadOpenCloseUnload (HostDisplay& display, int cycle)
{
	LoadedPlugin plugin;
	if (!plugin.valid ())
		return false;
	auto runLoop = owned (new PollRunLoop);
	const bool opened = openAndClose (*plugin.controller, *runLoop, display, cycle, kOpenTime);
	EXPECT_EQ (runLoop->eventHandlerCount () + runLoop->timerCount (), 0u) << "cycle " << cycle;
	return opened;
}

//------------------------------------------------------------------------
TEST (ModuleLoads, TheHeapInUseDoesNotGrowWithLoadsThatOpenTheEditor)
{
	const char* name = std::getenv ("DISPLAY");
	if (!name || !*name)
		GTEST_SKIP () << "no X display (DISPLAY is not set)";
	HostDisplay display;
	ASSERT_TRUE (display.valid ()) << "cannot connect to the X display " << name;

	const int cycles = cyclesToRun ();
	const bool trace = traceCycles ();
	long baseline = 0;
	for (int cycle = 1; cycle <= cycles; ++cycle)
	{
		ASSERT_TRUE (loadOpenCloseUnload (display, cycle));
		if (cycle == kWarmUpCycles)
			baseline = heapInUse ();
		if (trace)
			std::fprintf (stderr, "cycle %d: %ld bytes in use\n", cycle, heapInUse ());
	}
	const long growth = heapInUse () - baseline;
	const int measured = cycles - kWarmUpCycles;
	std::printf ("heap in use: %ld kB after %d loads, %ld kB after %d; %.1f kB per load\n",
	             baseline / 1024, kWarmUpCycles, (baseline + growth) / 1024, cycles,
	             growth / 1024.0 / measured);
#if defined(__SANITIZE_ADDRESS__)
	// The sanitizer's __cxa_atexit interceptor registers a handler of its own with every
	// handler it passes on, for the program rather than the module: the module's thousands
	// of static destructors leave that many entries (about 400 kB) in glibc's list of exit
	// handlers at every load, which the module's exit cannot remove. The cycles above still
	// ran under the sanitizer; the figure counts only in the uninstrumented build.
	GTEST_SKIP () << "the heap figure under AddressSanitizer includes its own exit handlers";
#else
	EXPECT_LE (growth, kAllowedGrowthPerCycle * measured);
#endif
}

} // namespace
} // namespace Test
} // namespace Vastor
