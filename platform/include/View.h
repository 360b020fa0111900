/*
 * Declares the node of a window's view tree: a rectangle that draws, takes input and holds child
 * views. A parent owns its children through raw pointers, and a child keeps a pointer back to its
 * parent along with its place in the list, so a change to the tree has to keep both sides in step.
 * Drawing calls work from colours, pen, font and mode stored in the view, and reach the pixels
 * through a painter that is set only while the window draws the view.
 */
#ifndef _VIEW_H
#define _VIEW_H

#include <memory>
#include <vector>

#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Point.h"
#include "Rect.h"
#include "Region.h"

// Forward declarations are enough for types used here only through pointers and references. BFont
// is held by value in fFont, so its header has to be included.
class BBitmap;
class BMessage;
class BScrollBar;
class BScrollView;
class BWindow;
class Painter;
struct escapement_delta;

// SetMouseEventMask: the view gets these events until the mouse button goes up.
enum {
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002
};

// These go in the options argument of SetMouseEventMask, not in its mask. Both arguments are
// uint32 and the values overlap (1 is B_POINTER_EVENTS in one set and B_LOCK_WINDOW_FOCUS in the
// other), so the compiler accepts them swapped.
enum {
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004,
	B_FULL_POINTER_HISTORY = 0x00000008
};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	BView(BMessage* archive);
	virtual ~BView();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* archive, bool deep = true) const;

	// AttachedToWindow comes as a view joins the window, AllAttached once the views below it have
	// joined too. Set-up that depends on the children being attached belongs in the second.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();

	virtual void MessageReceived(BMessage* message);

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	bool RemoveSelf();

	BWindow* Window() const { return fWindow; }
	BView* Parent() const { return fParent; }
	BView* FindView(const char* name) const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void WindowActivated(bool active);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void TargetedByScrollView(BScrollView* scrollView);

	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);

	// Geometry: the frame is in the parent's coordinates, the bounds in the view's own.
	BRect Bounds() const;
	// Rectangles name their edge pixels, so a Width() of 99 covers 100 columns. An unscrolled view
	// with the frame (10, 20, 109, 69) has the bounds (0, 0, 99, 49).
	BRect Frame() const;
	// In these conversions the pointer forms return nothing and change the caller's point or
	// rectangle in place; the value forms leave the argument alone and return the result.
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;

	void MoveBy(float dh, float dv);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dh, float dv);
	void ResizeTo(float width, float height);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	void ScrollBy(float dh, float dv);
	void ScrollTo(float x, float y);
	// Only this overload is virtual. A subclass that overrides it hides the two-float form for
	// calls through the subclass, unless it adds a using declaration; the colour setters below
	// behave the same way.
	virtual void ScrollTo(BPoint where);
	BScrollBar* ScrollBar(orientation direction) const;

	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;

	uint32 Flags() const { return fFlags; }
	virtual void SetFlags(uint32 flags);
	uint32 ResizingMode() const { return fResizingMode; }
	virtual void SetResizingMode(uint32 mode);

	// Drawing state.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color ViewColor() const { return fViewColor; }
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color HighColor() const { return fHighColor; }
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255);
	rgb_color LowColor() const { return fLowColor; }
	void SetViewUIColor(color_which which, float tint = B_NO_TINT);
	void SetHighUIColor(color_which which, float tint = B_NO_TINT);
	void SetLowUIColor(color_which which, float tint = B_NO_TINT);
	// Takes the parent's view colour as view and low colour, unless they were set.
	void AdoptParentColors();

	virtual void SetPenSize(float size);
	float PenSize() const { return fPenSize; }
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const { return fDrawingMode; }
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void MovePenTo(BPoint where);
	void MovePenTo(float x, float y);
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const { return fPenLocation; }

	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// With one point given, the line starts at the pen location, so successive calls draw a
	// connected path.
	void StrokeLine(BPoint toPoint, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void DrawString(const char* string, escapement_delta* delta = nullptr);
	void DrawString(const char* string, BPoint location, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, BPoint location,
		escapement_delta* delta = nullptr);
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect destination);
	void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination);

	void Invalidate(BRect rect);
	void Invalidate();
	void Sync() const;
	void Flush() const;

	// Layer: the window-local rectangle this view may draw into (its frame clipped by its
	// parents), invalid when the view or a parent is hidden or the view is detached.
	BRect _VisibleRectInWindow() const;
	// Layer: whether the view's own code chose its colours, so that controls adopt their
	// parent's colours only when it did not.
	bool _HasViewColor() const { return fViewColorSet; }
	bool _HasLowColor() const { return fLowColorSet; }
	bool _HasHighColor() const { return fHighColorSet; }
	// The default setters store a colour without raising its "set" flag. After
	// _SetDefaultViewColor(grey), ViewColor() gives grey while _HasViewColor() still answers as
	// before, so a default never passes for a choice made by the view's own code.
	void _SetDefaultViewColor(rgb_color color) { fViewColor = color; }
	void _SetDefaultLowColor(rgb_color color) { fLowColor = color; }
	void _SetDefaultHighColor(rgb_color color) { fHighColor = color; }
	// Layer: the window draws a view through these.
	void _DrawTree(Painter& painter, const BRegion& dirtyInWindow);
	BView* _ViewAt(BPoint whereInView);
	void _Pulse();
	BPoint _OffsetInWindow() const;

private:
	// Friends can reach the private fields directly, so check these three classes as well before
	// changing what a field means.
	friend class BWindow;
	friend class BScrollBar;
	friend class BScrollView;

	void _InitData(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	void _Attach(BWindow* window);
	void _Detach();
	void _CallAllAttached();
	void _CallAllDetached();
	// The resizing mode decides what a change in the parent does. If the parent grows 20 wider, a
	// view following only the right edge moves by 20, while one following left and right stays put
	// and becomes 20 wider.
	void _ParentResizedBy(float dw, float dh);
	void _SetFrame(BRect frame);
	Painter* _BeginDraw();
	void _EndDraw(BRect touchedInView);
	void _ApplyState(Painter& painter) const;
	// Stored indexes must match positions in fChildren, so an insertion or removal calls for
	// renumbering from that place on. Taking child 1 out of four moves children 2 and 3 to places
	// 1 and 2.
	void _NumberChildrenFrom(size_t index);

	BRect fFrame;
	BPoint fOrigin;
	BView* fParent = nullptr;
	std::vector<BView*> fChildren;  // owned
	size_t fIndexInParent = 0;      // this view's place in its parent's fChildren
	// Null in a new view, so code that may run before the view is attached has to test Window().
	BWindow* fWindow = nullptr;
	uint32 fResizingMode = B_FOLLOW_NONE;
	uint32 fFlags = 0;
	// A number rather than a bool, which lets Hide and Show calls nest.
	int32 fHideLevel = 0;

	rgb_color fViewColor;
	rgb_color fHighColor;
	rgb_color fLowColor;
	float fPenSize = 1.0f;
	drawing_mode fDrawingMode = B_OP_COPY;
	source_alpha fSourceAlpha = B_PIXEL_ALPHA;
	alpha_function fAlphaFunction = B_ALPHA_OVERLAY;
	BPoint fPenLocation;
	BFont fFont;

	bool fViewColorSet = false;
	bool fLowColorSet = false;
	bool fHighColorSet = false;
	Painter* fPainter = nullptr;  // set while the window draws this view
	BScrollBar* fHorizontalBar = nullptr;
	BScrollBar* fVerticalBar = nullptr;
};

#endif
