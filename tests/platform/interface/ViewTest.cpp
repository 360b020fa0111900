/*
 * Tests views without a window for geometry, child order and archiving, and in a window for
 * drawing and input. ProbeView records the events and messages it receives and can fill itself
 * with a colour, so tests compare its records or the window's pixels. Tests that need a window
 * call MakeWindow, add views, and call Show, which waits for the window; after that they touch
 * views under the lock, apart from an atomic counter, because the window's thread uses them too.
 * TearDown quits the window if one was made.
 */
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppDefs.h"
#include "Bitmap.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

namespace {

const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kWhite = {255, 255, 255, 255};

// Records what reaches it.
class ProbeView : public BView {
public:
	ProbeView(BRect frame, const char* name, uint32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW)
		:
		BView(frame, name, mode, flags)
	{
	}

	void MouseDown(BPoint where) override { events.push_back("down"); lastPoint = where; }
	void MouseUp(BPoint where) override { events.push_back("up"); lastPoint = where; }
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		// Indexed by the transit code, so the order must match the B_ENTERED_VIEW, B_INSIDE_VIEW,
		// B_EXITED_VIEW and B_OUTSIDE_VIEW values 0 to 3.
		static const char* names[] = {"entered", "inside", "exited", "outside"};
		events.push_back(names[transit]);
		movedTo = where;
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// Kept by length, then passed on so that the default handling still runs: a Tab is
		// recorded here and also moves the focus.
		keys += std::string(bytes, size_t(numBytes));
		BView::KeyDown(bytes, numBytes);
	}
	void Pulse() override { pulses++; }
	void FrameResized(float w, float h) override { resized.push_back(BPoint(w, h)); }
	void MessageReceived(BMessage* message) override
	{
		messages.push_back(message->what);
		if (message->what == B_MOUSE_WHEEL_CHANGED)
			message->FindFloat("be:wheel_delta_y", &wheel);
		if (message->what == B_SIMPLE_DATA)
			refs = message->GetInt32("refs_count", 0), refCount = CountRefs(message);
		BView::MessageReceived(message);
	}
	void Draw(BRect) override
	{
		// Without fill nothing is drawn and the view colour shows. The whole bounds are filled
		// whatever the update rectangle, leaving the clipping to the system.
		if (fill) {
			SetHighColor(fillColor);
			FillRect(Bounds());
		}
	}
	// Asks for index 0, 1, 2 and so on until FindRef fails, so two refs give success at 0 and 1,
	// failure at 2 and a count of 2.
	static int32 CountRefs(BMessage* message)
	{
		int32 count = 0;
		entry_ref ref;
		while (message->FindRef("refs", count, &ref) == B_OK)
			count++;
		return count;
	}

	std::vector<std::string> events;
	std::string keys;
	BPoint lastPoint;
	BPoint movedTo;
	// Atomic because a test polls it without the lock while the window's thread counts. The other
	// records are read under the lock, or in a tree that has no window.
	std::atomic<int32> pulses{0};
	std::vector<BPoint> resized;
	std::vector<uint32> messages;
	float wheel = 0;
	int32 refs = 0;
	int32 refCount = 0;
	bool fill = false;
	rgb_color fillColor = kRed;
};

class ViewTest : public testing::Test {
protected:
	void SetUp() override { layer::UseHeadlessDisplay(); }

	// Keeps one window for TearDown to quit, so a test calls it at most once; one that never calls
	// it leaves fWindow null.
	BWindow* MakeWindow(BRect frame = BRect(100, 100, 299, 199))
	{
		fWindow = new BWindow(frame, "probe", B_TITLED_WINDOW, B_NOT_RESIZABLE);
		return fWindow;
	}

	void Show()
	{
		fWindow->Show();
		ASSERT_TRUE(layer::SyncWindow(fWindow));
	}

	void TearDown() override
	{
		if (fWindow != nullptr && fWindow->Lock())
			fWindow->Quit();
	}

	// Runs f with the window locked. A failed ASSERT inside f returns from f alone, so Unlock
	// still follows and the test goes on after the call.
	template<typename F>
	void Locked(F f)
	{
		ASSERT_TRUE(fWindow->Lock());
		f();
		fWindow->Unlock();
	}

