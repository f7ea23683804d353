// The group bypass table (see the header).

#include "controller/groupbypass.h"

namespace Steinberg
{
namespace Vst
{

float groupBypass[4]{};

} // namespace Vst
} // namespace Steinberg
