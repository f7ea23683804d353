// The host's side of the VST 3 interfaces that the fuzz targets drive: parameter
// queues and change lists, an event list, messages with attribute lists and a
// memory stream. Each behaves as a conforming host's would; the queue, the change
// list and the stream can also refuse reads or additions, as the plug-in must expect.
#pragma once

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Vastor
{
namespace Fuzz
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Reference counting of objects that live on the fuzz target's stack.
#define VASTOR_FUZZ_STACK_FUNKNOWN(Interface)                                                      \
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override                        \
	{                                                                                              \
		if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) ||                                      \
		    FUnknownPrivate::iidEqual (iid, Interface::iid))                                       \
		{                                                                                          \
			*obj = static_cast<Interface*> (this);                                                 \
			return kResultOk;                                                                      \
		}                                                                                          \
		*obj = nullptr;                                                                            \
		return kNoInterface;                                                                       \
	}                                                                                              \
	uint32 PLUGIN_API addRef () override                                                           \
	{                                                                                              \
		return 1;                                                                                  \
	}                                                                                              \
	uint32 PLUGIN_API release () override                                                          \
	{                                                                                              \
		return 1;                                                                                  \
	}

// Keeps up to kMaxPoints points as parallel arrays, with the first count entries valid. The fields
// are public, so a target can also fill them directly without going through addPoint.
class ParamQueue : public IParamValueQueue
{
public:
	static constexpr int32 kMaxPoints = 8;

	ParamID id{0};
	int32 count{0};
	int32 offsets[kMaxPoints]{};
	ParamValue values[kMaxPoints]{};
	bool failReads{false}; // getPoint answers kResultFalse for every index

	ParamID PLUGIN_API getParameterId () override { return id; }
	int32 PLUGIN_API getPointCount () override { return count; }
	// Gives the point at index, or kResultFalse for an index outside 0..count-1 or when failReads
	// is set; on kResultFalse the outputs are left untouched.
	tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, ParamValue& value) override
	{
		if (failReads || index < 0 || index >= count)
			return kResultFalse;
		sampleOffset = offsets[index];
		value = values[index];
		return kResultOk;
	}
	tresult PLUGIN_API addPoint (int32 sampleOffset, ParamValue value, int32& index) override
	{
		// A full queue refuses every point, even one whose offset already exists and would only be
		// replaced.
		if (count >= kMaxPoints)
			return kResultFalse;
		// Points stay ordered by offset; a point at an existing offset replaces it.
		int32 i = 0;
		// Finds the first point whose offset is not below the new one. For example, with offsets
		// {0, 10, 20}, adding 15 stops at i = 2, moves 20 to index 3, stores 15 at index 2 and
		// leaves count at 4.
		while (i < count && offsets[i] < sampleOffset)
			++i;
		if (i < count && offsets[i] == sampleOffset)
		{
			values[i] = value;
			index = i;
			return kResultOk;
		}
		// Shifts from the back so that each entry is copied before its slot is overwritten.
		for (int32 k = count; k > i; --k)
		{
			offsets[k] = offsets[k - 1];
			values[k] = values[k - 1];
		}
		offsets[i] = sampleOffset;
		values[i] = value;
		++count;
		index = i;
		return kResultOk;
	}

	// addRef and release always return 1 and delete nothing, so the object lives exactly as long
	// as whatever holds it.
	VASTOR_FUZZ_STACK_FUNKNOWN (IParamValueQueue)
};

// Holds up to kMaxQueues queues in one fixed array. addParameterData keeps each id in at most one
// queue.
class ParamChanges : public IParameterChanges
{
public:
	static constexpr int32 kMaxQueues = 16;

	ParamQueue queues[kMaxQueues];
	int32 count{0};
	int32 capacity{kMaxQueues}; // addParameterData refuses new ids beyond this
	uint32 holes{0};            // bit i set: getParameterData (i) gives no queue

