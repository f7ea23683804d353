// The bundle's factory as a host sees it: vendor, the two class entries and their IDs,
// and the factory's lifetime across GetPluginFactory calls.

#include "tests/host/hostfixture.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/vsttypes.h"
#include "public.sdk/source/vst/utility/uid.h"

#include "gtest/gtest.h"

#include <dlfcn.h>
#include <filesystem>

namespace Vastor
{
namespace Test
{
namespace
{

TEST (HostFactory, VendorAndFlags)
{
	ASSERT_TRUE (bundle ());
	const auto info = bundle ()->getFactory ().info ();
	EXPECT_EQ (info.vendor (), "Quillo");
	// rfind from position 0 matches only at the start, so these are prefix checks; the full value
	// is printed on failure.
	EXPECT_EQ (info.url ().rfind ("http", 0), 0u) << info.url ();
	EXPECT_EQ (info.email ().rfind ("mailto:", 0), 0u) << info.email ();
	// Compared whole: kUnicode and no other factory flag.
	EXPECT_EQ (info.flags (), PFactoryInfo::kUnicode);
}

TEST (HostFactory, TwoClassEntriesProcessorFirst)
{
	ASSERT_TRUE (bundle ());
	auto factory = U::cast<IPluginFactory2> (bundle ()->getFactory ().get ());
	ASSERT_TRUE (factory);
	ASSERT_EQ (factory->countClasses (), 2);

	struct Expected
	{
		const char* name;
		const char* category;
		const char* subCategories;
		uint32 flags;
		VST3::UID id;
	};
	// Processor first, then controller. classFlags 1 is the SDK's distributable flag; the
	// controller carries none.
	const Expected expected[] = {
	    {"Vastor", "Audio Module Class", "Fx", 1,
	     VST3::UID (0x56535430, 0x56585276, 0x6173746F, 0x72000000)},
	    {"VastorController", "Component Controller Class", "", 0,
	     VST3::UID (0x56534530, 0x56585276, 0x6173746F, 0x72000000)},
	};
	PClassInfo2 entries[2]{};
	for (int32 i = 0; i < 2; ++i)
	{
		SCOPED_TRACE (i);
		PClassInfo2& c = entries[i];
		ASSERT_EQ (factory->getClassInfo2 (i, &c), kResultOk);
		EXPECT_STREQ (c.name, expected[i].name);
		EXPECT_STREQ (c.category, expected[i].category);
		EXPECT_STREQ (c.subCategories, expected[i].subCategories);
		EXPECT_EQ (c.classFlags, expected[i].flags);
		// 0x7FFFFFFF is the SDK's many-instances cardinality.
		EXPECT_EQ (c.cardinality, 0x7FFFFFFF);
		EXPECT_STREQ (c.vendor, "");
		EXPECT_STREQ (c.version, "2.0.0.0");
		// Must equal the version string of the SDK headers this test is compiled against.
		EXPECT_STREQ (c.sdkVersion, kVstVersionString);
		EXPECT_EQ (VST3::UID::fromTUID (c.cid), expected[i].id);
	}

	// The IDs differ in exactly one byte: the processor's 'T' is the controller's 'E'.
	int differing = 0;
	for (size_t b = 0; b < 16; ++b)
	{
		const auto p = static_cast<uint8_t> (entries[0].cid[b]);
		const auto e = static_cast<uint8_t> (entries[1].cid[b]);
		if (p != e)
		{
			++differing;
			EXPECT_EQ (p, 'T');
			EXPECT_EQ (e, 'E');
		}
	}
	// Only one of the 16 bytes may differ.
	EXPECT_EQ (differing, 1);

	// the host's own view of the same entries
	const auto classes = bundle ()->getFactory ().classInfos ();
	ASSERT_EQ (classes.size (), 2u);
	EXPECT_EQ (classes[0].ID (), expected[0].id);
	EXPECT_EQ (classes[1].ID (), expected[1].id);
}

TEST (HostFactory, ProcessorNamesTheControllerClass)
{
	ASSERT_TRUE (bundle ());
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	TUID controllerId{};
	ASSERT_EQ (pair.component->getControllerClassId (controllerId), kResultOk);
	// classInfo(1) is the controller entry, the second class the factory lists.
	EXPECT_EQ (VST3::UID::fromTUID (controllerId), classInfo (1).ID ());
}

TEST (HostFactory, EveryCreateMakesANewObject)
{
	ASSERT_TRUE (bundle ());
	const auto& factory = bundle ()->getFactory ();
	auto first = factory.createInstance<IEditController> (classInfo (1).ID ());
	auto second = factory.createInstance<IEditController> (classInfo (1).ID ());
	ASSERT_TRUE (first && second);
	EXPECT_NE (first.get (), second.get ());
	// the host holds the only reference
	first->addRef ();
	// release returns the count left. 1 means the smart pointer `first` held the only reference
	// before addRef.
	EXPECT_EQ (first->release (), 1u);
}

// A private copy of the module, so that its factory's references are all ours.
TEST (HostFactory, FactoryIsSharedWhileReferencedAndBuiltAnewAfterwards)
{
	namespace fs = std::filesystem;
	// A copy under another path is loaded by dlopen as a separate module, so its factory is not
	// the one bundle() already holds. RTLD_LOCAL keeps the copy's symbols out of the global
	// namespace.
	const fs::path original =
	    fs::path (VASTOR_BUNDLE_PATH) / "Contents" / "x86_64-linux" / "Vastor.so";
	const fs::path copy = fs::path (VASTOR_TEST_OUTPUT_DIR) / "factory-lifetime-Vastor.so";
	fs::copy_file (original, copy, fs::copy_options::overwrite_existing);
	void* library = dlopen (copy.c_str (), RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE (library, nullptr) << dlerror ();
	auto getFactory = reinterpret_cast<GetFactoryProc> (dlsym (library, "GetPluginFactory"));
	ASSERT_NE (getFactory, nullptr);

	IPluginFactory* first = getFactory ();
	ASSERT_NE (first, nullptr);
	IPluginFactory* again = getFactory ();
	// Each GetPluginFactory call returns the same factory with one more reference: 2 after two
	// calls, 3 after addRef, then down through 2 and 1 to 0.
	EXPECT_EQ (again, first);
	// two references now: ours from each call
	EXPECT_EQ (first->addRef (), 3u);
	EXPECT_EQ (first->release (), 2u);
	EXPECT_EQ (again->release (), 1u);
	EXPECT_EQ (first->release (), 0u);

	// Once the count has reached 0, the next call builds a factory anew. It still lists both
	// classes, and its single reference is released to 0.
	IPluginFactory* fresh = getFactory ();
	ASSERT_NE (fresh, nullptr);
	EXPECT_EQ (fresh->countClasses (), 2);
	PClassInfo info0{}, info1{};
	ASSERT_EQ (fresh->getClassInfo (0, &info0), kResultOk);
	ASSERT_EQ (fresh->getClassInfo (1, &info1), kResultOk);
	EXPECT_STREQ (info0.name, "Vastor");
	EXPECT_STREQ (info1.name, "VastorController");
	EXPECT_EQ (fresh->release (), 0u);

	// The copy is unloaded before its file is deleted.
	dlclose (library);
	fs::remove (copy);
}

} // namespace
} // namespace Test
} // namespace Vastor