	BWindow* fWindow = nullptr;
};

}  // namespace

TEST_F(ViewTest, ConvertsBetweenParentChildAndScreen)
{
	// On the stack, with children from new: the parent's destructor deletes those still attached.
	BView parent(BRect(10, 20, 209, 219), "parent", B_FOLLOW_NONE, 0);
	auto* child = new BView(BRect(5, 7, 54, 56), "child", B_FOLLOW_NONE, 0);
	parent.AddChild(child);
	EXPECT_EQ(child->Parent(), &parent);
	EXPECT_EQ(child->ConvertToParent(BPoint(1, 2)), BPoint(6, 9));
	EXPECT_EQ(child->ConvertFromParent(BPoint(6, 9)), BPoint(1, 2));
	EXPECT_EQ(child->Bounds(), BRect(0, 0, 49, 49));
	// A scrolled parent moves the child's place in the parent's own coordinates not at all,
	// but the child's position as seen from above.
	parent.ScrollTo(BPoint(3, 4));
	EXPECT_EQ(parent.Bounds().LeftTop(), BPoint(3, 4));
	EXPECT_EQ(parent.ConvertToParent(BPoint(3, 4)), BPoint(10, 20));

	MakeWindow(BRect(100, 50, 399, 349));
	auto* holder = new BView(BRect(10, 20, 109, 119), "holder", B_FOLLOW_NONE, 0);
	auto* inner = new BView(BRect(5, 6, 20, 21), "inner", B_FOLLOW_NONE, 0);
	holder->AddChild(inner);
	fWindow->AddChild(holder);
	Locked([&] {
		// Window, holder and inner origins add up: 100 + 10 + 5 = 115 and 50 + 20 + 6 = 76.
		EXPECT_EQ(inner->ConvertToScreen(BPoint(0, 0)), BPoint(115, 76));
		EXPECT_EQ(inner->ConvertFromScreen(BPoint(115, 76)), BPoint(0, 0));
		EXPECT_EQ(inner->ConvertToScreen(BRect(1, 1, 2, 2)), BRect(116, 77, 117, 78));
		EXPECT_EQ(fWindow->FindView("inner"), inner);
		EXPECT_EQ(fWindow->FindView("none"), nullptr);
	});
}

TEST_F(ViewTest, FollowsTheParentByResizingMode)
{
	// Following right or bottom shifts the child by the full growth, both opposite sides stretch
	// it, and centring shifts it by half: 10 + 20 = 30 and 10 + 10 = 20.
	struct Case {
		uint32 mode;
		BRect expected;
	};
	// The parent grows by 40 x 20; the child starts at (10, 10, 29, 29).
	const Case cases[] = {
		{B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(50, 30, 69, 49)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 69, 29)},
		{B_FOLLOW_TOP_BOTTOM | B_FOLLOW_LEFT, BRect(10, 10, 29, 49)},
		{B_FOLLOW_ALL_SIDES, BRect(10, 10, 69, 49)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(30, 20, 49, 39)},
		{B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM, BRect(50, 10, 69, 49)},
	};
	for (const Case& c : cases) {
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
		auto* child = new ProbeView(BRect(10, 10, 29, 29), "child", c.mode,
			B_WILL_DRAW | B_FRAME_EVENTS);
		parent.AddChild(child);
		parent.ResizeBy(40, 20);
		EXPECT_EQ(child->Frame(), c.expected) << "mode " << std::hex << c.mode;
	}
}

TEST_F(ViewTest, FrameEventsOnlyWithTheirFlag)
{
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	auto* told = new ProbeView(BRect(0, 0, 9, 9), "told", B_FOLLOW_ALL_SIDES,
		B_FRAME_EVENTS);
	auto* silent = new ProbeView(BRect(0, 0, 9, 9), "silent", B_FOLLOW_ALL_SIDES, 0);
	parent.AddChild(told);
	parent.AddChild(silent);
	// Sizes are one less than the pixel count: the parent grows from 99 x 99 to 119 x 109, so the
	// child's 9 x 9 becomes 29 x 19.
	parent.ResizeTo(119, 109);
	ASSERT_EQ(told->resized.size(), 1u);
	EXPECT_EQ(told->resized[0], BPoint(29, 19));
	EXPECT_TRUE(silent->resized.empty());
}

