// Channel pointer arrays that end where readable memory ends: the page after the last
// pointer may not be read, so a read one pointer past the array faults at once instead of
// picking up whatever lies next in memory.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include "gtest/gtest.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Vastor
{
namespace Test
{

template <typename SampleT>
class GuardedChannels
{
public:
	explicit GuardedChannels (const std::vector<SampleT*>& pointers)
	: pageSize (static_cast<size_t> (sysconf (_SC_PAGESIZE)))
	{
		void* pages = mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE,
		                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (pages == MAP_FAILED)
		{
			ADD_FAILURE () << "cannot map two pages";
			return;
		}
		mapping = static_cast<char*> (pages);
		if (mprotect (mapping + pageSize, pageSize, PROT_NONE) != 0)
			ADD_FAILURE () << "cannot protect the guard page";
		slots = reinterpret_cast<SampleT**> (mapping + pageSize) - pointers.size ();
		std::copy (pointers.begin (), pointers.end (), slots);
	}
	~GuardedChannels ()
	{
		if (mapping)
			munmap (mapping, 2 * pageSize);
	}
	GuardedChannels (const GuardedChannels&) = delete;
	GuardedChannels& operator= (const GuardedChannels&) = delete;

	SampleT** data () const { return slots; }
	SampleT*& operator[] (size_t i) { return slots[i]; }

private:
	size_t pageSize;
	char* mapping{nullptr};
	SampleT** slots{nullptr};
};

inline void attachChannels (Steinberg::Vst::AudioBusBuffers& bus, float** channels)
{
	bus.channelBuffers32 = channels;
}

inline void attachChannels (Steinberg::Vst::AudioBusBuffers& bus, double** channels)
{
	bus.channelBuffers64 = channels;
}

} // namespace Test
} // namespace Vastor
