// The host's frame of a real window for editor tests: gives the host's run loop to the view
// and takes every size it asks for, leaving the window as it is.
#pragma once

#include "tests/reopen/pollrunloop.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg
{
namespace Vst
{

class PollRunLoopPlugFrame : public U::Implements<U::Directly<IPlugFrame>>
{
public:
	explicit PollRunLoopPlugFrame (Vastor::Test::PollRunLoop& hostRunLoop)
	: runLoop (hostRunLoop)
	{
	}
	tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultTrue; }
	tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
	{
		if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
			return runLoop.queryInterface (queried, obj);
		return Base::queryInterface (queried, obj);
	}

private:
	Vastor::Test::PollRunLoop& runLoop;
};

} // namespace Vst
} // namespace Steinberg
