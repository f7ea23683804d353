// The message sub-controller with real VSTGUI text edits and buttons (no frame).

#include "controllertesthelpers.h"

#include "editor/againuimessagecontroller.h"
#include "editor/editortags.h"
#include "entry/ids.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/uidescription/uiattributes.h"

#include <gtest/gtest.h>

namespace Vastor
{
namespace Test
{
namespace
{

using VSTGUI::CKickButton;
using VSTGUI::CRect;
using VSTGUI::CTextEdit;
using VSTGUI::CView;
using VSTGUI::CViewContainer;
using VSTGUI::UIAttributes;
using UIMessageController = AGainController::UIMessageController;

// VSTGUI's platform layer and fonts, once for the whole program.
class VstguiEnvironment : public ::testing::Environment
{
public:
	// Runs once before the first test and once after the last, because every test below builds
	// VSTGUI views.
	void SetUp () override { VSTGUI::init (nullptr); }
	void TearDown () override { VSTGUI::exit (); }
};
// Registered during static initialisation, so the environment is in place before the test runner
// starts; Google Test takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const vstguiEnvironment =
    ::testing::AddGlobalTestEnvironment (new VstguiEnvironment);

// The edit's text as the UTF-8 bytes VSTGUI keeps it in.
std::string textOf (CTextEdit* edit)
{
	return edit->getText ().getString ();
}

// The binary payload that the send button is expected to deliver: the bytes 0 through 99 in order.
std::vector<uint8_t> bytesZeroTo99 ()
{
	std::vector<uint8_t> bytes;
	for (int n = 0; n < 100; ++n)
		bytes.push_back (static_cast<uint8_t> (n));
	return bytes;
}

class MessageController : public ::testing::Test
{
protected:
	// Each sub-controller's destructor unregisters from its bound field, so the fields must still
	// exist when the sub-controllers are deleted. The fixture member is destroyed after this and
	// terminates the controller.
	void TearDown () override
	{
		// Sub-controllers first (they leave the controller's list), then the views.
		for (auto* subController : subControllers)
			delete subController;
		for (auto* view : views)
			view->forget ();
	}

	// Creates a sub-controller by its registered name and records it so that TearDown deletes it;
	// the static cast relies on that name yielding this type.
	UIMessageController* create ()
	{
		auto* subController = static_cast<UIMessageController*> (
		    controller ().createSubController ("MessageController", nullptr, nullptr));
		subControllers.push_back (subController);
		return subController;
	}

	// Removes the pointer from the record before deleting it, so TearDown does not delete it a
	// second time; the pointer must have come from create.
	void destroy (UIMessageController* subController)
	{
		subControllers.erase (
		    std::find (subControllers.begin (), subControllers.end (), subController));
		delete subController;
	}

	// The edit's listener is the sub-controller and its tag is 1; the view is recorded so that
	// TearDown releases it.
	CTextEdit* newTextEdit (UIMessageController* listener)
	{
		auto* edit = new CTextEdit (CRect (0, 0, 200, 20), listener, 1);
		views.push_back (edit);
		return edit;
	}

	CKickButton* newButton (UIMessageController* listener, int32_t tag)
	{
		auto* button = new CKickButton (CRect (0, 0, 20, 20), listener, tag, nullptr);
		views.push_back (button);
		return button;
	}

	// Builds a text edit the way the description does and lets the sub-controller bind it.
	CTextEdit* bindTextEdit (UIMessageController* subController)
	{
		auto* edit = newTextEdit (subController);
		// verifyView must hand back the very view it was given, so that the description keeps
		// using it.
		EXPECT_EQ (subController->verifyView (edit, attributes, nullptr), edit);
		return edit;
	}

	// A press and release of the button, ending its edit at the given value.
	static void press (CKickButton* button, float value)
	{
		// The kick button reports its value at endEdit; when a send happens, the tests expect the
		// value to be back at 0 afterwards.
		button->beginEdit ();
		button->setValue (value);
		button->endEdit ();
	}

	// The controller under test, owned and initialised by the fixture member.
	AGainController& controller () { return *fixture.controller; }