TEST_F(ViewTest, ManagesChildren)
{
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	auto* a = new BView(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
	auto* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
	auto* c = new BView(BRect(0, 0, 9, 9), "c", B_FOLLOW_NONE, 0);
	parent.AddChild(a);
	parent.AddChild(c);
	parent.AddChild(b, c);
	ASSERT_EQ(parent.CountChildren(), 3);
	EXPECT_EQ(parent.ChildAt(1), b);
	EXPECT_EQ(a->NextSibling(), b);
	EXPECT_EQ(c->PreviousSibling(), b);
	EXPECT_EQ(parent.ChildAt(3), nullptr);
	b->AddChild(new BView(BRect(0, 0, 1, 1), "deep", B_FOLLOW_NONE, 0));
	EXPECT_NE(parent.FindView("deep"), nullptr);
	// Removing detaches b with its subtree but does not delete it, so the test owns b again and
	// deletes it; a second removal finds no such child and returns false.
	EXPECT_TRUE(parent.RemoveChild(b));
	EXPECT_EQ(b->Parent(), nullptr);
	EXPECT_EQ(parent.FindView("deep"), nullptr);
	EXPECT_FALSE(parent.RemoveChild(b));
	delete b;
	EXPECT_EQ(parent.CountChildren(), 2);
}

// Each step adds a view last, adds one before a named sibling, or removes one; after
// every step ChildAt, NextSibling and PreviousSibling agree with the expected order.
TEST_F(ViewTest, SiblingsFollowAddsInsertsAndRemoves)
{
	struct Step {
		char op;  // 'a' add last, 'b' add before `other`, 'r' remove, 's' remove itself
		const char* view;
		const char* other;
		const char* order;
	};
	const Step steps[] = {
		{'a', "a", nullptr, "a"},
		{'a', "b", nullptr, "ab"},
		{'b', "c", "a", "cab"},
		{'b', "d", "b", "cadb"},
		{'r', "a", nullptr, "cdb"},
		{'a', "a", nullptr, "cdba"},
		{'r', "c", nullptr, "dba"},
		{'s', "a", nullptr, "db"},
		{'b', "e", "x", "dbe"},  // x is no child of this parent: the view goes last
		{'r', "b", nullptr, "de"},
		{'b', "b", "d", "bde"},
		{'r', "e", nullptr, "bd"},
		{'r', "d", nullptr, "b"},
		{'r', "b", nullptr, ""},
	};
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	BView elsewhere(BRect(0, 0, 99, 99), "elsewhere", B_FOLLOW_NONE, 0);
	// Owns the views that are outside the parent at the moment; while the parent has one, its
	// entry is null. So no view is deleted twice, even when an ASSERT leaves the test early.
	std::map<std::string, std::unique_ptr<BView>> loose;
	for (const char* name : {"a", "b", "c", "d", "e"})
		loose[name] = std::make_unique<BView>(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, 0);
	BView* x = new BView(BRect(0, 0, 9, 9), "x", B_FOLLOW_NONE, 0);
	elsewhere.AddChild(x);
	// x is looked up first since it belongs to neither place; a null entry in loose means that the
	// view is now a child of parent.
	auto find = [&](const char* name) -> BView* {
		if (strcmp(name, "x") == 0)
			return x;
		if (loose[name] != nullptr)
			return loose[name].get();
		return parent.FindView(name);
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(std::string(1, step.op) + " " + step.view + " -> " + step.order);
		BView* view = find(step.view);
		ASSERT_NE(view, nullptr);
		if (step.op == 'a' || step.op == 'b') {
			// Ownership is given up just before the parent takes it, or both would delete the
			// view. The pointer was fetched by find above and stays valid.
			loose[step.view].release();
			parent.AddChild(view, step.op == 'b' ? find(step.other) : nullptr);
		} else {
			EXPECT_TRUE(step.op == 'r' ? parent.RemoveChild(view) : view->RemoveSelf());
			EXPECT_EQ(view->NextSibling(), nullptr);
			EXPECT_EQ(view->PreviousSibling(), nullptr);
			loose[step.view].reset(view);
		}
		const std::string order = step.order;
		ASSERT_EQ(parent.CountChildren(), int32(order.size()));
		for (int32 i = 0; i < int32(order.size()); i++) {
			BView* child = parent.ChildAt(i);
			ASSERT_EQ(child->Name(), std::string(1, order[size_t(i)]));
			EXPECT_EQ(child->Parent(), &parent);
			// At the ends ChildAt is asked for -1 or for the count, and null is expected on both
			// sides of the comparison.
			EXPECT_EQ(child->PreviousSibling(), parent.ChildAt(i - 1));
			EXPECT_EQ(child->NextSibling(), parent.ChildAt(i + 1));
		}
	}
	EXPECT_EQ(x->Parent(), &elsewhere);
	EXPECT_EQ(x->NextSibling(), nullptr);
}

// A view whose update arrives in many pieces, and the children of a scrolled parent, draw
// exactly where they are due.
TEST_F(ViewTest, DrawsWhatIsDueWhateverTheShapeOfTheUpdate)
{
	MakeWindow();
	auto* strip = new ProbeView(BRect(0, 0, 99, 49), "strip");
	strip->fill = true;
	auto* scrolled = new ProbeView(BRect(110, 0, 189, 79), "scrolled");
	scrolled->SetViewColor(kBlue);
	// Starts at row 100, past the 80 rows of scrolled, so it is out of sight until the scroll.
	auto* below = new ProbeView(BRect(0, 100, 79, 119), "below");
	below->fill = true;
	auto* above = new ProbeView(BRect(0, 0, 79, 19), "above");
	above->fill = true;
	scrolled->AddChild(below);
	scrolled->AddChild(above);
	fWindow->AddChild(strip);
	fWindow->AddChild(scrolled);
	Show();
	EXPECT_EQ(layer::WindowPixel(fWindow, 120, 10), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 120, 60), kBlue);

	const rgb_color green = make_color(0, 255, 0);
	Locked([&] {
		strip->fillColor = green;
		// Strips first, then a rectangle over all of them, then one overlapping half.
		for (int y = 0; y < 50; y += 5)
			strip->Invalidate(BRect(0, y, 99, y + 2));
		strip->Invalidate(BRect(40, 0, 59, 49));
		strip->Invalidate(strip->Bounds());
		strip->Invalidate(BRect(50, 20, 200, 30));
		// No Invalidate for below: the scroll itself has to draw it. By 60 rows it moves from 100
		// to 119 up to 40 to 59, and above moves to -60 to -41, out of sight.
		below->fillColor = green;
		scrolled->ScrollTo(BPoint(0, 60));
	});
	// Rows 3 and 4 lie between the strips 0 to 2 and 5 to 7, 27 is the last row of a strip, and
	// row 49 and column 99 are the view's last.
	for (int x : {0, 45, 99}) {
		for (int y : {0, 3, 4, 27, 49})
			EXPECT_EQ(layer::WindowPixel(fWindow, x, y), green) << x << "," << y;
	}
	// The child below the parent's first rows came into view; the one above went.
	EXPECT_EQ(layer::WindowPixel(fWindow, 120, 45), green);
	EXPECT_EQ(layer::WindowPixel(fWindow, 120, 10), kBlue);
	EXPECT_EQ(layer::WindowPixel(fWindow, 120, 65), kBlue);
}

