// The controller's editor side: the editor view and the custom views that the
// description asks for by name.

#include "controller/againcontroller.h"
#include "editor/demogainstaticvectorimage.h"
#include "editor/demogainvectorknob.h"
#include "editor/demogainvectorknoba.h"
#include "editor/demogainvectormeter.h"
#include "editor/editortags.h"
#include "editor/myvst3editor2.h"
#include "editor/viewtext.h"
#include "entry/ids.h"

#include "base/source/fstring.h"

#include <cstring>

namespace Steinberg
{
namespace Vst
{

using VSTGUI::CRect;

namespace
{

// Zoom recorded at creation from the Size parameter; open resets it to 1.0.
double zoomAtCreation (double size)
{
	// Size's list values 0, 0.5 and 1 give indexes 0, 1 and 2; for example, 0.5 * 2 + 0.49 = 1.49
	// gives 1 and zoom 0.75. NaN or out-of-range input gives 1.0.
	const double index = size * 2.0 + static_cast<double> (0.49f);
	if (!(index >= 0.0 && index < 3.0))
		return 1.0;
	switch (static_cast<int32> (index))
	{
		case 1:
			return 0.75;
		case 2:
			return 0.5;
		default:
			return 1.0;
	}
}

// One static label drawn as a shape; shapeKind and edgeFraction are copied unchanged into the
// view.
struct ShapeRow
{
	const char* name;
	int32 tag;
	CRect rect;
	int32 shapeKind;
	float edgeFraction;
};

const ShapeRow kShapes[] = {
    {"staticlabel1", kStaticLabel1Tag, CRect (0, 0, 248, 38), 0, 0.3f},
    {"staticlabel2", kStaticLabel2Tag, CRect (560, 580, 800, 620), 4, 0.35f},
    {"staticlabel3", kStaticLabel3Tag, CRect (0, 580, 290, 620), 3, 0.4f},
    {"staticlabel4", kStaticLabel4Tag, CRect (550, 0, 800, 38), 1, 0.3f},
};

struct SmallKnobRow
{
	const char* name;
	int32 tag;
	CRect rect;
};

// These small knobs share parameter ids with the large knobs, so vectorknob1 and customknob1 both
// move kWidenId.
const SmallKnobRow kSmallKnobs[] = {
    {"vectorknob1", kWidenId, CRect (717, 7, 741, 31)},
    {"vectorknob2", kFreqId, CRect (682, 7, 706, 31)},
    {"vectorknob3", kColorId, CRect (442, 587, 466, 611)},
    {"vectorknob4", kFocusId, CRect (492, 587, 516, 611)},
};

// createCustomView copies kMaxScaleLabels entries from the scale a row names, so each scale must
// hold at least that many.
const char* const kPercentScale[11] = {"0",  "10", "20", "30", "40", "50",
                                       "60", "70", "80", "90", "100"};
const char* const kFreqScale[11] = {"100", "250", "500", "1k",  "1k8", "2k5",
                                    "3k",  "3k5", "4k",  "4k5", "5k"};
// These are copied in order into the meter's eleven scale labels.
const char* const kMeterScale[11] = {"-50", "45", "40", "35", "30", "25",
                                     "20",  "15", "10", "5",  "0"};

// compactFace is copied into the view. refusesFocus keeps mouse input but turns keyboard focus
// off.
struct LargeKnobRow
{
	const char* name;
	int32 tag;
	CRect rect;
	const char* title;
	const char* unit;
	const char* const* scale;
	bool compactFace;
	bool refusesFocus;
};

// customknob4 shares customknob3's rectangle.
const LargeKnobRow kLargeKnobs[] = {
    {"customknob1", kWidenId, CRect (25, 390, 185, 550), "WIDEN", "%", kPercentScale, false, true},
    {"customknob2", kFreqId, CRect (220, 390, 380, 550), "FREQ", "Hz", kFreqScale, true, false},
    {"customknob3", kColorId, CRect (415, 390, 575, 550), "COLOR", "-", kPercentScale, true, false},
    {"customknob4", kFocusId, CRect (415, 390, 575, 550), "FOCUS", "%", kPercentScale, true, false},
};

constexpr const char* kMeterName = "custommeter1";
const CRect kMeterRect (30, 80, 380, 255);

// A null name never matches, and the match is case sensitive: "CustomKnob1" gets no view.
bool sameName (const char* requested, const char* known)
{
	return requested && ConstString (requested).compare (known, ConstString::kCaseSensitive) == 0;
}

} // namespace

//------------------------------------------------------------------------
IPlugView* PLUGIN_API AGainController::createView (FIDString name)
{
	// Only the editor view type is made; a null or any other name gets nullptr.
	if (!name || std::strcmp (name, ViewType::kEditor) != 0)
		return nullptr;
	auto* editor = new myVST3Editor2 (this, "view", "again.uidesc");
	// The editor has no frame yet, so this only records the factor.
	editor->setZoomFactor (zoomAtCreation (getParamNormalized (kSizeId)));
	return editor;
}

//------------------------------------------------------------------------
VSTGUI::CView* AGainController::createCustomView (UTF8StringPtr name,
                                                  const VSTGUI::UIAttributes& /*attributes*/,
                                                  const IUIDescription* /*description*/,
                                                  VST3Editor* editor)
{
	// The editor listens to every view made here, so their changes go through its handling.
	VSTGUI::IControlListener* listener = editor;

	// The names in all four tables are distinct, so the order of the searches picks nothing.
	for (const auto& row : kShapes)
	{
		if (!sameName (name, row.name))
			continue;
		auto* view = new DemoGain_StaticVectorImage (row.rect, listener, row.tag);
		view->shapeKind = row.shapeKind;
		view->edgeFraction = row.edgeFraction;
		// Shapes are decoration and take no mouse input.
		view->setMouseEnabled (false);
		return view;
	}
	for (const auto& row : kSmallKnobs)
	{
		if (!sameName (name, row.name))
			continue;
		auto* view = new DemoGain_VectorKnob (row.rect, listener, row.tag, nullptr, nullptr,
		                                      VSTGUI::CPoint (0, 0), 0);
		// A small knob starts at its parameter's current value, with its tag used as the parameter
		// id. Large knobs get no value here.
		view->setValue (static_cast<float> (getParamNormalized (static_cast<ParamID> (row.tag))));
		return view;
	}
	for (const auto& row : kLargeKnobs)
	{
		if (!sameName (name, row.name))
			continue;
		auto* view = new DemoGain_VectorKnobA (row.rect, listener, row.tag, nullptr, nullptr,
		                                       VSTGUI::CPoint (0, 0), 0);
		view->compactFace = row.compactFace;
		copyViewText (view->titleText, row.title);
		copyViewText (view->unitText, row.unit);
		for (int32 i = 0; i < DemoGain_VectorKnobA::kMaxScaleLabels; ++i)
			copyViewText (view->scaleLabels[i], row.scale[i]);
		// Only customknob1 is set this way.
		if (row.refusesFocus)
		{
			view->setMouseEnabled (true);
			view->setWantsFocus (false);
		}
		return view;
	}
	if (sameName (name, kMeterName))
	{
		// The meter is tagged with the input level id and given both level arrays, with levelCount
		// set to 128.
		auto* view = new DemoGain_VectorMeter (kMeterRect, listener, kInLevelLId, nullptr, nullptr,
		                                       VSTGUI::CPoint (0, 0), 0);
		view->inputLevels = inputPolar;
		view->outputLevels = trafoPolar;
		view->levelCount = 128;
		copyViewText (view->titleText, "INPUT LEVEL");
		copyViewText (view->unitText, "dBfs");
		view->scaleLabelCount = 11;
		// These equal -3π/4 and -π/4, a span of π/2.
		view->arcStart = -2.356194490192345;
		view->arcEnd = -0.7853981633974483;
		for (int32 i = 0; i < 11; ++i)
			copyViewText (view->scaleLabels[i], kMeterScale[i]);
		// The meter starts at 0 instead of a parameter value.
		view->setValue (0.f);
		return view;
	}
	// Any other name gets no custom view from here.
	return nullptr;
}

} // namespace Vst
} // namespace Steinberg
