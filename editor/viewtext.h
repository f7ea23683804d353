// Copies a text into one of the custom views' fixed-size text fields, cut to fit.
#pragma once

#include <cstddef>
#include <cstdio>

namespace Steinberg
{
namespace Vst
{

template <std::size_t N>
void copyViewText (char (&field)[N], const char* text)
{
	std::snprintf (field, N, "%s", text ? text : "");
}

} // namespace Vst
} // namespace Steinberg
