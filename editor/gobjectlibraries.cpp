// Keeps the GObject-based libraries that VSTGUI's text drawing brings into the process
// mapped after the module is unloaded.
//
// They register their types with GObject, which is never unloaded. Unloaded with the module
// and loaded again with the next load, they would register those types once more; GObject
// refuses, and the next use of such a type waits for a registration that never ends.

#include "public.sdk/source/main/moduleinit.h"

#include <dlfcn.h>

namespace Steinberg
{
namespace Vst
{
namespace
{

void keepGObjectLibrariesLoaded ()
{
	for (const char* name : {"libpango-1.0.so.0", "libpangoft2-1.0.so.0", "libpangocairo-1.0.so.0"})
	{
		// Only libraries the module already brought in; they stay until the process ends.
		if (void* library = dlopen (name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
			dlclose (library);
	}
}

ModuleInitializer keepAtModuleLoad (keepGObjectLibrariesLoaded);

} // namespace
} // namespace Vst
} // namespace Steinberg