	// Returns the queue for id, or null when a new id is refused; the cast holds because
	// addParameterData only returns elements of queues.
	ParamQueue* add (ParamID id)
	{
		int32 index = 0;
		return static_cast<ParamQueue*> (addParameterData (id, index));
	}

	int32 PLUGIN_API getParameterCount () override { return count; }
	IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
	{
		// The index < 32 test keeps the shift within the 32 bits of holes; with kMaxQueues at 16,
		// every valid index can be made a hole.
		if (index < 0 || index >= count || (index < 32 && (holes >> index) & 1u))
			return nullptr;
		return &queues[index];
	}
	IParamValueQueue* PLUGIN_API addParameterData (const ParamID& id, int32& index) override
	{
		// An id that is already present is returned even when the list is at its limit, so adding
		// a duplicate never counts against capacity.
		for (int32 i = 0; i < count; ++i)
		{
			if (queues[i].id == id)
			{
				index = i;
				return &queues[i];
			}
		}
		// Takes the smaller of capacity and kMaxQueues, so a capacity above 16 cannot run past the
		// array; a capacity of 0 or less refuses every new id.
		int32 limit = capacity < kMaxQueues ? capacity : kMaxQueues;
		if (count >= limit)
			return nullptr;
		// Resets the slot so that it starts empty, with no points or failReads left from whatever
		// it held before.
		queues[count] = ParamQueue ();
		queues[count].id = id;
		index = count;
		return &queues[count++];
	}

	VASTOR_FUZZ_STACK_FUNKNOWN (IParameterChanges)
};

// Keeps events in the order they were added, up to kMaxEvents; addEvent refuses any beyond that.
class EventList : public IEventList
{
public:
	static constexpr int32 kMaxEvents = 8;

	Event events[kMaxEvents]{};
	int32 count{0};

	int32 PLUGIN_API getEventCount () override { return count; }
	tresult PLUGIN_API getEvent (int32 index, Event& e) override
	{
		if (index < 0 || index >= count)
			return kResultFalse;
		e = events[index];
		return kResultOk;
	}
	tresult PLUGIN_API addEvent (Event& e) override
	{
		if (count >= kMaxEvents)
			return kResultFalse;
		events[count++] = e;
		return kResultOk;
	}

	VASTOR_FUZZ_STACK_FUNKNOWN (IEventList)
};

// An attribute list that keeps what it is given. getString copies at most
// sizeInBytes bytes and always ends the copy with a zero unit, as a host's must.
class AttributeList : public IAttributeList
{
public:
	// Records which value field of an Attribute its last set stored.
	enum class Type
	{
		kInt,
		kFloat,
		kString,
		kBinary
	};
	// Only the field that matches type counts. Setting a different type leaves the old value in
	// place but unreadable, since find checks the type.
	struct Attribute
	{
		std::string id;
		Type type{Type::kInt};
		int64 intValue{0};
		double floatValue{0};
		std::u16string text;
		std::vector<uint8> binary;
	};
	// Holds one entry per id, in the order the ids were first set.
	std::vector<Attribute> attributes;

