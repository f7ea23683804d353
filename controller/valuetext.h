// Reading a parameter value from the text a host or a user typed: a number written
// as the parameters show theirs, with nothing else but white space and the unit.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

namespace Steinberg
{
namespace Vst
{

// A text of at most 128 units and its terminator.
using BoundedText = TChar[129];

// Copies text up to its terminator, but never more than 128 units (a String128 need not
// hold a terminator), into out and ends it with a zero unit.
void copyBoundedText (const TChar* text, BoundedText& out);

// True, with the number in value, when text (read up to 128 units) is white space, an
// optional sign, decimal digits with at most one decimal point, white space, optionally
// unit (compared without regard to ASCII case; null or empty: no unit), and white space.
// Nothing else is taken: no exponent, hexadecimal, comma, "nan" or "inf". Negative zero
// reads as zero.
bool scanShownNumber (const TChar* text, const TChar* unit, double& value);

// True when text (read up to 128 units) equals word but for ASCII case and surrounding
// white space.
bool textIsWord (const TChar* text, const char* word);

} // namespace Vst
} // namespace Steinberg
