/*
 * Checks that BClipboard objects of one name share their data, that changes become visible only
 * through Commit under the lock, and that watchers and a display back end hear of commits. PutText
 * and GetText each run a whole lock, access and unlock cycle, so a test can call them without
 * holding the lock. FakeDesktop stands in for the display side: it records what is published and
 * hands out an offered text once.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "AppDefs.h"
#include "AppTestSupport.h"
#include "Clipboard.h"
#include "Message.h"

namespace {

void PutText(BClipboard* clipboard, const char* text)
{
	// A failed ASSERT leaves only this helper; the calling test goes on.
	ASSERT_TRUE(clipboard->Lock());
	ASSERT_EQ(clipboard->Clear(), B_OK);
	clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text, ssize_t(strlen(text)));
	ASSERT_EQ(clipboard->Commit(), B_OK);
	clipboard->Unlock();
}

std::string GetText(BClipboard* clipboard)
{
	if (!clipboard->Lock())
		return "<no lock>";
	const void* data = nullptr;
	ssize_t size = 0;
	// Stays empty when there is no text, which keeps that case apart from "<no lock>".
	std::string text;
	if (clipboard->Data()->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK)
		text.assign(static_cast<const char*>(data), size_t(size));
	clipboard->Unlock();
	return text;
}

class FakeDesktop : public layer::ClipboardBackend {
public:
	bool Fetch(const char*, BMessage* into) override
	{
		if (offer.empty())
			return false;
		into->MakeEmpty();
		into->AddData("text/plain", B_MIME_TYPE, offer.data(), ssize_t(offer.size()));
		// An offer is handed out once. The next Fetch returns false and leaves the message alone,
		// so the clipboard keeps what it has.
		offer.clear();
		return true;
	}
	void Publish(const char* name, const BMessage& data) override
	{
		published = name;
		const void* bytes;
		ssize_t size;
		if (data.FindData("text/plain", B_MIME_TYPE, &bytes, &size) == B_OK)
			publishedText.assign(static_cast<const char*>(bytes), size_t(size));
	}
	std::string offer;
	std::string published;
	std::string publishedText;
};

}  // namespace

TEST(ClipboardTest, CommittedTextIsSeenByEveryClipboardOfThatName)
{
	ASSERT_NE(be_clipboard, nullptr);
	EXPECT_STREQ(be_clipboard->Name(), "system");
	PutText(be_clipboard, "Zahnarzt 14:00");
	BClipboard other("system");
	EXPECT_EQ(GetText(&other), "Zahnarzt 14:00");
	BClipboard separate("private");
	EXPECT_EQ(GetText(&separate), "");
	EXPECT_EQ(be_clipboard->SystemCount(), other.SystemCount());
}

TEST(ClipboardTest, DataOnlyWhileLockedAndChangesNeedCommit)
{
	BClipboard clipboard("system");
	EXPECT_EQ(clipboard.Data(), nullptr);
	EXPECT_EQ(clipboard.Clear(), B_NOT_ALLOWED);
	EXPECT_EQ(clipboard.Commit(), B_NOT_ALLOWED);
	PutText(&clipboard, "kept");

	ASSERT_TRUE(clipboard.Lock());
	clipboard.Clear();
	clipboard.Data()->AddData("text/plain", B_MIME_TYPE, "dropped", 7);
	clipboard.Unlock();  // never committed
	EXPECT_EQ(GetText(&clipboard), "kept");

	// A commit that would overwrite a newer one can be refused.
	BClipboard first("system");
	BClipboard second("system");
	// The first object takes "kept" as its data here. The second then commits "newer", so
	// Commit(true) is refused, while Commit(false) writes the older "kept" over it.
	ASSERT_TRUE(first.Lock());
	PutText(&second, "newer");  // the same thread may take the lock again
	EXPECT_EQ(first.Commit(true), B_ERROR);
	EXPECT_EQ(first.Commit(false), B_OK);
	first.Unlock();
	EXPECT_EQ(GetText(&second), "kept");
}

TEST(ClipboardTest, WatchersHearOfCommits)
{
	app_test::RunningLooper running;
	BClipboard clipboard("watched");
	ASSERT_EQ(clipboard.StartWatching(BMessenger(&running.recorder)), B_OK);
	PutText(&clipboard, "one");
	ASSERT_TRUE(running.recorder.WaitForCount(1));
	EXPECT_EQ(running.recorder.Messages()[0].what, uint32(B_CLIPBOARD_CHANGED));
	EXPECT_EQ(clipboard.StopWatching(BMessenger(&running.recorder)), B_OK);
	EXPECT_EQ(clipboard.StopWatching(BMessenger(&running.recorder)), B_BAD_VALUE);
}

TEST(ClipboardTest, DisplayBackEndSharesTheClipboard)
{
	FakeDesktop desktop;
	layer::SetClipboardBackend(&desktop);
	PutText(be_clipboard, "to the desktop");
	EXPECT_EQ(desktop.published, "system");
	EXPECT_EQ(desktop.publishedText, "to the desktop");
	desktop.offer = "from the desktop";
	EXPECT_EQ(GetText(be_clipboard), "from the desktop");
	// The back end is a local object, so it is taken out before it goes out of scope. The fetched
	// text stays in the clipboard without it.
	layer::SetClipboardBackend(nullptr);
	EXPECT_EQ(GetText(be_clipboard), "from the desktop");
}