	ControllerFixture fixture;
	UIAttributes attributes;
	std::vector<UIMessageController*> subControllers;
	std::vector<CView*> views;
};

// The name is compared exactly: different case, a trailing space, a prefix, the empty string and
// null all yield no sub-controller and leave the controller's list empty. Each successful create
// appends to that list in creation order.
TEST_F (MessageController, CreatedOnlyForTheExactName)
{
	for (const char* name : {"messagecontroller", "MessageController ", "Message", "",
	                         static_cast<const char*> (nullptr)})
	{
		SCOPED_TRACE (name ? name : "(null)");
		EXPECT_EQ (controller ().createSubController (name, nullptr, nullptr), nullptr);
	}
	EXPECT_TRUE (controller ().uiMessageControllers.empty ());

	auto* first = create ();
	auto* second = create ();
	ASSERT_NE (first, nullptr);
	EXPECT_EQ (first->ownerController, &controller ());
	EXPECT_EQ (first->boundTextEdit, nullptr);
	EXPECT_EQ (controller ().uiMessageControllers,
	           (std::vector<UIMessageController*>{first, second}));
}

// Removing the middle entry keeps the other two in their order, so removal goes by identity and
// not by position.
TEST_F (MessageController, DestroyedSubControllersLeaveTheList)
{
	auto* first = create ();
	auto* second = create ();
	auto* third = create ();
	destroy (second);
	EXPECT_EQ (controller ().uiMessageControllers,
	           (std::vector<UIMessageController*>{first, third}));
	destroy (first);
	destroy (third);
	EXPECT_TRUE (controller ().uiMessageControllers.empty ());
}

// A freshly initialised controller holds "Hello Fifth!", and binding copies it into the edit at
// once.
TEST_F (MessageController, BindingShowsTheMessageText)
{
	auto* subController = create ();
	auto* edit = bindTextEdit (subController);
	EXPECT_EQ (subController->boundTextEdit, edit);
	EXPECT_EQ (textOf (edit), "Hello Fifth!");

	// Other views are passed through and bind nothing.
	auto* button = newButton (subController, kSendTextTag);
	EXPECT_EQ (subController->verifyView (button, attributes, nullptr), button);
	EXPECT_EQ (subController->boundTextEdit, edit);
}

// Characters outside ASCII become multi-byte UTF-8: two bytes each for the first two and three for
// the last.
TEST_F (MessageController, BindingConvertsTheTextToUtf8)
{
	fixture.setMessageText (u"Gr\u00fc\u00dfe \u4e2d");
	auto* edit = bindTextEdit (create ());
	EXPECT_EQ (textOf (edit), "Gr\xc3\xbc\xc3\x9f"
	                          "e \xe4\xb8\xad");
}

TEST_F (MessageController, TextThatIsNotUtf16FallsBackToTheDefaultCodePage)
{
	// A lone surrogate has no UTF-8 form; the SDK's default code page on Linux
	// turns every unit outside ASCII into '_'.
	fixture.setMessageText (std::u16string ({u'A', char16_t (0xD800), u'B'}));
	auto* edit = bindTextEdit (create ());
	EXPECT_EQ (textOf (edit), "A_B");
}

// The field holds 128 units and here has no terminator; a result of exactly 128 'x' shows that the
// copy stops at the field's end instead of reading on into inputPolar.
TEST_F (MessageController, BindingReadsNoFurtherThanTheField)
{
	std::fill (std::begin (controller ().messageText), std::end (controller ().messageText), u'x');
	// The bytes right behind the field are not zero.
	const uint32_t letters = 0x00790079; // "yy"
	std::memcpy (&controller ().inputPolar[0], &letters, sizeof (letters));

	auto* edit = bindTextEdit (create ());
	EXPECT_EQ (textOf (edit), std::string (128, 'x'));
}

// Focus loss writes the edit's text back into the 128-unit field: of 200 units only 127 fit, and
// index 127 keeps the terminator. A later, shorter text replaces the whole content and is
// converted from UTF-8 back to UTF-16.
TEST_F (MessageController, FocusLossStoresAtMost127Units)
{
	auto* edit = bindTextEdit (create ());
	edit->setText (std::string (200, 'q'));
	edit->CView::looseFocus ();
	EXPECT_EQ (fixture.messageText (), std::u16string (127, u'q'));
	EXPECT_EQ (controller ().messageText[127], 0);

	edit->setText ("Short \xc3\xa9");
	edit->CView::looseFocus ();
	EXPECT_EQ (fixture.messageText (), u"Short \u00e9");
}

// Only the most recently bound edit writes back on focus loss; the first edit's text is ignored
// and the stored text stays unchanged.
TEST_F (MessageController, ALaterTextEditTakesOverTheBinding)
{
	auto* subController = create ();
	auto* first = bindTextEdit (subController);
	auto* second = bindTextEdit (subController);
	EXPECT_EQ (subController->boundTextEdit, second);

	first->setText ("from the first");
	first->CView::looseFocus ();
	EXPECT_EQ (fixture.messageText (), u"Hello Fifth!");

	second->setText ("from the second");
	second->CView::looseFocus ();
	EXPECT_EQ (fixture.messageText (), u"from the second");

	// The earlier field stays registered; it must not keep a dangling listener.
	first->unregisterViewListener (subController);
}

// The edit is not recorded in views because it is released here; its destruction must clear the
// sub-controller's binding, which leaves the destructor nothing to unregister.
TEST_F (MessageController, DeletingTheFieldUnbindsIt)
{
	auto* subController = create ();
	auto* edit = new CTextEdit (CRect (0, 0, 100, 20), subController, 1);
	subController->verifyView (edit, attributes, nullptr);
	edit->forget ();
	EXPECT_EQ (subController->boundTextEdit, nullptr);

	// The sub-controller then only leaves the list.
	destroy (subController);
	EXPECT_TRUE (controller ().uiMessageControllers.empty ());
}

// After destroy the edit lives on until TearDown, and focus loss on it must leave the stored text
// at its initial value.
TEST_F (MessageController, DestructorUnregistersFromItsField)
{
	auto* subController = create ();
	auto* edit = bindTextEdit (subController);
	destroy (subController);
	EXPECT_TRUE (controller ().uiMessageControllers.empty ());
	// Focus loss after the sub-controller is gone reaches no listener.
	edit->setText ("after");
	edit->CView::looseFocus ();
	EXPECT_EQ (fixture.messageText (), u"Hello Fifth!");
}

// Neither the sub-controller nor the edit is recorded in the fixture's lists, since the container
// owns both; recording them would make TearDown free them a second time.
TEST_F (MessageController, GoesWithItsViewContainer)
{
	// The description attaches the sub-controller to its container, which
	// deletes its children first and then the sub-controller.
	auto* subController = static_cast<UIMessageController*> (
	    controller ().createSubController ("MessageController", nullptr, nullptr));
	auto* container = new CViewContainer (CRect (0, 0, 300, 100));
	container->setAttribute (VSTGUI::kCViewControllerAttribute,
	                         static_cast<VSTGUI::IController*> (subController));
	auto* edit = new CTextEdit (CRect (0, 0, 200, 20), subController, 1);
	container->addView (subController->verifyView (edit, attributes, nullptr));
	ASSERT_EQ (controller ().uiMessageControllers.size (), 1u);

	container->forget ();
	EXPECT_TRUE (controller ().uiMessageControllers.empty ());
}

// One press sends two messages in order: first the edit's current text, then the fixed binary
// payload. Sending does not update the stored text, and the button is reset to 0 afterwards.
TEST_F (MessageController, SendButtonSendsTextThenBinaryMessage)
{
	auto* peer = fixture.connectPeer ();
	auto* subController = create ();
	auto* edit = bindTextEdit (subController);
	// The field's text as shown, stored or not.
	edit->setText ("Typed \xc3\xa9");
	auto* button = newButton (subController, kSendTextTag);

	press (button, 1.f);

	ASSERT_EQ (peer->messages.size (), 2u);
	EXPECT_EQ (peer->messages[0].id, "TextMessage");
	ASSERT_TRUE (peer->messages[0].hasText);
	EXPECT_EQ (peer->messages[0].text, u"Typed \u00e9");
	EXPECT_EQ (peer->messages[1].id, "BinaryMessage");
	ASSERT_TRUE (peer->messages[1].hasBinary);
	EXPECT_EQ (peer->messages[1].binary, bytesZeroTo99 ());
	EXPECT_EQ (button->getValue (), 0.f);
	EXPECT_EQ (fixture.messageText (), u"Hello Fifth!");
}

// A value of exactly 0.5 does not send, nor does 0, nor a press on any other tag, and in each of
// those cases the button keeps the value it was given. Only 0.51 with the send tag produces the
// pair of messages.
TEST_F (MessageController, OnlyTheSendTagAboveHalfSends)
{
	auto* peer = fixture.connectPeer ();
	auto* subController = create ();
	bindTextEdit (subController);
	struct Case
	{
		int32_t tag;
		float value;
	};
	const Case cases[] = {{kSendTextTag, 0.5f},
	                      {kSendTextTag, 0.f},
	                      {999, 1.f},
	                      {static_cast<int32_t> (kWidenId), 1.f}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (::testing::Message () << "tag " << c.tag << " value " << c.value);
		auto* button = newButton (subController, c.tag);
		press (button, c.value);
		EXPECT_EQ (button->getValue (), c.value);
	}
	EXPECT_TRUE (peer->messages.empty ());

	press (newButton (subController, kSendTextTag), 0.51f);
	EXPECT_EQ (peer->messages.size (), 2u);
}

// With no bound edit the text message still goes out, carrying an empty string, and the binary
// message follows it.
TEST_F (MessageController, SendWithoutABoundFieldSendsAnEmptyText)
{
	auto* peer = fixture.connectPeer ();
	auto* subController = create ();
	auto* button = newButton (subController, kSendTextTag);
	press (button, 1.f);

	ASSERT_EQ (peer->messages.size (), 2u);
	EXPECT_EQ (peer->messages[0].id, "TextMessage");
	EXPECT_EQ (peer->messages[0].text, u"");
	EXPECT_EQ (peer->messages[1].id, "BinaryMessage");
	EXPECT_EQ (button->getValue (), 0.f);
}

// A controller initialised with a null context cannot create messages, so the press sends nothing,
// yet the button still returns to 0.
TEST_F (MessageController, SendWithoutAHostMessageStillReleasesTheButton)
{
	// A controller whose host context makes no messages.
	IPtr<AGainController> bare = createController ();
	ASSERT_EQ (bare->initialize (nullptr), kResultOk);
	auto peer = Steinberg::owned (new RecordingPeer);
	bare->connect (peer);

	// Made directly on the second controller rather than through create, so this test deletes it
	// and tears that controller down itself; the edit and the button are still released by
	// TearDown.
	auto* subController = static_cast<UIMessageController*> (
	    bare->createSubController ("MessageController", nullptr, nullptr));
	bindTextEdit (subController);
	auto* button = newButton (subController, kSendTextTag);
	press (button, 1.f);

	EXPECT_TRUE (peer->messages.empty ());
	EXPECT_EQ (button->getValue (), 0.f);

	delete subController;
	EXPECT_TRUE (bare->uiMessageControllers.empty ());
	bare->disconnect (peer);
	bare->terminate ();
}

// setState refreshes each sub-controller that has a bound edit and skips the one that has none.
TEST_F (MessageController, SetStateRefreshesEveryBoundField)
{
	auto* first = create ();
	auto* unbound = create ();
	auto* second = create ();
	auto* firstEdit = bindTextEdit (first);
	auto* secondEdit = bindTextEdit (second);
	ASSERT_EQ (unbound->boundTextEdit, nullptr);

	// "Hi" in big-endian units.
	auto stream = Steinberg::owned (new ByteStream ({1, 0, 'H', 0, 'i', 0, 0}));
	ASSERT_EQ (controller ().setState (stream), kResultOk);
	EXPECT_EQ (textOf (firstEdit), "Hi");
	EXPECT_EQ (textOf (secondEdit), "Hi");
}

// The stream carries 130 units of text, more than the field's 128; the edit shows exactly 128 'A'
// and nothing of the "yy" placed behind the field.
TEST_F (MessageController, SetStateShowsAtMostTheWholeField)
{
	auto* edit = bindTextEdit (create ());
	const uint32_t letters = 0x00790079; // "yy" right behind the field
	std::memcpy (&controller ().inputPolar[0], &letters, sizeof (letters));

	std::vector<uint8_t> bytes{0};
	for (int n = 0; n < 130; ++n)
		bytes.insert (bytes.end (), {'A', 0});
	auto stream = Steinberg::owned (new ByteStream (bytes));
	ASSERT_EQ (controller ().setState (stream), kResultOk);
	EXPECT_EQ (textOf (edit), std::string (128, 'A'));
}

// The state path differs from binding here: text with a lone surrogate leaves the edit empty
// instead of using the '_' fallback, while the field itself keeps the raw units.
TEST_F (MessageController, SetStateShowsAnEmptyTextForTextWithoutUtf8Form)
{
	auto* edit = bindTextEdit (create ());
	// 'A', a lone high surrogate, 'B'.
	auto stream = Steinberg::owned (new ByteStream ({0, 'A', 0, 0x00, 0xD8, 'B', 0, 0, 0}));
	ASSERT_EQ (controller ().setState (stream), kResultOk);
	EXPECT_EQ (textOf (edit), "");
	EXPECT_EQ (fixture.messageText (), std::u16string ({u'A', char16_t (0xD800), u'B'}));
}

} // namespace
} // namespace Test
} // namespace Vastor
