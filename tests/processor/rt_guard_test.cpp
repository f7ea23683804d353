// The real-time guard: the allocation and lock counter itself (every allocation
// and locking entry point it claims to see, only on the armed thread), and
// AGain::process on the paths the processing loop test leaves out (mono buses,
// blocks without buses, restored states that select no mode or hold NaNs, a NaN
// sample that resets the kernel state), which must allocate, free and lock nothing
// either.

#include "tests/processor/processortesthelpers.h"
#include "tests/support/allocationcounter.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <pthread.h>
#include <semaphore.h>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace Vastor
{
namespace Test
{
namespace
{

struct CounterCase
{
	const char* name;
	std::function<void ()> run;
	std::size_t allocations;
	std::size_t frees; // the explicit frees; a realloc may count the block it gives back too
	std::size_t locks;
};

TEST (RtGuard, CounterSeesEveryAllocationAndLockEntryPoint)
{
	std::mutex mutex;
	std::shared_mutex shared;
	pthread_spinlock_t spin;
	pthread_spin_init (&spin, PTHREAD_PROCESS_PRIVATE);
	sem_t semaphore;
	sem_init (&semaphore, 0, 1);

	const CounterCase cases[] = {
	    {"malloc and free",
	     []
	     {
		     void* volatile p = std::malloc (24);
		     std::free (p);
	     },
	     1, 1, 0},
	    {"calloc",
	     []
	     {
		     void* volatile p = std::calloc (3, 8);
		     std::free (p);
	     },
	     1, 1, 0},
	    {"malloc then realloc",
	     []
	     {
		     void* volatile p = std::malloc (8);
		     p = std::realloc (p, 4096);
		     std::free (p);
	     },
	     2, 1, 0},
	    {"posix_memalign",
	     []
	     {
		     void* p = nullptr;
		     if (posix_memalign (&p, 64, 100) == 0)
			     std::free (p);
	     },
	     1, 1, 0},
	    {"aligned_alloc",
	     []
	     {
		     void* volatile p = aligned_alloc (64, 128);
		     std::free (p);
	     },
	     1, 1, 0},
	    {"new and delete",
	     []
	     {
		     int* volatile p = new int (3);
		     delete p;
	     },
	     1, 1, 0},
	    {"new[] and delete[]",
	     []
	     {
		     int* volatile p = new int[40];
		     delete[] p;
	     },
	     1, 1, 0},
	    {"aligned new",
	     []
	     {
		     auto* volatile p = new (std::align_val_t (128)) char[3];
		     operator delete[] (p, std::align_val_t (128));
	     },
	     1, 1, 0},
	    {"a string past its inline buffer",
	     []
	     {
		     std::string* volatile s = new std::string (100, 'x');
		     delete s;
	     },
	     2, 2, 0},
	    {"std::mutex lock", [&] { std::lock_guard<std::mutex> guard (mutex); }, 0, 0, 1},
	    {"std::mutex try_lock",
	     [&]
	     {
		     if (mutex.try_lock ())
			     mutex.unlock ();
	     },
	     0, 0, 1},
	    {"std::shared_mutex shared and exclusive",
	     [&]
	     {
		     {
			     std::shared_lock<std::shared_mutex> reader (shared);
		     }
		     {
			     std::unique_lock<std::shared_mutex> writer (shared);
		     }
	     },
	     0, 0, 2},
	    {"spin lock",
	     [&]
	     {
		     pthread_spin_lock (&spin);
		     pthread_spin_unlock (&spin);
	     },
	     0, 0, 1},
	    {"semaphore wait",
	     [&]
	     {
		     sem_wait (&semaphore);
		     sem_post (&semaphore);
		     if (sem_trywait (&semaphore) == 0)
			     sem_post (&semaphore);
	     },
	     0, 0, 2},
	};
	for (const auto& c : cases)
	{
		std::size_t allocations = 0;
		std::size_t frees = 0;
		std::size_t locks = 0;
		{
			AllocationCounter counter;
			c.run ();
			allocations = counter.count ();
			frees = counter.frees ();
			locks = counter.locks ();
		}
		EXPECT_EQ (allocations, c.allocations) << c.name;
		EXPECT_EQ (locks, c.locks) << c.name;
		EXPECT_GE (frees, c.frees) << c.name;
		EXPECT_LE (frees, c.allocations) << c.name;
	}
	pthread_spin_destroy (&spin);
	sem_destroy (&semaphore);
}

TEST (RtGuard, CounterCountsOnlyTheArmedThreadAndOnlyWhileArmed)
{
	std::atomic<int> stage{0};
	std::mutex mutex;
	std::thread other (
	    [&]
	    {
		    while (stage.load () != 1)
			    std::this_thread::yield ();
		    void* volatile p = std::malloc (32);
		    std::free (p);
		    {
			    std::lock_guard<std::mutex> guard (mutex);
		    }
		    stage.store (2);
	    });

	std::size_t allocations = 0;
	std::size_t locks = 0;
	{
		AllocationCounter counter;
		stage.store (1);
		while (stage.load () != 2)
			std::this_thread::yield ();
		allocations = counter.count ();
		locks = counter.locks ();
	}
	other.join ();
	EXPECT_EQ (allocations, 0u);
	EXPECT_EQ (locks, 0u);

	// A new counter starts from zero, and a disarmed thread counts nothing.
	{
		AllocationCounter first;
		void* volatile p = std::malloc (8);
		std::free (p);
		EXPECT_EQ (first.count (), 1u);
	}
	{
		AllocationCounter second;
		EXPECT_EQ (second.count (), 0u);
		EXPECT_EQ (second.frees (), 0u);
		EXPECT_EQ (second.locks (), 0u);
	}
}

// A 36-byte state with the given Widen, Color and Mode fields, the rest as a new processor has
// them.
std::vector<uint8_t> stateWith (float widen, float color, float mode)
{
	const float fields[9] = {widen, 0.2f, color, 0.f, 0.f, 0.f, 0.f, mode, 0.5f};
	std::vector<uint8_t> bytes (36);
	std::memcpy (bytes.data (), fields, sizeof fields); // little-endian machine
	return bytes;
}

TEST (RtGuard, ProcessOnMonoBusesFlushesAndRestoredOddValuesAllocatesAndLocksNothing)
{
	HostApplication host;
	auto gain = makeInitialisedGain (&host);
	SpeakerArrangement mono = SpeakerArr::kMono;
	ASSERT_EQ (gain->setBusArrangements (&mono, 1, &mono, 1), kResultOk);
	ProcessSetup setup{kRealtime, kSample32, 128, 192000.};
	ASSERT_EQ (gain->setupProcessing (setup), kResultOk);
	ASSERT_EQ (gain->setActive (true), kResultOk);

	TestBlock<float> block (128, 1);
	block.fillInputs (0.25f);
	TestBlock<float> flush (0, 1);
	flush.data.numInputs = 0;
	flush.data.numOutputs = 0;
	flush.data.inputs = nullptr;
	flush.data.outputs = nullptr;

	const float nan = std::numeric_limits<float>::quiet_NaN ();
	// A NaN sample leaves the kernel state non-finite, and its reset must not allocate either.
	TestBlock<float> poisoned (128, 1);
	poisoned.fillInputs (0.25f);
	poisoned.inputs[0][5] = nan;
	// Values past either end are held there (mode 1.5 runs the last mode, -0.3 the first,
	// 1e9 gives the longest delays); NaNs in a state are not taken.
	const std::vector<std::vector<uint8_t>> states = {
	    stateWith (0.5f, 0.5f, 1.5f), stateWith (0.5f, 0.5f, -0.3f), stateWith (nan, nan, nan),
	    stateWith (1e9f, 1e9f, 0.5f), stateWith (1e9f, 1e9f, 0.9f),  stateWith (-1e9f, 3e38f, 0.f)};
	// The streams exist before the counter is armed; restoring happens on the main thread.
	std::vector<std::unique_ptr<ByteStream>> streams;
	for (const auto& s : states)
		streams.push_back (std::make_unique<ByteStream> (s));

	std::size_t allocations = 0;
	std::size_t frees = 0;
	std::size_t locks = 0;
	int32 processed = 0;
	for (auto& stream : streams)
	{
		ASSERT_EQ (gain->setState (stream.get ()), kResultOk);
		AllocationCounter counter;
		for (int i = 0; i < 3; ++i)
		{
			block.clearChanges ();
			flush.clearChanges ();
			poisoned.clearChanges ();
			processed += gain->process (block.data) == kResultOk;
			processed += gain->process (flush.data) == kResultOk;
			processed += gain->process (poisoned.data) == kResultOk;
		}
		allocations += counter.count ();
		frees += counter.frees ();
		locks += counter.locks ();
	}
	EXPECT_EQ (processed, static_cast<int32> (states.size ()) * 9);
	EXPECT_EQ (allocations, 0u);
	EXPECT_EQ (frees, 0u);
	EXPECT_EQ (locks, 0u);
	gain->setActive (false);
}

} // namespace
} // namespace Test
} // namespace Vastor
