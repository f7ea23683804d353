// The text clipboard: the store in the process without X, and the X11 CLIPBOARD selection with
// xclip as the program on the other side.

#include "editor/clipboard.h"

#include "clipboardtesthelpers.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace Vastor
{
namespace Test
{
namespace
{

using Steinberg::Vst::TextClipboard;

// A multi-line text with a trailing newline; every read compares it byte for byte, so line ends
// must survive the trip through the X server and xclip.
const char kText[] = "Vastor 020000\nFreq 0.5000000000\nStress 0.0000000000\n";

// Keeps one client on the X display for the whole test program, so that an Xvfb without
// -noreset does not restart (and refuse connections) between two tests.
class DisplayKeeper : public ::testing::Environment
{
public:
	// A keeper exists only when DISPLAY is set; the probe's constructor retries its connection for
	// up to five seconds.
	void SetUp () override
	{
		if (haveDisplay ())
			keeper = std::make_unique<ClipboardProbe> ();
	}
	void TearDown () override { keeper.reset (); }

private:
	std::unique_ptr<ClipboardProbe> keeper;
};

// Registration happens during static initialisation, before any test runs, and googletest takes
// ownership of the environment.
const auto* const gDisplayKeeper = ::testing::AddGlobalTestEnvironment (new DisplayKeeper);

TEST (LocalClipboard, HoldsNothingUntilATextIsSet)
{
	// false gives a clipboard without X: there is no connection, so getFileDescriptor is -1, and a
	// failed getText leaves its argument untouched.
	TextClipboard clipboard (false);
	std::string text = "unchanged";
	EXPECT_FALSE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, "unchanged");
	EXPECT_FALSE (clipboard.hasDisplay ());
	EXPECT_EQ (clipboard.getFileDescriptor (), -1);
}

TEST (LocalClipboard, GivesBackTheLastText)
{
	TextClipboard clipboard (false);
	auto loop = owned (new ManualRunLoop);
	clipboard.setText ("first", loop);
	clipboard.setText (kText, loop);
	// Windows closing and opening leave the store alone.
	clipboard.serveWith (nullptr);
	clipboard.serveWith (loop);
	std::string text;
	ASSERT_TRUE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, kText);
	ASSERT_TRUE (clipboard.getText (text, 10000)) << "reading leaves the text in place";
	EXPECT_EQ (text, kText);
	EXPECT_EQ (loop->registrations, 0) << "without X there is nothing to serve";
}

// A text of 9999 bytes reads back. After a text of 10000 bytes is set, getText returns false, and
// it no longer gives back the earlier 9999-byte text either.
TEST (LocalClipboard, RefusesTextsOfTheLimitOrLonger)
{
	TextClipboard clipboard (false);
	std::string text;
	clipboard.setText (std::string (9999, 'a').c_str (), nullptr);
	EXPECT_TRUE (clipboard.getText (text, 10000));
	EXPECT_EQ (text.size (), 9999u);
	clipboard.setText (std::string (10000, 'a').c_str (), nullptr);
	EXPECT_FALSE (clipboard.getText (text, 10000));
}

//------------------------------------------------------------------------
class X11Clipboard : public ::testing::Test
{
protected:
	void SetUp () override
	{
		if (!haveDisplay ())
			GTEST_SKIP () << "no X display (DISPLAY is not set)";
		// Each test starts with no CLIPBOARD owner, so an owner left by an earlier test cannot
		// answer in its place.
		ASSERT_TRUE (probe.ok ()) << "cannot reach the X display";
		probe.clear ();
		ASSERT_TRUE (clipboard.hasDisplay ());
	}

	// Our clipboard answers xclip only when its handler runs, so the loop is turned for 20 ms on
	// every round while xclip waits.
	ProgramResult readWithXclip (const char* target)
	{
		return runProgram ({"xclip", "-o", "-selection", "clipboard", "-t", target}, "",
		                   [this] () { loop->runFor (20); });
	}

	// xclip takes the clipboard with text and serves one request.
	std::unique_ptr<BackgroundProgram> offerWithXclip (const std::string& text,
	                                                   xcb_window_t previousOwner = XCB_NONE)
	{
		// "-loops 1" makes xclip exit after serving one request.
		auto xclip = std::make_unique<BackgroundProgram> (
		    std::vector<std::string>{"xclip", "-i", "-selection", "clipboard", "-quiet", "-loops",
		                             "1"},
		    text);
		// xclip takes the clipboard some time after it starts, so the test waits up to five
		// seconds for an owner other than none and other than the previous one.
		EXPECT_TRUE (probe.waitForOwnerOtherThan (previousOwner, 5000))
		    << "xclip took the clipboard";
		return xclip;
	}

	ClipboardProbe probe;
	TextClipboard clipboard{true};
	IPtr<ManualRunLoop> loop{owned (new ManualRunLoop)};
};

// The clipboard's connection is registered with the run loop once, on the first copy. A second
// copy into the same loop adds no second registration, and shutdown removes it.
TEST_F (X11Clipboard, CopyRegistersTheConnectionWithTheRunLoopOnce)
{
	clipboard.setText (kText, loop);
	EXPECT_TRUE (clipboard.ownsClipboard ());
	ASSERT_EQ (loop->handlers.size (), 1u);
	EXPECT_EQ (loop->handlers[0].fd, clipboard.getFileDescriptor ());
	clipboard.setText (kText, loop);
	EXPECT_EQ (loop->registrations, 1);

	clipboard.shutdown ();
	EXPECT_TRUE (loop->handlers.empty ()) << "shutting down leaves the run loop";
}

TEST_F (X11Clipboard, ServingFollowsTheGivenRunLoopAndStopsWithoutOne)
{
	auto other = owned (new ManualRunLoop);
	clipboard.setText (kText, loop);
	struct Step
	{
		ManualRunLoop* given;
		std::size_t inLoop;
		std::size_t inOther;
	};
	// In each step, the loop given to serveWith and the handler counts expected afterwards in loop
	// and in other. A repeated null or repeated loop changes nothing; for example, loop given
	// twice still holds one handler.
	const Step steps[] = {
	    {other, 0, 1}, {nullptr, 0, 0}, {nullptr, 0, 0},
	    {loop, 1, 0},  {loop, 1, 0},    {nullptr, 0, 0},
	};
	for (std::size_t i = 0; i < std::size (steps); ++i)
	{
		SCOPED_TRACE (::testing::Message () << "step " << i);
		clipboard.serveWith (steps[i].given);
		EXPECT_EQ (loop->handlers.size (), steps[i].inLoop);
		EXPECT_EQ (other->handlers.size (), steps[i].inOther);
	}
	EXPECT_TRUE (clipboard.ownsClipboard ()) << "the text stays on the clipboard unserved";
}

TEST_F (X11Clipboard, NothingToServeTakesNoRunLoop)
{
	clipboard.serveWith (loop);
	EXPECT_EQ (loop->registrations, 0) << "never copied";

	// Copying with a null run loop takes the clipboard without serving it. After xclip takes it
	// over, getText reads xclip's text and clears our ownership, and serveWith then has nothing to
	// register.
	clipboard.setText (kText, nullptr);
	auto xclip = offerWithXclip ("another program's text", probe.owner ());
	std::string text;
	ASSERT_TRUE (clipboard.getText (text, 10000));
	ASSERT_FALSE (clipboard.ownsClipboard ());
	clipboard.serveWith (loop);
	EXPECT_EQ (loop->registrations, 0) << "the copy was replaced by another program's";
}

// Another program asks while no run loop serves the clipboard: the next run loop answers.
TEST_F (X11Clipboard, ARequestMadeWhileUnservedIsAnsweredOnceARunLoopServes)
{
	clipboard.setText (kText, loop);
	clipboard.serveWith (nullptr);
	int turns = 0;
	// Until turn 10 the loop holds no handler, so runFor only sleeps and xclip's request waits.
	// Once serveWith hands over the loop, the pending request is answered.
	ProgramResult result = runProgram ({"xclip", "-o", "-selection", "clipboard"}, "",
	                                   [&] ()
	                                   {
		                                   // xclip has asked by now.
		                                   if (++turns == 10)
			                                   clipboard.serveWith (loop);
		                                   loop->runFor (20);
	                                   });
	// At least ten turns show that xclip did not finish before serving began.
	EXPECT_GE (turns, 10);
	EXPECT_EQ (result.exitCode, 0);
	EXPECT_EQ (result.output, kText);
}

TEST_F (X11Clipboard, AnotherProgramReadsTheCopiedText)
{
	clipboard.setText (kText, loop);
	// Each of the three text targets must give the same bytes.
	for (const char* target : {"UTF8_STRING", "STRING", "TEXT"})
	{
		SCOPED_TRACE (target);
		ProgramResult result = readWithXclip (target);
		EXPECT_TRUE (result.exited);
		EXPECT_EQ (result.exitCode, 0);
		EXPECT_EQ (result.output, kText);
	}
}

TEST_F (X11Clipboard, AnotherProgramSeesTheOfferedTargets)
{
	clipboard.setText (kText, loop);
	ProgramResult result = readWithXclip ("TARGETS");
	EXPECT_EQ (result.exitCode, 0);
	// xclip prints one target name per line, so each name is looked for together with its newline.
	for (const char* target : {"TARGETS", "UTF8_STRING", "STRING", "TEXT"})
		EXPECT_NE (result.output.find (std::string (target) + "\n"), std::string::npos)
		    << target << " in:\n"
		    << result.output;
}

TEST_F (X11Clipboard, PasteReadsAnotherProgramsText)
{
	clipboard.setText ("an older text of ours", loop);
	ASSERT_TRUE (clipboard.ownsClipboard ());
	auto xclip = offerWithXclip (kText, probe.owner ());
	std::string text;
	ASSERT_TRUE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, kText);
	EXPECT_FALSE (clipboard.ownsClipboard ()) << "xclip took the clipboard from us";
	EXPECT_TRUE (xclip->waitForExit (5000)) << "xclip served its one request";
}

