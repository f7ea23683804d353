// Gives back, at the module's exit, the fontconfig configuration that VSTGUI's font list
// makes at each load of the module.
//
// VSTGUI's Cairo font list loads a configuration of its own (FcInitLoadConfigAndFonts) and
// hands it to its pango font map (pango_fc_font_map_set_config), which keeps a reference.
// Pango 1.50 does not drop that reference when the map is finalized, so every load of the
// module left the configuration on the heap: 150 kB asked for in some 5,000 blocks, 225 kB
// of heap in use with the allocator's headers and rounding. The module is linked with
// --wrap for that call: VSTGUI's call comes here first, and the map it set up is known. At
// the module's exit that map is given no configuration, which drops pango's reference and
// frees the configuration, which nothing else holds; a pango that drops the reference itself
// then finds none to drop.
//
// Fontconfig's default configuration and the caches of pango and cairo belong to the
// process, which may use them too (a host drawing with pango and cairo itself): they stay.

#include "public.sdk/source/main/moduleinit.h"

#include <pango/pangofc-fontmap.h>

extern "C"
{
	void __real_pango_fc_font_map_set_config (PangoFcFontMap* fontMap, FcConfig* config);
	void __wrap_pango_fc_font_map_set_config (PangoFcFontMap* fontMap, FcConfig* config);
}

namespace Steinberg
{
namespace Vst
{
namespace
{

// The map that was given a configuration in this module; cleared by GObject if the map
// goes before the module's exit.
PangoFcFontMap* configuredFontMap = nullptr;

gpointer* weakSlot ()
{
	return reinterpret_cast<gpointer*> (&configuredFontMap);
}

void forgetFontMap ()
{
	if (configuredFontMap)
		g_object_remove_weak_pointer (G_OBJECT (configuredFontMap), weakSlot ());
	configuredFontMap = nullptr;
}

void releaseFontConfiguration ()
{
	PangoFcFontMap* fontMap = configuredFontMap;
	// The map may outlive the module: it must not write into the module's memory then.
	forgetFontMap ();
	if (fontMap)
		__real_pango_fc_font_map_set_config (fontMap, nullptr);
}

ModuleTerminator releaseAtModuleExit (releaseFontConfiguration);

} // namespace
} // namespace Vst
} // namespace Steinberg

void __wrap_pango_fc_font_map_set_config (PangoFcFontMap* fontMap, FcConfig* config)
{
	using namespace Steinberg::Vst;
	__real_pango_fc_font_map_set_config (fontMap, config);
	if (fontMap == configuredFontMap)
		return;
	forgetFontMap ();
	if (fontMap && config)
	{
		configuredFontMap = fontMap;
		g_object_add_weak_pointer (G_OBJECT (fontMap), weakSlot ());
	}
}
