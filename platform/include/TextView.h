/*
 * Declares a text editor view that stores its text as one UTF-8 string and addresses it by byte
 * offset. Lines are kept as offset pairs into that string, so they hold only for the text they
 * were computed from. Input methods, clipboard methods and direct calls all change the same
 * string, and their changes meet in InsertText() and DeleteText(). The selection, too, is a pair
 * of offsets that must stay within the text.
 */
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <string>
#include <vector>

#include "View.h"

class BClipboard;

struct text_run {
	int32 offset;
	BFont font;
	rgb_color color;
};

struct text_run_array {
	int32 count;
	// Declared with one element but meant to hold `count` of them, so the memory must be allocated
	// larger: with count 3, two more text_run follow the struct.
	text_run runs[1];
};

// Editable, selectable UTF-8 text with word wrap, inside a text rectangle.
class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
		uint32 flags = B_WILL_DRAW | B_PULSE_NEEDED);
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
		const rgb_color* initialColor, uint32 resizingMode, uint32 flags);
	BTextView(BMessage* archive);
	virtual ~BTextView();

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* archive, bool deep = true) const override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;

	void SetText(const char* text, const text_run_array* runs = nullptr);
	void SetText(const char* text, int32 length, const text_run_array* runs = nullptr);
	void Insert(const char* text, const text_run_array* runs = nullptr);
	void Insert(const char* text, int32 length, const text_run_array* runs = nullptr);
	void Insert(int32 offset, const char* text, int32 length,
		const text_run_array* runs = nullptr);
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);

	// Points into fText, so it may dangle after an edit.
	const char* Text() const { return fText.c_str(); }
	// Bytes, not characters, as with every offset and length in this class.
	int32 TextLength() const { return int32(fText.size()); }
	void GetText(int32 offset, int32 length, char* buffer) const;
	uint8 ByteAt(int32 offset) const;
	int32 CountLines() const;
	int32 CurrentLine() const;
	void GoToLine(int32 lineNumber);

	virtual void Cut(BClipboard* clipboard);
	virtual void Copy(BClipboard* clipboard);
	virtual void Paste(BClipboard* clipboard);
	void Clear();
	virtual bool AcceptsPaste(BClipboard* clipboard);

	virtual void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* start, int32* end) const;

	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL,
		const rgb_color* color = nullptr);
	void SetFontAndColor(int32 start, int32 end, const BFont* font, uint32 mode = B_FONT_ALL,
		const rgb_color* color = nullptr);
	void GetFontAndColor(int32 offset, BFont* font, rgb_color* color = nullptr) const;

	BPoint PointAt(int32 offset, float* height = nullptr) const;
	int32 OffsetAt(BPoint point) const;
	// Takes a line and returns an offset, while LineAt(int32) does the reverse. Both use int32, so
	// the compiler will not notice a mix-up.
	int32 OffsetAt(int32 line) const;
	int32 LineAt(int32 offset) const;
	int32 LineAt(BPoint point) const;
	float LineWidth(int32 lineNumber = 0) const;
	float LineHeight(int32 lineNumber = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;

	void ScrollToOffset(int32 offset);
	void ScrollToSelection();

	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }
	void SetInsets(float left, float top, float right, float bottom);
	void SetStylable(bool stylable) { fStylable = stylable; }
	bool IsStylable() const { return fStylable; }
	// Only stores the width; nothing is laid out or redrawn by this call.
	void SetTabWidth(float width) { fTabWidth = width; }
	float TabWidth() const { return fTabWidth; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return fSelectable; }
	void MakeEditable(bool editable = true);
	bool IsEditable() const { return fEditable; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWordWrap; }
	// The limit is in bytes, so text with multi-byte characters reaches it after fewer characters.
	void SetMaxBytes(int32 max);
	int32 MaxBytes() const { return fMaxBytes; }
	void DisallowChar(uint32 character);
	void AllowChar(uint32 character);
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }
	void SetAutoindent(bool state) { fAutoindent = state; }
	bool DoesAutoindent() const { return fAutoindent; }
	// Sets a flag and leaves fText alone, so Text() still returns the real text.
	void HideTyping(bool enabled) { fHideTyping = enabled; }
	bool IsTypingHidden() const { return fHideTyping; }

protected:
	// Every change of the text passes through these two.
	virtual void InsertText(const char* text, int32 length, int32 offset,
		const text_run_array* runs);
	// A subclass that follows edits must override both. Since fText is private, an override has to
	// call the base version for the text to change.
	virtual void DeleteText(int32 fromOffset, int32 toOffset);

private:
	// For "ab", a line break and "cd", the lines are 0 to 2 and 3 to 5; the break at offset 2
	// belongs to neither. An empty line has start equal to end.
	struct Line {
		int32 start;
		int32 end;  // exclusive, without the line break
	};

	void _Init(BRect textRect);
	void _Layout();
	void _UpdateScrollBars();
	void _Replace(int32 start, int32 end, const char* text, int32 length);
	void _TypeText(const char* bytes, int32 length);
	void _MoveCaret(int32 offset, bool extend);
	// Carets must step by whole characters: before a two-byte character at offset 0 the next stop
	// is 2, since offset 1 would split it.
	int32 _PreviousChar(int32 offset) const;
	int32 _NextChar(int32 offset) const;
	float _LineTop(int32 line) const;
	float _LineX(const Line& line) const;
	float _Width(int32 start, int32 end) const;

	std::string fText;
	// Derived from fText, so it goes stale with each edit until the layout is done again.
	std::vector<Line> fLines;
	BRect fTextRect;
	// Equal start and end mean that nothing is selected, as at the beginning.
	int32 fSelStart = 0;
	int32 fSelEnd = 0;
	int32 fAnchor = 0;
	bool fEditable = true;
	bool fSelectable = true;
	bool fWordWrap = true;
	bool fStylable = false;
	bool fAutoindent = false;
	bool fHideTyping = false;
	bool fSelecting = false;
	// In effect no limit, since TextLength() is itself an int32.
	int32 fMaxBytes = INT32_MAX;
	float fTabWidth = 28;
	alignment fAlignment = B_ALIGN_LEFT;
	// Has no default in this class, unlike the fields around it, so construction has to set it.
	rgb_color fTextColor;
	std::vector<uint32> fDisallowed;
	float fLineHeight = 14;
	float fAscent = 11;
};

#endif
