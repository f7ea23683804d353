// Counts heap allocations made by the current thread while a scope is armed,
// through replacements of the global operator new and delete.
#pragma once

#include <cstddef>

namespace Vastor {
namespace Test {

class AllocationCounter
{
public:
	AllocationCounter ();  // arms counting on this thread
	~AllocationCounter (); // disarms

	// Allocations through operator new since construction.
	std::size_t count () const;
};

} // namespace Test
} // namespace Vastor