	tresult PLUGIN_API setInt (AttrID id, int64 value) override
	{
		if (auto* a = slot (id))
		{
			a->type = Type::kInt;
			a->intValue = value;
			return kResultOk;
		}
		return kInvalidArgument;
	}
	// Fails when id is absent, or when it was last set with a different type.
	tresult PLUGIN_API getInt (AttrID id, int64& value) override
	{
		if (auto* a = find (id, Type::kInt))
		{
			value = a->intValue;
			return kResultOk;
		}
		return kResultFalse;
	}
	tresult PLUGIN_API setFloat (AttrID id, double value) override
	{
		if (auto* a = slot (id))
		{
			a->type = Type::kFloat;
			a->floatValue = value;
			return kResultOk;
		}
		return kInvalidArgument;
	}
	tresult PLUGIN_API getFloat (AttrID id, double& value) override
	{
		if (auto* a = find (id, Type::kFloat))
		{
			value = a->floatValue;
			return kResultOk;
		}
		return kResultFalse;
	}
	tresult PLUGIN_API setString (AttrID id, const TChar* string) override
	{
		auto* a = slot (id);
		if (!a || !string)
			return kInvalidArgument;
		a->type = Type::kString;
		// Copies units up to the first zero unit of string.
		a->text.assign (reinterpret_cast<const char16_t*> (string));
		return kResultOk;
	}
	tresult PLUGIN_API getString (AttrID id, TChar* string, uint32 sizeInBytes) override
	{
		auto* a = find (id, Type::kString);
		if (!a)
			return kResultFalse;
		// For example, sizeInBytes 512 gives 256 units, so a 300-unit text copies 255 units and
		// puts the zero at index 255. A sizeInBytes below 2 gives 0 units and is refused with
		// nothing written.
		uint32 units = sizeInBytes / sizeof (TChar);
		if (units == 0 || !string)
			return kResultFalse;
		uint32 n = static_cast<uint32> (a->text.size ()) < units - 1
		               ? static_cast<uint32> (a->text.size ())
		               : units - 1;
		if (n > 0)
			std::memcpy (string, a->text.data (), n * sizeof (TChar));
		string[n] = 0;
		return kResultOk;
	}
	tresult PLUGIN_API setBinary (AttrID id, const void* data, uint32 sizeInBytes) override
	{
		auto* a = slot (id);
		// Null data is accepted only with size 0, which stores an empty binary.
		if (!a || (!data && sizeInBytes))
			return kInvalidArgument;
		a->type = Type::kBinary;
		auto* bytes = static_cast<const uint8*> (data);
		a->binary.assign (bytes, bytes + sizeInBytes);
		return kResultOk;
	}
	tresult PLUGIN_API getBinary (AttrID id, const void*& data, uint32& sizeInBytes) override
	{
		if (auto* a = find (id, Type::kBinary))
		{
			// The pointer refers into the stored vector and may be invalidated once this attribute
			// is set again or the list is destroyed.
			data = a->binary.data ();
			sizeInBytes = static_cast<uint32> (a->binary.size ());
			return kResultOk;
		}
		// On failure sizeInBytes is zeroed but data is left as the caller had it.
		sizeInBytes = 0;
		return kResultFalse;
	}

	VASTOR_FUZZ_STACK_FUNKNOWN (IAttributeList)

private:
	// Finds or appends the entry for id and fails only on a null id. Appending can move existing
	// entries, so pointers from earlier calls are not kept.
	Attribute* slot (AttrID id)
	{
		if (!id)
			return nullptr;
		for (auto& a : attributes)
			if (a.id == id)
				return &a;
		attributes.push_back ({});
		attributes.back ().id = id;
		return &attributes.back ();
	}
	// Stops at the first entry with a matching name, which is unique because slot reuses it, and
	// gives null when its type differs.
	Attribute* find (AttrID id, Type type)
	{
		if (!id)
			return nullptr;
		for (auto& a : attributes)
			if (a.id == id)
				return a.type == type ? &a : nullptr;
		return nullptr;
	}
};

// hasId tells a null ID apart from an empty one.
class Message : public IMessage
{
public:
	bool hasId{false};
	std::string id;
	AttributeList attributes;

	// The returned pointer refers into id and changes with the next setMessageID.
	FIDString PLUGIN_API getMessageID () override { return hasId ? id.c_str () : nullptr; }
	void PLUGIN_API setMessageID (FIDString newId) override
	{
		hasId = newId != nullptr;
		id = newId ? newId : "";
	}
	IAttributeList* PLUGIN_API getAttributes () override { return &attributes; }

	VASTOR_FUZZ_STACK_FUNKNOWN (IMessage)
};