namespace {

// Counts its attachments; a builder adds children while it is being attached.
class AttachCounter : public BView {
public:
	AttachCounter(const char* name, bool builds)
		:
		BView(BRect(0, 0, 49, 49), name, B_FOLLOW_NONE, 0),
		fBuilds(builds)
	{
	}

	void AttachedToWindow() override
	{
		attached++;
		// built keeps a second attachment from adding another child, and the child is made with
		// builds false, so the building ends there.
		if (fBuilds && !built) {
			built = true;
			auto* child = new AttachCounter("built", false);
			AddChild(child);
			builtChild = child;
		}
	}

	int attached = 0;
	bool built = false;
	AttachCounter* builtChild = nullptr;

private:
	bool fBuilds;
};

}  // namespace

TEST_F(ViewTest, AChildAddedWhileItsParentIsAttachedIsAttachedOnce)
{
	MakeWindow();
	auto* builder = new AttachCounter("builder", true);
	auto* before = new AttachCounter("before", false);
	builder->AddChild(before);
	Locked([&] { fWindow->AddChild(builder); });
	Show();
	Locked([&] {
		EXPECT_EQ(builder->attached, 1);
		EXPECT_EQ(before->attached, 1);
		ASSERT_NE(builder->builtChild, nullptr);
		// Would be 2 if the child were attached by AddChild and again when a walk over builder's
		// children reached it.
		EXPECT_EQ(builder->builtChild->attached, 1);
		// Removed and added again, each is attached once more.
		fWindow->RemoveChild(builder);
		fWindow->AddChild(builder);
		EXPECT_EQ(builder->attached, 2);
		EXPECT_EQ(before->attached, 2);
		EXPECT_EQ(builder->builtChild->attached, 2);
	});
}

