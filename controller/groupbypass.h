// The group bypass table: one BypGroup value per Group index, shared by every instance in
// the process and saved nowhere. Setting the BypGroup parameter sets the current group's entry.
#pragma once

#include "pluginterfaces/base/ftypes.h"

namespace Steinberg
{
namespace Vst
{

extern float groupBypass[4];

// The Group index (0 to 3) of the Group parameter's normalized value; -1 when it is no number
// or out of range. The list values 0, 1/3, 2/3 and 1 give 0 to 3 (0.49 is the single-precision
// constant).
inline int32 groupIndex (double groupNormalized)
{
	const double index = groupNormalized * 3.0 + static_cast<double> (0.49f);
	if (!(index >= 0.0 && index < 4.0))
		return -1;
	return static_cast<int32> (index);
}

} // namespace Vst
} // namespace Steinberg
