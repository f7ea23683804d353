// Reading parameter values from typed text.

#include "controller/valuetext.h"

#include <charconv>

namespace Steinberg
{
namespace Vst
{

namespace
{

// The most units any reader takes, so that a String128 field with no terminator is never read past
// its end.
constexpr int32 kMaxUnits = 128;

bool isSpace (TChar unit)
{
	return unit == ' ' || unit == '\t' || unit == '\n' || unit == '\r' || unit == '\v' ||
	       unit == '\f';
}

bool isDigit (TChar unit)
{
	return unit >= '0' && unit <= '9';
}

TChar lowerAscii (TChar unit)
{
	return (unit >= 'A' && unit <= 'Z') ? static_cast<TChar> (unit - 'A' + 'a') : unit;
}

// The text's units up to its terminator or the 128th unit.
struct Cursor
{
	const TChar* text;
	int32 pos{0};

	// Past 128 units this reports a terminator, so every loop over the cursor stops at the field's
	// end.
	TChar peek () const { return pos < kMaxUnits ? text[pos] : TChar (0); }
	void skipSpace ()
	{
		while (peek () != 0 && isSpace (peek ()))
			++pos;
	}
	// Takes the units of word (ASCII case aside) when they come next.
	template <typename Char>
	bool take (const Char* word)
	{
		int32 n = 0;
		for (; word[n] != 0; ++n)
		{
			// This fails when the word would run past the 128-unit bound; pos moves only after the
			// whole word has matched, so a failed take leaves the cursor where it was.
			if (pos + n >= kMaxUnits || lowerAscii (text[pos + n]) != lowerAscii (TChar (word[n])))
				return false;
		}
		pos += n;
		return true;
	}
	bool atEnd () const { return peek () == 0; }
};

} // namespace

//------------------------------------------------------------------------
void copyBoundedText (const TChar* text, BoundedText& out)
{
	int32 length = 0;
	if (text)
	{
		while (length < kMaxUnits && text[length] != 0)
		{
			out[length] = text[length];
			++length;
		}
	}
	// out holds 129 units, so the terminator still fits after 128 copied units.
	out[length] = 0;
}

//------------------------------------------------------------------------
bool scanShownNumber (const TChar* text, const TChar* unit, double& value)
{
	if (!text)
		return false;
	Cursor cursor{text};
	cursor.skipSpace ();

	// The number as ASCII: sign, digits and one point, at most 128 of them.
	char number[kMaxUnits + 1];
	// Each unit copied here also advances the cursor, which stops at 128, so the 129-char buffer
	// never overflows.
	int32 length = 0;
	// Only a minus is kept; a plus is skipped because from_chars takes no leading plus.
	if (cursor.peek () == '-')
		number[length++] = '-';
	if (cursor.peek () == '-' || cursor.peek () == '+')
		++cursor.pos;
	int32 digits = 0;
	bool point = false;
	// A second point ends the number, and the end check then refuses the rest: "1.2.3" fails.
	for (TChar c = cursor.peek (); isDigit (c) || (c == '.' && !point); c = cursor.peek ())
	{
		point = point || c == '.';
		digits += isDigit (c) ? 1 : 0;
		number[length++] = static_cast<char> (c);
		++cursor.pos;
	}
	// A lone ".", "-" or "+" carries no digits and is refused.
	if (digits == 0)
		return false;

	cursor.skipSpace ();
	// The unit is optional, so "50" and "50 %" both read as 50.
	if (unit && unit[0] != 0 && cursor.take (unit))
		cursor.skipSpace ();
	if (!cursor.atEnd ())
		return false;

	double result = 0.;
	const auto scanned =
	    std::from_chars (number, number + length, result, std::chars_format::fixed);
	// Fixed format takes no exponent; a number too large for a double fails here.
	if (scanned.ec != std::errc () || scanned.ptr != number + length)
		return false;
	// "-0" compares equal to zero and is stored as +0.
	value = result == 0. ? 0. : result;
	return true;
}

//------------------------------------------------------------------------
bool textIsWord (const TChar* text, const char* word)
{
	if (!text || !word)
		return false;
	Cursor cursor{text};
	cursor.skipSpace ();
	if (!cursor.take (word))
		return false;
	cursor.skipSpace ();
	// "  on " matches "On", but "On x" fails here.
	return cursor.atEnd ();
}

} // namespace Vst
} // namespace Steinberg