TEST_F(ViewTest, ArchivesAndRestoresATree)
{
	BView view(BRect(1, 2, 30, 40), "outer", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_PULSE_NEEDED);
	view.SetViewColor(10, 20, 30);
	view.SetHighColor(40, 50, 60);
	view.AddChild(new BView(BRect(0, 0, 5, 5), "inner", B_FOLLOW_NONE, B_WILL_DRAW));
	BMessage archive;
	// true asks for a deep archive; a shallow one would leave out inner.
	ASSERT_EQ(view.Archive(&archive, true), B_OK);
	BView restored(&archive);
	EXPECT_STREQ(restored.Name(), "outer");
	EXPECT_EQ(restored.Frame(), BRect(1, 2, 30, 40));
	EXPECT_EQ(restored.ResizingMode(), uint32(B_FOLLOW_ALL_SIDES));
	EXPECT_EQ(restored.Flags(), uint32(B_WILL_DRAW | B_PULSE_NEEDED));
	EXPECT_EQ(restored.ViewColor(), make_color(10, 20, 30));
	EXPECT_EQ(restored.HighColor(), make_color(40, 50, 60));
	ASSERT_EQ(restored.CountChildren(), 1);
	EXPECT_STREQ(restored.ChildAt(0)->Name(), "inner");
}

TEST_F(ViewTest, DrawsIntoTheWindowAndClipsToParents)
{
	MakeWindow();
	auto* parent = new ProbeView(BRect(10, 10, 59, 59), "parent");
	parent->SetViewColor(kBlue);
	// The child reaches past its parent's right and bottom edges.
	auto* child = new ProbeView(BRect(30, 30, 99, 99), "child");
	child->fill = true;
	parent->AddChild(child);
	fWindow->AddChild(parent);
	Show();
	// In window coordinates child covers 40 to 109, of which 40 to 59 lies within parent; (60, 60)
	// is the first pixel past the corner.
	EXPECT_EQ(layer::WindowPixel(fWindow, 45, 45), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 59, 59), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 60, 60), ui_color(B_PANEL_BACKGROUND_COLOR));
	EXPECT_EQ(layer::WindowPixel(fWindow, 20, 20), kBlue);

	Locked([&] { child->Hide(); });
	EXPECT_EQ(layer::WindowPixel(fWindow, 45, 45), kBlue);
	Locked([&] {
		child->Show();
		child->fillColor = make_color(0, 255, 0);
		child->Invalidate();
	});
	EXPECT_EQ(layer::WindowPixel(fWindow, 45, 45), make_color(0, 255, 0));
}

