// AGainUIMessageController: the sub-controller "MessageController". Binds a
// text field to the controller's message text and sends it on a button press.
#pragma once

#include "controller/messagetext.h"
#include "editor/editortags.h"

#include "base/source/fobject.h"
#include "base/source/fstring.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/cstring.h"
#include "vstgui/lib/iviewlistener.h"
#include "vstgui/uidescription/icontroller.h"

#include <string>

namespace Steinberg
{
namespace Vst
{

// ControllerType must provide removeMessageController, sendTextMessage, allocateMessage,
// sendMessage, getMessageText and storeMessageText.
template <typename ControllerType>
class AGainUIMessageController : public VSTGUI::IController, public VSTGUI::ViewListenerAdapter
{
public:
	using CControl = VSTGUI::CControl;
	using CTextEdit = VSTGUI::CTextEdit;
	using CView = VSTGUI::CView;

	explicit AGainUIMessageController (ControllerType* owner)
	: ownerController (owner)
	{
	}

	// This drops the listener from the field so the field never calls back into freed memory, then
	// tells the owner to forget this object.
	~AGainUIMessageController () override
	{
		if (boundTextEdit)
		{
			boundTextEdit->unregisterViewListener (this);
			boundTextEdit = nullptr;
		}
		ownerController->removeMessageController (this);
	}

	// IControlListener
	void valueChanged (CControl* /*control*/) override {}
	void controlBeginEdit (CControl* /*control*/) override {}

	void controlEndEdit (CControl* control) override
	{
		// This acts only when editing of the send button ends with its value above 0.5, that is, a
		// press.
		if (!control || control->getTag () != kSendTextTag ||
		    !(control->getValueNormalized () > 0.5f))
			return;

		// The field's text as it shows now; an empty text when no field is bound.
		VSTGUI::UTF8String text;
		if (boundTextEdit)
			text = boundTextEdit->getText ();
		ownerController->sendTextMessage (text.data ());

		// Resetting and redrawing the button lets the next press send again.
		control->setValue (0.f);
		control->invalid ();

		// The text is followed by a 100-byte binary message holding bytes 0 to 99 under "MyData";
		// owned releases the message when this scope ends.
		if (auto message = Steinberg::owned (ownerController->allocateMessage ()))
		{
			message->setMessageID ("BinaryMessage");
			uint8 data[100];
			for (uint32 i = 0; i < sizeof (data); ++i)
				data[i] = static_cast<uint8> (i);
			message->getAttributes ()->setBinary ("MyData", data, sizeof (data));
			ownerController->sendMessage (message);
		}
	}

	// IController
	CView* verifyView (CView* view, const VSTGUI::UIAttributes& /*attributes*/,
	                   const VSTGUI::IUIDescription* /*description*/) override
	{
		// The last text field verified becomes the bound one.
		if (auto* textEdit = dynamic_cast<CTextEdit*> (view))
		{
			boundTextEdit = textEdit;
			textEdit->registerViewListener (this);

			const TChar* messageText = *ownerController->getMessageText ();
			std::string text;
			// The text is tried as UTF-8 first, then in the default code page; if both fail, the
			// field shows empty text.
			if (!messageTextTo8 (messageText, kCP_Utf8, text) &&
			    !messageTextTo8 (messageText, kCP_Default, text))
				text.clear ();
			textEdit->setText (VSTGUI::UTF8String (text));
		}
		return view;
	}

	// IViewListener
	void viewLostFocus (CView* view) override
	{
		if (!boundTextEdit || dynamic_cast<CTextEdit*> (view) != boundTextEdit)
			return;
		// The text is stored only when the field loses focus, converted from the field's UTF-8 to
		// UTF-16.
		String text (boundTextEdit->getText ().data (), kCP_Utf8);
		ownerController->storeMessageText (text.text16 ());
	}

	void viewWillDelete (CView* view) override
	{
		if (!boundTextEdit || dynamic_cast<CTextEdit*> (view) != boundTextEdit)
			return;
		boundTextEdit->unregisterViewListener (this);
		// Clearing the pointer keeps controlEndEdit and the destructor away from the deleted
		// field.
		boundTextEdit = nullptr;
	}

	// This is not owned; the controller must outlive this object, which calls it from its
	// destructor.
	ControllerType* ownerController;
	CTextEdit* boundTextEdit{nullptr};
};

} // namespace Vst
} // namespace Steinberg
