// Replacements of the global allocation functions that count while armed.

#include "tests/support/allocationcounter.h"

#include <cstdlib>
#include <new>


namespace {

thread_local bool armed = false;
thread_local std::size_t allocations = 0;

void noteAllocation ()
{
	if (armed)
		++allocations;
}


} // namespace

namespace Vastor {
namespace Test {

AllocationCounter::AllocationCounter ()
{
	allocations = 0;
	armed = true;
}

AllocationCounter::~AllocationCounter ()
{
	armed = false;
}

std::size_t AllocationCounter::count () const
{
	return allocations;
}

} // namespace Test
} // namespace Vastor

void* operator new (std::size_t size)
{
	noteAllocation ();
	if (void* p = std::malloc (size ? size : 1))
		return p;
	throw std::bad_alloc ();
}

void* operator new[] (std::size_t size)
{
	return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
	noteAllocation ();
	return std::malloc (size ? size : 1);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
	return operator new (size, std::nothrow);
}

void* operator new (std::size_t size, std::align_val_t align)
{
	noteAllocation ();
	void* p = nullptr;
	if (posix_memalign (&p, static_cast<std::size_t> (align), size ? size : 1) != 0)
		throw std::bad_alloc ();
	return p;
}

void* operator new[] (std::size_t size, std::align_val_t align)
{
	return operator new (size, align);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