TEST_F(ViewTest, DrawsPrimitivesWithPenAndModes)
{
	MakeWindow();
	class Shapes : public BView {
	public:
		Shapes() : BView(BRect(0, 0, 199, 99), "shapes", B_FOLLOW_NONE, B_WILL_DRAW) {}
		void Draw(BRect) override
		{
			// Set at the start because the text below leaves black as the high colour, which a
			// second update would otherwise begin with.
			SetHighColor(255, 0, 0);
			StrokeRect(BRect(10, 10, 19, 19));
			SetPenSize(3);
			// Three wide around row 10 covers rows 9 to 11, so the test expects red at row 11 and
			// white at 14.
			StrokeLine(BPoint(30, 10), BPoint(60, 10));
			SetPenSize(1);
			FillTriangle(BPoint(70, 10), BPoint(90, 10), BPoint(80, 30));
			FillRoundRect(BRect(100, 10, 129, 39), 5, 5);
			// Four by four pixels, with index 0 in columns 0 and 1 and index 255 in columns 2 and
			// 3. Rows are stepped by BytesPerRow, which may be more than the width.
			BBitmap icon(BRect(0, 0, 3, 3), B_CMAP8);
			uint8* bits = static_cast<uint8*>(icon.Bits());
			for (int32 y = 0; y < 4; y++) {
				for (int32 x = 0; x < 4; x++)
					bits[y * icon.BytesPerRow() + x] = (x < 2) ? 0 : 255;
			}
			SetDrawingMode(B_OP_OVER);
			DrawBitmap(&icon, BPoint(140, 10));
			SetDrawingMode(B_OP_COPY);
			DrawBitmap(&icon, BPoint(150, 10));
			MovePenTo(10, 70);
			SetHighColor(0, 0, 0);
			// Starts at the pen, with (10, 70) as the left end of the baseline, and moves the pen
			// right by the string's width.
			DrawString("Wide text");
			penAfter = PenLocation();
			width = StringWidth("Wide text");
		}
		BPoint penAfter;
		float width = 0;
	};
	auto* shapes = new Shapes;
	shapes->SetViewColor(kWhite);
	fWindow->AddChild(shapes);
	Show();
	EXPECT_EQ(layer::WindowPixel(fWindow, 10, 15), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 19, 15), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 15, 15), kWhite);
	EXPECT_EQ(layer::WindowPixel(fWindow, 45, 11), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 45, 14), kWhite);
	EXPECT_EQ(layer::WindowPixel(fWindow, 80, 15), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 71, 29), kWhite);
	EXPECT_EQ(layer::WindowPixel(fWindow, 115, 25), kRed);
	EXPECT_EQ(layer::WindowPixel(fWindow, 100, 10), kWhite);  // rounded corner
	// Index 255 is transparent in the over mode only.
	EXPECT_NE(layer::WindowPixel(fWindow, 140, 10), kWhite);
	EXPECT_EQ(layer::WindowPixel(fWindow, 143, 10), kWhite);
	EXPECT_NE(layer::WindowPixel(fWindow, 153, 10), kWhite);

	ASSERT_TRUE(fWindow->Lock());
	float width = shapes->width;
	BPoint pen = shapes->penAfter;
	fWindow->Unlock();
	EXPECT_GT(width, 40);
	EXPECT_FLOAT_EQ(pen.x, 10 + width);
	// Counts inked pixels around the baseline at row 70 instead of comparing single ones, as glyph
	// shapes depend on the font.
	int32 inked = 0;
	for (int32 x = 10; x < 10 + int32(width); x++) {
		for (int32 y = 58; y <= 72; y++) {
			if (layer::WindowPixel(fWindow, x, y) != kWhite)
				inked++;
		}
	}
	EXPECT_GT(inked, 30);
	EXPECT_EQ(layer::WindowPixel(fWindow, 12 + int32(width), 66), kWhite);
}

