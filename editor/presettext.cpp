// The preset text and preset file formats.

#include "editor/presettext.h"

#include "entry/ids.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace Steinberg
{
namespace Vst
{

const ParamID kPresetParamIds[kPresetValueCount] = {kWidenId,   kFreqId,      kColorId, kFocusId,
                                                    kDynamicId, kCheckMonoId, kModeId};
const char* const kPresetLabels[kPresetValueCount] = {"Freq", "Stress",  "Shape", "ZDrop",
                                                      "Mix",  "MidSide", "Menu"};

namespace
{

// Appends text to out at pos; false when it would leave no room for the zero byte.
bool append (char* out, std::size_t outSize, std::size_t& pos, const char* text, std::size_t length)
{
	if (length >= outSize - pos)
		return false;
	std::memcpy (out + pos, text, length);
	pos += length;
	return true;
}

// Makes the "C" locale current on this thread for its lifetime; the process locale is untouched.
class ScopedCLocale
{
public:
	ScopedCLocale ()
	{
		cLocale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
		if (cLocale)
			previous = uselocale (cLocale);
	}
	~ScopedCLocale ()
	{
		if (!cLocale)
			return;
		uselocale (previous);
		freelocale (cLocale);
	}
	bool active () const { return cLocale != nullptr; }

private:
	locale_t cLocale{nullptr};
	locale_t previous{nullptr};
};

} // namespace

//------------------------------------------------------------------------
std::size_t formatPresetText (const double (&values)[kPresetValueCount], char* out,
                              std::size_t outSize)
{
	if (!out || outSize == 0)
		return 0;
	std::size_t pos = 0;
	bool fits = append (out, outSize, pos, kPresetHeader, std::strlen (kPresetHeader)) &&
	            append (out, outSize, pos, "\n", 1);
	for (int i = 0; fits && i < kPresetValueCount; ++i)
	{
		// "%.10f" of the largest double takes 320 characters.
		char number[400];
		// A value of -0 prints as 0, as every other zero does.
		const double value = values[i] == 0. ? 0. : values[i];
		auto result =
		    std::to_chars (number, number + sizeof (number), value, std::chars_format::fixed, 10);
		fits = result.ec == std::errc () &&
		       append (out, outSize, pos, kPresetLabels[i], std::strlen (kPresetLabels[i])) &&
		       append (out, outSize, pos, " ", 1) &&
		       append (out, outSize, pos, number, static_cast<std::size_t> (result.ptr - number)) &&
		       append (out, outSize, pos, "\n", 1);
	}
	if (!fits)
	{
		out[0] = 0;
		return 0;
	}
	out[pos] = 0;
	return pos;
}

//------------------------------------------------------------------------
bool scanPresetText (const char* text, char (&headerWord)[kPresetHeaderWordSize], float& version,
                     float* values, std::size_t valueCount)
{
	if (!values || valueCount < static_cast<std::size_t> (kPresetValueCount))
		return false;
	for (std::size_t i = 0; i < valueCount; ++i)
		values[i] = 0.f;
	if (!text)
		return false;

	// The width 42 keeps the first word within headerWord.
	static_assert (kPresetHeaderWordSize == 43,
	               "the scan width below is headerWord's size less one");
	ScopedCLocale cLocale;
	if (!cLocale.active ())
		return false;
	int items = std::sscanf (text, "%42s %f%*s %f %*s %f %*s %f %*s %f %*s %f %*s %f %*s %f",
	                         headerWord, &version, &values[0], &values[1], &values[2], &values[3],
	                         &values[4], &values[5], &values[6]);
	if (items != 9 || !std::isfinite (version) || version < kPresetMinVersion)
		return false;
	// The scan reads "nan" and "inf" as numbers; a text that holds one is no preset. A value
	// of -0 is held as 0, so that it goes on and is copied like every other zero.
	for (int i = 0; i < kPresetValueCount; ++i)
	{
		if (!std::isfinite (values[i]))
			return false;
		if (values[i] == 0.f)
			values[i] = 0.f;
	}
	return true;
}

//------------------------------------------------------------------------
bool presetTextHasProductWord (const char* text)
{
	if (!text)
		return false;
	char start[kPresetProductWordWindow + 1];
	std::size_t length = 0;
	while (length < kPresetProductWordWindow && text[length] != 0)
	{
		start[length] = text[length];
		++length;
	}
	start[length] = 0;
	return std::strstr (start, kPresetProductWord) != nullptr;
}

//------------------------------------------------------------------------
bool makePresetFileName (const char* path, bool forSave, char* name, std::size_t nameSize)
{
	if (!path || !name)
		return false;
	static const char extension[] = ".vxr";
	std::size_t length = std::strlen (path);
	std::size_t extra = (forSave && std::strstr (path, extension) == nullptr) ? 4 : 0;
	if (length + extra >= nameSize)
		return false;
	std::memcpy (name, path, length);
	std::memcpy (name + length, extension, extra);
	name[length + extra] = 0;
	return true;
}

//------------------------------------------------------------------------
std::string presetFileBytes (const char* text)
{
	std::string bytes;
	if (!text)
		return bytes;
	for (const char* c = text; *c; ++c)
	{
		if (*c == '\n')
			bytes += '\r';
		bytes += *c;
	}
	return bytes;
}

//------------------------------------------------------------------------
bool copyBounded (char* dst, std::size_t dstSize, const char* src)
{
	if (!dst || !src)
		return false;
	std::size_t length = strnlen (src, dstSize);
	if (length >= dstSize)
		return false;
	std::memcpy (dst, src, length + 1);
	return true;
}

} // namespace Vst
} // namespace Steinberg
