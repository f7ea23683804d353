// Counts heap allocations, frees and lock operations made by the current thread
// while a scope is armed, through replacements of malloc, operator new and the
// pthread locking functions.
#pragma once

#include <cstddef>

namespace Vastor
{
namespace Test
{

class AllocationCounter
{
public:
	AllocationCounter ();  // arms counting on this thread and starts from zero
	~AllocationCounter (); // disarms

	AllocationCounter (const AllocationCounter&) = delete;
	AllocationCounter& operator= (const AllocationCounter&) = delete;

	// Allocations since construction: the malloc family (malloc, calloc, realloc,
	// the aligned variants) and operator new, which allocates through malloc.
	std::size_t count () const;

	// Calls of free (or operator delete) with a non-null pointer since construction.
	std::size_t frees () const;

	// Lock operations since construction: every lock, try-lock and timed lock of a
	// pthread mutex, read-write lock or spin lock, and every wait on a semaphore,
	// whether it succeeded or not (std::mutex and std::shared_mutex come through here).
	std::size_t locks () const;
};

} // namespace Test
} // namespace Vastor