TEST_F(ViewTest, RoutesTheMouseToTheDeepestViewWithTransit)
{
	MakeWindow();
	auto* outer = new ProbeView(BRect(10, 10, 109, 89), "outer");
	auto* inner = new ProbeView(BRect(20, 20, 59, 49), "inner");
	outer->AddChild(inner);
	fWindow->AddChild(outer);
	Show();
	// inner covers 30 to 69 by 30 to 59 in the window, so (15, 15) hits outer alone and (35, 35)
	// hits inner.
	layer::SendMouseMoved(fWindow, BPoint(15, 15));
	layer::SendMouseMoved(fWindow, BPoint(35, 35));
	layer::SendMouseMoved(fWindow, BPoint(36, 35));
	layer::SendMouseDown(fWindow, BPoint(36, 35));
	layer::SendMouseUp(fWindow, BPoint(36, 35));
	layer::SendMouseMoved(fWindow, BPoint(15, 15));
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	Locked([&] {
		EXPECT_EQ(outer->events,
			(std::vector<std::string>{"entered", "exited", "entered"}));
		EXPECT_EQ(inner->events,
			(std::vector<std::string>{"entered", "inside", "down", "up", "exited"}));
		// 36 - 10 - 20 = 6 and 35 - 10 - 20 = 5. The later exit does not disturb this, since moves
		// go to movedTo.
		EXPECT_EQ(inner->lastPoint, BPoint(6, 5));
	});
}

TEST_F(ViewTest, SendsKeysWheelAndEditCommandsWhereTheyBelong)
{
	MakeWindow();
	auto* first = new ProbeView(BRect(0, 0, 49, 49), "first", B_FOLLOW_NONE,
		B_WILL_DRAW | B_NAVIGABLE);
	auto* second = new ProbeView(BRect(50, 0, 99, 49), "second", B_FOLLOW_NONE,
		B_WILL_DRAW | B_NAVIGABLE);
	fWindow->AddChild(first);
	fWindow->AddChild(second);
	Show();
	Locked([&] { first->MakeFocus(true); });
	layer::SendKey(fWindow, "a");
	layer::SendKey(fWindow, "\t");
	layer::SendKey(fWindow, "b");
	// The command follows the focus, by now on second, while the wheel goes to first, the view
	// under the pointer.
	fWindow->PostMessage(B_COPY);
	layer::SendMouseMoved(fWindow, BPoint(10, 10));
	layer::SendWheel(fWindow, 2.0f);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	Locked([&] {
		EXPECT_EQ(first->keys, "a\t");
		EXPECT_EQ(second->keys, "b");
		EXPECT_TRUE(second->IsFocus());
		EXPECT_EQ(fWindow->CurrentFocus(), second);
		EXPECT_NE(std::find(second->messages.begin(), second->messages.end(), uint32(B_COPY)),
			second->messages.end());
		EXPECT_FLOAT_EQ(first->wheel, 2.0f);
	});
}

TEST_F(ViewTest, DroppedFilesArriveAtTheViewUnderThePoint)
{
	MakeWindow();
	auto* target = new ProbeView(BRect(10, 10, 99, 89), "target");
	fWindow->AddChild(target);
	Show();
	entry_ref refs[2];
	refs[0].SetPath("/boot/home/people/Ann");
	refs[1].SetPath("/boot/home/people/Bob");
	layer::DropRefs(fWindow, BPoint(20, 20), refs, 2);
	ASSERT_TRUE(layer::SyncWindow(fWindow));
	Locked([&] {
		ASSERT_FALSE(target->messages.empty());
		EXPECT_EQ(target->messages.back(), uint32(B_SIMPLE_DATA));
		EXPECT_EQ(target->refCount, 2);
	});
}

TEST_F(ViewTest, PulsesFollowTheClock)
{
	MakeWindow();
	auto* pulsing = new ProbeView(BRect(0, 0, 9, 9), "pulsing", B_FOLLOW_NONE,
		B_WILL_DRAW | B_PULSE_NEEDED);
	auto* quiet = new ProbeView(BRect(10, 0, 19, 9), "quiet");
	fWindow->AddChild(pulsing);
	fWindow->AddChild(quiet);
	fWindow->SetPulseRate(1000000);
	Show();
	for (int i = 0; i < 3; i++) {
		// Read before the clock moves, or a pulse that comes at once would be missed.
		int32 before = pulsing->pulses.load();
		layer::AdvanceClock(1000000);
		// The window's thread delivers the pulse, so wait until the count changes, with 2000 tries
		// as the bound that ends a failing test.
		for (int spin = 0; spin < 2000 && pulsing->pulses.load() == before; spin++)
			layer::SyncWindow(fWindow, 10000);
		EXPECT_GT(pulsing->pulses.load(), before);
	}
	EXPECT_EQ(quiet->pulses.load(), 0);
}