// The loss of the first copy is still unread when the second copy takes the clipboard again.
TEST_F (X11Clipboard, ACopyAfterAnUnreadLossKeepsServing)
{
	clipboard.setText ("first", loop);
	probe.clear ();
	clipboard.setText (kText, loop);

	ProgramResult result = readWithXclip ("UTF8_STRING");
	EXPECT_EQ (result.output, kText);
	std::string text;
	ASSERT_TRUE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, kText);
	EXPECT_TRUE (clipboard.ownsClipboard ());
}

TEST_F (X11Clipboard, PasteWithoutAnOwnerFindsNoText)
{
	std::string text = "unchanged";
	EXPECT_FALSE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, "unchanged");
}

TEST_F (X11Clipboard, PasteRefusesTextsOfTheLimitOrLonger)
{
	std::string text;
	{
		// The oversized offer is refused. Its xclip, which never had its request completed, is
		// stopped when the block ends.
		auto xclip = offerWithXclip (std::string (10000, 'a'));
		EXPECT_FALSE (clipboard.getText (text, 10000));
	}
	// The owner goes back to none, so offerWithXclip's default previous owner of none waits for
	// the new xclip.
	probe.clear ();
	auto xclip = offerWithXclip (std::string (9999, 'a'));
	ASSERT_TRUE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, std::string (9999, 'a'));
}

TEST_F (X11Clipboard, PasteGivesUpOnAnOwnerThatNeverAnswers)
{
	// The probe owns the clipboard with a window that never answers, so getText has to give up on
	// its own and leave text unchanged.
	probe.takeSilently ();
	std::string text = "unchanged";
	EXPECT_FALSE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, "unchanged");
	probe.clear ();
}

TEST_F (X11Clipboard, OurOwnCopyPastesBack)
{
	// With no run loop serving, getText still returns our own text while we own the clipboard.
	clipboard.setText (kText, nullptr);
	std::string text;
	ASSERT_TRUE (clipboard.getText (text, 10000));
	EXPECT_EQ (text, kText);
}

} // namespace
} // namespace Test
} // namespace Vastor