// A stream over bytes in memory, as a host's state stream: reads deliver what
// is left, writes grow it up to `limit` bytes in all and then take what still
// fits (possibly nothing), as a full medium would.
class ByteStream : public IBStream
{
public:
	ByteStream () = default;
	// limit caps the total size the stream can reach through writes; reads are unaffected.
	explicit ByteStream (size_t limit)
	: limit (limit)
	{
	}
	// Starts with a copy of the given bytes, the cursor at 0 and no write limit.
	ByteStream (const void* data, size_t size)
	: bytes (static_cast<const uint8*> (data), static_cast<const uint8*> (data) + size)
	{
	}

	std::vector<uint8> bytes;

	// Never fails at the end of the data: it returns kResultOk with fewer bytes, or none at all,
	// so callers must check numBytesRead. A cursor moved past the end by seek reads nothing.
	tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
	{
		if (numBytes < 0 || (!buffer && numBytes > 0))
			return kInvalidArgument;
		size_t left = cursor < bytes.size () ? bytes.size () - cursor : 0;
		size_t n = static_cast<size_t> (numBytes) < left ? static_cast<size_t> (numBytes) : left;
		if (n > 0)
			std::memcpy (buffer, bytes.data () + cursor, n);
		cursor += n;
		if (numBytesRead)
			*numBytesRead = static_cast<int32> (n);
		return kResultOk;
	}
	tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
	{
		if (numBytes < 0 || (!buffer && numBytes > 0))
			return kInvalidArgument;
		// Room is measured from the cursor. For example, with a limit of 36 and the cursor at 30,
		// an 8-byte write stores 6 bytes, reports 6 and returns kResultFalse.
		size_t room = cursor < limit ? limit - cursor : 0;
		size_t n = static_cast<size_t> (numBytes) < room ? static_cast<size_t> (numBytes) : room;
		// After a seek past the end, resizing fills the gap with zero bytes before the new data.
		if (cursor + n > bytes.size ())
			bytes.resize (cursor + n);
		if (n > 0)
			std::memcpy (bytes.data () + cursor, buffer, n);
		cursor += n;
		if (numBytesWritten)
			*numBytesWritten = static_cast<int32> (n);
		return n == static_cast<size_t> (numBytes) ? kResultOk : kResultFalse;
	}
	tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
	{
		// Any mode other than current or end counts from the start. Positions past the end are
		// allowed; a negative target is refused and the cursor stays where it was.
		int64 base = mode == kIBSeekCur
		                 ? static_cast<int64> (cursor)
		                 : (mode == kIBSeekEnd ? static_cast<int64> (bytes.size ()) : 0);
		if (base + pos < 0)
			return kInvalidArgument;
		cursor = static_cast<size_t> (base + pos);
		if (result)
			*result = static_cast<int64> (cursor);
		return kResultOk;
	}
	tresult PLUGIN_API tell (int64* pos) override
	{
		if (pos)
			*pos = static_cast<int64> (cursor);
		return kResultOk;
	}

	VASTOR_FUZZ_STACK_FUNKNOWN (IBStream)

private:
	// The largest size_t, so writes are unbounded unless a limit is given.
	size_t limit{static_cast<size_t> (-1)};
	size_t cursor{0};
};

// Fails the run with a message on standard output (standard error may be closed
// by -close_fd_mask=2, which keeps the sanitizers' reports).
[[noreturn]] inline void fail (const char* what)
{
	// Prints the text of the condition that failed.
	std::fprintf (stdout, "invariant broken: %s\n", what);
	std::fflush (stdout);
	// Stops the process at once with a trap, which the fuzzer reports as a crash and keeps the
	// input for.
	__builtin_trap ();
}

// The do-while wrapper makes the macro one statement, so it works after an unbraced if, as the
// state target uses it.
#define VASTOR_FUZZ_CHECK(condition)                                                               \
	do                                                                                             \
	{                                                                                              \
		if (!(condition))                                                                          \
			::Vastor::Fuzz::fail (#condition);                                                     \
	} while (0)

} // namespace Fuzz
} // namespace Vastor
