/*
 * Checks that an archivable object can be written into a BMessage and made again from it, and that
 * instantiate_object loads an add-on only when its signature is registered. Gadget is the sample
 * class: Archive stores its size, the static registration ties the plain name to Instantiate, and
 * Instantiate builds a new Gadget from the archive. The add-on tests take a marker file under
 * /boot/home as the sign that the library was loaded, so the test of refused archives needs that
 * marker to be absent when it starts.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Archivable.h"
#include "BootNamespace.h"
#include "Handler.h"
#include "Message.h"
#include "MimeType.h"
#include "TestEnv.h"

namespace {

const uint32 kArchive = 'ARCV';

class Gadget : public BArchivable {
public:
	explicit Gadget(int32 size) : fSize(size) {}
	// An archive without "size" gives a Gadget of size 0 rather than an error.
	explicit Gadget(BMessage* archive) : BArchivable(archive), fSize(archive->GetInt32("size", 0)) {}

	status_t Archive(BMessage* into, bool deep = true) const override
	{
		// The base class writes its part first; if that fails, the size is not added and the
		// base's status is returned.
		status_t status = BArchivable::Archive(into, deep);
		if (status == B_OK)
			status = into->AddInt32("size", fSize);
		return status;
	}

	static BArchivable* Instantiate(BMessage* archive)
	{
		// Checked before anything is allocated, so an archive for another class yields null.
		// Otherwise the caller owns the new object.
		if (!validate_instantiation(archive, "Gadget"))
			return nullptr;
		return new Gadget(archive);
	}

	int32 fSize;
};

layer::ArchivableRegistration sGadget("Gadget", &Gadget::Instantiate);

const char* kAddOnSignature = "application/x-vnd.orvane-test-addon";

std::string AddOnPath()
{
	return orv_test::BinaryDir() + "/lib/orv_test_addon.so";
}

bool AddOnWasLoaded()
{
	return access(layer::HostPath("/boot/home/addon-loaded").c_str(), F_OK) == 0;
}

class ArchivableTest : public testing::Test {
protected:
	void SetUp() override { mkdir(layer::HostPath("/boot/home").c_str(), 0700); }
};

}  // namespace

TEST_F(ArchivableTest, ArchiveNamesTheClassAndInstantiateMakesItAgain)
{
	Gadget gadget(17);
	BMessage archive;
	ASSERT_EQ(gadget.Archive(&archive), B_OK);
	EXPECT_STREQ(archive.GetString("class", ""), "(anonymous namespace)::Gadget");

	// Archives name classes as the program knows them; this one by its plain name.
	archive.ReplaceString("class", "Gadget");
	// The field now holds "Gadget" and then "Extra". Validation accepts a name at either index,
	// while instantiate_object below still makes a Gadget.
	archive.AddString("class", "Extra");
	EXPECT_TRUE(validate_instantiation(&archive, "Extra"));
	EXPECT_FALSE(validate_instantiation(&archive, "Other"));
	std::unique_ptr<BArchivable> copy(instantiate_object(&archive));
	ASSERT_NE(copy, nullptr);
	auto* made = dynamic_cast<Gadget*>(copy.get());
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->fSize, 17);
	EXPECT_EQ(find_instantiation_func("Gadget"), &Gadget::Instantiate);
}

TEST_F(ArchivableTest, HandlerKeepsItsName)
{
	BHandler handler("named");
	BMessage archive;
	ASSERT_EQ(handler.Archive(&archive), B_OK);
	EXPECT_STREQ(archive.GetString("class", ""), "BHandler");
	std::unique_ptr<BArchivable> copy(BHandler::Instantiate(&archive));
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(static_cast<BHandler*>(copy.get())->Name(), "named");
}

TEST_F(ArchivableTest, ArchivesFromElsewhereLoadNothingUnregistered)
{
	struct Case {
		const char* what;
		const char* className;
		std::string addOn;  // empty: no "add_on" field
	};
	const Case cases[] = {
		{"unknown class, no add-on", "NoSuchClass", ""},
		{"add-on named by path", "TestReplicant", AddOnPath()},
		{"add-on that is not registered", "TestReplicant", kAddOnSignature},
		{"not an application signature", "TestReplicant", "text/plain"},
		{"signature with a path in it", "TestReplicant", "application/../../lib/x"},
		{"class a string of nonsense", "../../evil", kAddOnSignature},
	};
	for (const Case& c : cases) {
		BMessage archive(kArchive);
		archive.AddString("class", c.className);
		if (!c.addOn.empty())
			archive.AddString("add_on", c.addOn.c_str());
		// Starts at 0 so that the -1 expected below can only have been written by the call.
		image_id image = 0;
		EXPECT_EQ(instantiate_object(&archive, &image), nullptr) << c.what;
		EXPECT_EQ(image, -1) << c.what;
		EXPECT_FALSE(AddOnWasLoaded()) << c.what;
	}
	BMessage empty;
	EXPECT_EQ(instantiate_object(&empty), nullptr);
	EXPECT_EQ(instantiate_object(nullptr), nullptr);
}

TEST_F(ArchivableTest, RegisteredAddOnIsLoadedForItsClass)
{
	ASSERT_EQ(access(AddOnPath().c_str(), F_OK), 0) << AddOnPath();
	// This registration is what separates the case from the refused one above with the same class
	// and signature.
	ASSERT_EQ(layer::RegisterApplication(kAddOnSignature, AddOnPath().c_str()), B_OK);
	BMessage archive(kArchive);
	archive.AddString("class", "TestReplicant");
	archive.AddString("add_on", kAddOnSignature);
	image_id image = -1;
	std::unique_ptr<BArchivable> made(instantiate_object(&archive, &image));
	ASSERT_NE(made, nullptr);
	EXPECT_GT(image, 0);
	EXPECT_TRUE(AddOnWasLoaded());

	// A class the loaded add-on does not have is still refused.
	BMessage other(kArchive);
	// The add-on is in memory by now, so the refusal comes from the class name alone.
	other.AddString("class", "Elsewhere");
	other.AddString("add_on", kAddOnSignature);
	EXPECT_EQ(instantiate_object(&other), nullptr);
}
