/*
 * A multi-line editor for UTF-8 text, kept as one byte string in fText. _Layout splits it into
 * fLines, a table of byte ranges that the geometry methods use to convert between offsets, lines
 * and points, so it must run again after the text, font or text rectangle changes. Typing,
 * inserting, deleting and pasting meet in _Replace, which filters the input, changes the text
 * through the InsertText and DeleteText hooks, then updates caret, layout and scrolling. The
 * selection runs from fSelStart to fSelEnd, with fAnchor as its fixed end.
 */
#include "TextView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AppDefs.h"
#include "Clipboard.h"
#include "Message.h"
#include "ScrollBar.h"
#include "Window.h"

namespace {

layer::ArchivableRegistration sRegistration("BTextView", BTextView::Instantiate);

bool IsContinuation(char c)
{
	// UTF-8 continuation bytes have the bit form 10xxxxxx. Skipping them keeps offsets at the
	// start of a character.
	return (uint8(c) & 0xc0) == 0x80;
}

bool IsWordChar(char c)
{
	// Bytes from 0x80 up count as word characters, so an accented letter does not split a word on
	// double-click. The casts matter because isalnum is undefined for most negative values.
	return isalnum(uint8(c)) || uint8(c) >= 0x80 || c == '_';
}

}  // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS | B_NAVIGABLE)
{
	_Init(textRect);
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* initialFont,
	const rgb_color* initialColor, uint32 resizingMode, uint32 flags)
	:
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS | B_NAVIGABLE)
{
	// Set before _Init, so that the first layout already measures with this font.
	if (initialFont != nullptr)
		BView::SetFont(initialFont);
	_Init(textRect);
	if (initialColor != nullptr)
		fTextColor = *initialColor;
}

BTextView::BTextView(BMessage* archive)
	:
	BView(archive)
{
	BRect textRect = Bounds();
	if (archive != nullptr)
		archive->FindRect("_trect", &textRect);
	_Init(textRect);
	const char* text = nullptr;
	if (archive != nullptr && archive->FindString("_text", &text) == B_OK && text != nullptr)
		SetText(text);
	bool value;
	// The archive stores the negated flag, so it is inverted here and in Archive alike.
	if (archive != nullptr && archive->FindBool("_nedit", &value) == B_OK)
		fEditable = !value;
	if (archive != nullptr && archive->FindBool("_nsel", &value) == B_OK)
		fSelectable = !value;
	if (archive != nullptr && archive->FindBool("_wrap", &value) == B_OK)
		fWordWrap = value;
	int32 max;
	if (archive != nullptr && archive->FindInt32("_max", &max) == B_OK)
		fMaxBytes = max;
	// SetText laid the text out before the wrap flag was read, so the lines are built again.
	_Layout();
}

void BTextView::_Init(BRect textRect)
{
	fTextRect = textRect;
	fTextColor = ui_color(B_DOCUMENT_TEXT_COLOR);
	SetViewUIColor(B_DOCUMENT_BACKGROUND_COLOR);
	SetLowUIColor(B_DOCUMENT_BACKGROUND_COLOR);
	_Layout();
}

BTextView::~BTextView() = default;

BArchivable* BTextView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BTextView"))
		return nullptr;
	return new BTextView(archive);
}

status_t BTextView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddString("_text", fText.c_str());
	archive->AddRect("_trect", fTextRect);
	archive->AddBool("_nedit", !fEditable);
	archive->AddBool("_nsel", !fSelectable);
	archive->AddBool("_wrap", fWordWrap);
	archive->AddInt32("_max", fMaxBytes);
	return B_OK;
}

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	_Layout();
	_UpdateScrollBars();
}

// #pragma mark - layout

float BTextView::_Width(int32 start, int32 end) const
{
	if (end <= start)
		return 0;
	BFont font;
	GetFont(&font);
	float width = 0;
	int32 run = start;
	for (int32 i = start; i < end; i++) {
		if (fText[size_t(i)] == '\t') {
			width += font.StringWidth(fText.c_str() + run, i - run);
			// A tab moves to the next stop, counted from start. With stops every 40 pixels, a
			// width of 25 becomes 40, and a width of exactly 40 becomes 80.
			width = (floorf(width / fTabWidth) + 1) * fTabWidth;
			run = i + 1;
		}
	}
	width += font.StringWidth(fText.c_str() + run, end - run);
	return width;
}

// Rebuilds the whole line table and the font metrics. Even empty text yields one line, which the
// clamps to CountLines() - 1 elsewhere depend on. A newline belongs to no line: "ab\ncd" gives {0,
// 2} and {3, 5}, and a trailing newline adds an empty last line.
void BTextView::_Layout()
{
	BFont font;
	GetFont(&font);
	font_height fh;
	font.GetHeight(&fh);
	fAscent = ceilf(fh.ascent);
	fLineHeight = ceilf(fh.ascent + fh.descent + fh.leading);
	fLines.clear();
	float available = fTextRect.Width();
	int32 length = int32(fText.size());
	int32 start = 0;
	while (true) {
		int32 paragraphEnd = start;
		while (paragraphEnd < length && fText[size_t(paragraphEnd)] != '\n')
			paragraphEnd++;
		int32 lineStart = start;
		if (fWordWrap && available > 0) {
			while (lineStart < paragraphEnd && _Width(lineStart, paragraphEnd) > available) {
				// The longest run of whole words that fits; a single long word is cut.
				int32 breakAt = -1;
				int32 i = lineStart;
				int32 lastFit = lineStart;
				while (i < paragraphEnd) {
					int32 next = _NextChar(i);
					if (_Width(lineStart, next) > available)
						break;
					lastFit = next;
					// Breaks fall after a space, which stays on the upper line. If five characters
					// of "one two" fit, the lines are {0, 4} and {4, 7}.
					if (fText[size_t(i)] == ' ')
						breakAt = next;
					i = next;
				}
				// Taking at least one character, even when none fits, guarantees progress;
				// otherwise a very narrow text rectangle would loop forever.
				int32 end = breakAt > lineStart ? breakAt : std::max(lastFit, _NextChar(lineStart));
				fLines.push_back({lineStart, end});
				lineStart = end;
			}
		}
		fLines.push_back({lineStart, paragraphEnd});
		if (paragraphEnd >= length)
			break;
		start = paragraphEnd + 1;
	}
}

void BTextView::_UpdateScrollBars()
{
	BRect bounds = Bounds();
	// The top inset is counted twice to leave an equal margin below the text.
	float height = TextHeight(0, CountLines() - 1) + fTextRect.top * 2;
	if (BScrollBar* bar = ScrollBar(B_VERTICAL)) {
		// Height() is one less than the number of pixel rows. A 100 row view has a height of 99,
		// so 250 pixels of text scroll from 0 to 150 with a proportion of 0.4.
		float max = std::max(0.0f, height - bounds.Height() - 1);
		bar->SetRange(0, max);
		bar->SetProportion(height > 0 ? std::min(1.0f, (bounds.Height() + 1) / height) : 1);
		// A page step keeps one line of the previous page visible: 100 rows with 14 pixel lines
		// move by 86.
		bar->SetSteps(fLineHeight, std::max(fLineHeight, bounds.Height() + 1 - fLineHeight));
	}
	if (BScrollBar* bar = ScrollBar(B_HORIZONTAL)) {
		float width = fTextRect.Width();
		for (int32 i = 0; i < CountLines(); i++)
			width = std::max(width, LineWidth(i));
		bar->SetRange(0, std::max(0.0f, width + fTextRect.left * 2 - bounds.Width() - 1));
		bar->SetSteps(fLineHeight, bounds.Width());
	}
}

float BTextView::_LineTop(int32 line) const
{
	return fTextRect.top + float(line) * fLineHeight;
}

float BTextView::_LineX(const Line& line) const
{
	if (fAlignment == B_ALIGN_LEFT)
		return fTextRect.left;
	float width = _Width(line.start, line.end);
	if (fAlignment == B_ALIGN_RIGHT)
		return fTextRect.right - width;
	return floorf(fTextRect.left + (fTextRect.Width() - width) / 2);
}

int32 BTextView::_PreviousChar(int32 offset) const
{
	if (offset <= 0)
		return 0;
	// Steps back one byte, then on to the lead byte, so a two-byte character ending at offset 2
	// gives 0.
	offset--;
	while (offset > 0 && IsContinuation(fText[size_t(offset)]))
		offset--;
	return offset;
}

int32 BTextView::_NextChar(int32 offset) const
{
	int32 length = int32(fText.size());
	if (offset >= length)
		return length;
	offset++;
	while (offset < length && IsContinuation(fText[size_t(offset)]))
		offset++;
	return offset;
}

// #pragma mark - geometry

int32 BTextView::CountLines() const
{
	return int32(fLines.size());
}

int32 BTextView::LineAt(int32 offset) const
{
	offset = std::clamp(offset, 0, TextLength());
	for (int32 i = 0; i < CountLines(); i++) {
		const Line& line = fLines[size_t(i)];
		bool last = i == CountLines() - 1;
		if (offset < line.end || (offset == line.end && (last || fLines[size_t(i + 1)].start > offset)))
			return i;
		if (offset >= line.end && !last && fLines[size_t(i + 1)].start > offset)
			return i;
	}
	return CountLines() - 1;
}

int32 BTextView::LineAt(BPoint point) const
{
	int32 line = int32(floorf((point.y - fTextRect.top) / fLineHeight));
	// Points above or below the text map to the first or last line.
	return std::clamp(line, 0, CountLines() - 1);
}

int32 BTextView::CurrentLine() const
{
	return LineAt(fSelStart);
}

void BTextView::GoToLine(int32 lineNumber)
{
	lineNumber = std::clamp(lineNumber, 0, CountLines() - 1);
	Select(fLines[size_t(lineNumber)].start, fLines[size_t(lineNumber)].start);
}

BPoint BTextView::PointAt(int32 offset, float* height) const
{
	offset = std::clamp(offset, 0, TextLength());
	int32 lineIndex = LineAt(offset);
	const Line& line = fLines[size_t(lineIndex)];
	if (height != nullptr)
		*height = fLineHeight;
	// The result is the top left corner of the character in view coordinates, not its baseline.
	return BPoint(_LineX(line) + _Width(line.start, std::min(offset, line.end)),
		_LineTop(lineIndex));
}

int32 BTextView::OffsetAt(BPoint point) const
{
	// Points above the text give its start and points below give its end, so a drag past either
	// edge selects all the way.
	if (point.y < fTextRect.top)
		return 0;
	int32 lineIndex = int32(floorf((point.y - fTextRect.top) / fLineHeight));
	if (lineIndex >= CountLines())
		return TextLength();
	const Line& line = fLines[size_t(lineIndex)];
	float x = _LineX(line);
	int32 offset = line.start;
	while (offset < line.end) {
		int32 next = _NextChar(offset);
		float width = _Width(offset, next);
		// The nearer side of a character wins. For one that starts at x = 10 and is 8 wide, 13
		// lands before it and 14 after it.
		if (point.x < x + width / 2)
			return offset;
		x += width;
		offset = next;
	}
	return line.end;
}

int32 BTextView::OffsetAt(int32 line) const
{
	if (line < 0)
		return 0;
	if (line >= CountLines())
		return TextLength();
	return fLines[size_t(line)].start;
}

float BTextView::LineWidth(int32 lineNumber) const
{
	if (lineNumber < 0 || lineNumber >= CountLines())
		return 0;
	const Line& line = fLines[size_t(lineNumber)];
	return _Width(line.start, line.end);
}

float BTextView::LineHeight(int32) const
{
	return fLineHeight;
}

float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	startLine = std::max(0, startLine);
	endLine = std::min(CountLines() - 1, endLine);
	if (endLine < startLine)
		return 0;
	return float(endLine - startLine + 1) * fLineHeight;
}

// #pragma mark - text

void BTextView::SetText(const char* text, const text_run_array* runs)
{
	SetText(text, text != nullptr ? int32(strlen(text)) : 0, runs);
}

// Calls the hooks directly rather than _Replace, so the character filter and byte limit play no
// part. The length is an upper bound, as copying stops at the first NUL. Caret and scroll position
// return to the start.
void BTextView::SetText(const char* text, int32 length, const text_run_array* runs)
{
	if (!fText.empty())
		DeleteText(0, TextLength());
	if (text != nullptr && length > 0)
		InsertText(text, int32(strnlen(text, size_t(length))), 0, runs);
	fSelStart = fSelEnd = fAnchor = 0;
	_Layout();
	_UpdateScrollBars();
	ScrollTo(BPoint(0, 0));
	Invalidate();
}

void BTextView::Insert(const char* text, const text_run_array* runs)
{
	Insert(text, text != nullptr ? int32(strlen(text)) : 0, runs);
}

void BTextView::Insert(const char* text, int32 length, const text_run_array*)
{
	if (text == nullptr || length <= 0)
		return;
	// Inserts in front of a selection without replacing it; the caret ends up behind the new text.
	_Replace(fSelStart, fSelStart, text, int32(strnlen(text, size_t(length))));
}

void BTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array*)
{
	if (text == nullptr || length <= 0)
		return;
	offset = std::clamp(offset, 0, TextLength());
	_Replace(offset, offset, text, int32(strnlen(text, size_t(length))));
}

void BTextView::Delete()
{
	if (fSelStart != fSelEnd)
		_Replace(fSelStart, fSelEnd, "", 0);
}

void BTextView::Delete(int32 startOffset, int32 endOffset)
{
	startOffset = std::clamp(startOffset, 0, TextLength());
	endOffset = std::clamp(endOffset, startOffset, TextLength());
	if (endOffset > startOffset)
		_Replace(startOffset, endOffset, "", 0);
}

// This hook and DeleteText change nothing but fText. Caret, layout and redraw are left to the
// caller, so an override can watch edits without repeating that work.
void BTextView::InsertText(const char* text, int32 length, int32 offset,
	const text_run_array*)
{
	offset = std::clamp(offset, 0, TextLength());
	fText.insert(size_t(offset), text, size_t(length));
}

void BTextView::DeleteText(int32 fromOffset, int32 toOffset)
{
	fromOffset = std::clamp(fromOffset, 0, TextLength());
	toOffset = std::clamp(toOffset, fromOffset, TextLength());
	fText.erase(size_t(fromOffset), size_t(toOffset - fromOffset));
}

void BTextView::_Replace(int32 start, int32 end, const char* text, int32 length)
{
	start = std::clamp(start, 0, TextLength());
	end = std::clamp(end, start, TextLength());
	// Copied before fText changes, so the argument may point into the view's own text.
	std::string insert(text, size_t(length));
	if (!fDisallowed.empty()) {
		std::string kept;
		for (char c : insert) {
			if (std::find(fDisallowed.begin(), fDisallowed.end(), uint32(uint8(c)))
				== fDisallowed.end())
				kept += c;
		}
		insert = kept;
	}
	// Bytes about to be replaced count as free. With a limit of 10, 8 bytes present and 3 of them
	// selected, room is 5, so a 7 byte insertion is cut to 5.
	int32 room = fMaxBytes - (TextLength() - (end - start));
	if (room < int32(insert.size())) {
		int32 cut = std::max(0, room);
		// If the first dropped byte is a continuation byte, the cut would split a character, so it
		// moves back to that character's start.
		while (cut > 0 && IsContinuation(insert[size_t(cut)]))
			cut--;
		insert.resize(size_t(cut));
	}
	if (end > start)
		DeleteText(start, end);
	if (!insert.empty())
		InsertText(insert.c_str(), int32(insert.size()), start, nullptr);
	// The caret goes behind the insertion and the selection collapses. This and _Layout must
	// precede ScrollToOffset, which looks positions up in the line table.
	fSelStart = fSelEnd = fAnchor = start + int32(insert.size());
	_Layout();
	_UpdateScrollBars();
	ScrollToOffset(fSelEnd);
	Invalidate();
}

// The buffer needs room for length + 1 bytes because of the closing NUL. Range values are clamped,
// so fewer bytes than requested may be copied.
void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	if (buffer == nullptr)
		return;
	offset = std::clamp(offset, 0, TextLength());
	length = std::clamp(length, 0, TextLength() - offset);
	memcpy(buffer, fText.c_str() + offset, size_t(length));
	buffer[length] = '\0';
}

uint8 BTextView::ByteAt(int32 offset) const
{
	if (offset < 0 || offset >= TextLength())
		return 0;
	return uint8(fText[size_t(offset)]);
}

// #pragma mark - selection and clipboard

void BTextView::Select(int32 startOffset, int32 endOffset)
{
	if (!fSelectable)
		return;
	startOffset = std::clamp(startOffset, 0, TextLength());
	endOffset = std::clamp(endOffset, 0, TextLength());
	if (startOffset > endOffset)
		std::swap(startOffset, endOffset);
	// Both ends widen to whole characters: the start moves back and the end forward until neither
	// sits on a continuation byte.
	while (startOffset > 0 && startOffset < TextLength()
		&& IsContinuation(fText[size_t(startOffset)]))
		startOffset--;
	while (endOffset < TextLength() && IsContinuation(fText[size_t(endOffset)]))
		endOffset++;
	if (startOffset == fSelStart && endOffset == fSelEnd)
		return;
	fSelStart = startOffset;
	fSelEnd = endOffset;
	// Anchoring at the start means a following shift-move drags the end.
	fAnchor = startOffset;
	Invalidate();
}

void BTextView::SelectAll()
{
	Select(0, TextLength());
}

void BTextView::GetSelection(int32* start, int32* end) const
{
	if (start != nullptr)
		*start = fSelStart;
	if (end != nullptr)
		*end = fSelEnd;
}

void BTextView::Cut(BClipboard* clipboard)
{
	if (!fEditable)
		return;
	Copy(clipboard);
	Delete();
}

void BTextView::Copy(BClipboard* clipboard)
{
	// Lock comes last in the condition, so an early return never leaves the clipboard locked.
	if (clipboard == nullptr || fSelStart == fSelEnd || !clipboard->Lock())
		return;
	clipboard->Clear();
	if (BMessage* data = clipboard->Data()) {
		data->AddData("text/plain", B_MIME_TYPE, fText.c_str() + fSelStart,
			ssize_t(fSelEnd - fSelStart));
		clipboard->Commit();
	}
	clipboard->Unlock();
}

void BTextView::Paste(BClipboard* clipboard)
{
	if (clipboard == nullptr || !fEditable || !clipboard->Lock())
		return;
	const void* text = nullptr;
	ssize_t length = 0;
	BMessage* data = clipboard->Data();
	// The found data belongs to the clipboard's message, so it is copied while the lock is held.
	// The edit runs after unlocking, which keeps overridden hooks from being called under the
	// lock.
	std::string copy;
	if (data != nullptr
		&& data->FindData("text/plain", B_MIME_TYPE, &text, &length) == B_OK && length > 0)
		copy.assign(static_cast<const char*>(text), size_t(length));
	clipboard->Unlock();
	if (!copy.empty())
		_Replace(fSelStart, fSelEnd, copy.c_str(), int32(copy.size()));
}

void BTextView::Clear()
{
	Delete();
}

bool BTextView::AcceptsPaste(BClipboard* clipboard)
{
	if (!fEditable || clipboard == nullptr || !clipboard->Lock())
		return false;
	bool has = clipboard->Data() != nullptr
		&& clipboard->Data()->HasData("text/plain", B_MIME_TYPE);
	clipboard->Unlock();
	return has;
}

// #pragma mark - look

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (font != nullptr)
		BView::SetFont(font, mode);
	if (color != nullptr)
		fTextColor = *color;
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

void BTextView::SetFontAndColor(int32, int32, const BFont* font, uint32 mode,
	const rgb_color* color)
{
	// One font and one colour serve the whole text, so the offsets have no effect.
	SetFontAndColor(font, mode, color);
}

void BTextView::GetFontAndColor(int32, BFont* font, rgb_color* color) const
{
	if (font != nullptr)
		GetFont(font);
	if (color != nullptr)
		*color = fTextColor;
}

void BTextView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

void BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

void BTextView::SetInsets(float left, float top, float right, float bottom)
{
	BRect bounds = Bounds();
	SetTextRect(BRect(bounds.left + left, bounds.top + top, bounds.right - right,
		bounds.bottom - bottom));
}

void BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	// Without selection the caret returns to the start, so no stale highlight remains.
	if (!selectable)
		fSelStart = fSelEnd = fAnchor = 0;
	Invalidate();
}

void BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	Invalidate();
}

void BTextView::SetWordWrap(bool wrap)
{
	fWordWrap = wrap;
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

void BTextView::SetMaxBytes(int32 max)
{
	fMaxBytes = std::max(0, max);
	if (TextLength() > fMaxBytes) {
		// Existing text is shortened at a character boundary. With a limit of 4, three ASCII
		// letters followed by a two-byte character keep just the 3 letters.
		int32 cut = fMaxBytes;
		while (cut > 0 && IsContinuation(fText[size_t(cut)]))
			cut--;
		DeleteText(cut, TextLength());
		fSelStart = std::min(fSelStart, cut);
		fSelEnd = std::min(fSelEnd, cut);
		_Layout();
		Invalidate();
	}
}

void BTextView::DisallowChar(uint32 character)
{
	if (std::find(fDisallowed.begin(), fDisallowed.end(), character) == fDisallowed.end())
		fDisallowed.push_back(character);
}

void BTextView::AllowChar(uint32 character)
{
	fDisallowed.erase(std::remove(fDisallowed.begin(), fDisallowed.end(), character),
		fDisallowed.end());
}

void BTextView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	// Line positions are worked out from the alignment when needed, so the line table stays valid.
	Invalidate();
}

// #pragma mark - scrolling

void BTextView::ScrollToOffset(int32 offset)
{
	if (Window() == nullptr)
		return;
	BRect bounds = Bounds();
	BPoint point = PointAt(offset);
	float x = bounds.left;
	float y = bounds.top;
	// Scrolls just far enough, keeping the top inset as a margin. For bounds 0 to 99, an inset of
	// 4 and a 14 pixel line at y = 98, the new top is 98 + 14 - 99 - 1 + 4 = 16.
	if (point.y < bounds.top)
		y = point.y - fTextRect.top;
	else if (point.y + fLineHeight > bounds.bottom + 1)
		y = point.y + fLineHeight - bounds.Height() - 1 + fTextRect.top;
	// Sideways scrolling applies to unwrapped text only. Moving left reveals an extra third of the
	// width, so the view does not scroll again at each character.
	if (!fWordWrap) {
		if (point.x < bounds.left + fTextRect.left)
			x = std::max(0.0f, point.x - fTextRect.left - bounds.Width() / 3);
		else if (point.x > bounds.right - fTextRect.left)
			x = point.x - bounds.Width() + fTextRect.left + 2;
	}
	y = std::max(0.0f, y);
	x = std::max(0.0f, x);
	if (x != bounds.left || y != bounds.top)
		ScrollTo(BPoint(x, y));
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(fSelStart);
}

void BTextView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	_Layout();
	_UpdateScrollBars();
	Invalidate();
}

// #pragma mark - drawing and input

void BTextView::Draw(BRect updateRect)
{
	rgb_color background = ViewColor();
	rgb_color selection = tint_color(background, B_DARKEN_2_TINT);
	if (!IsFocus())
		selection = tint_color(background, B_DARKEN_1_TINT);
	int32 first = std::max(0, int32(floorf((updateRect.top - fTextRect.top) / fLineHeight)));
	int32 last = std::min(CountLines() - 1,
		int32(floorf((updateRect.bottom - fTextRect.top) / fLineHeight)));
	SetLowColor(background);
	for (int32 i = first; i <= last; i++) {
		const Line& line = fLines[size_t(i)];
		float top = _LineTop(i);
		float x = _LineX(line);
		int32 selStart = std::max(fSelStart, line.start);
		int32 selEnd = std::min(fSelEnd, line.end);
		// The second half of the test covers lines where no character is selected but the
		// selection continues past the end, such as an empty line; the widening to the right edge
		// below makes them visible.
		if (fSelStart != fSelEnd && selStart <= selEnd
			&& (selStart < selEnd || (fSelEnd > line.end && fSelStart <= line.end))) {
			float left = x + _Width(line.start, selStart);
			float right = x + _Width(line.start, selEnd);
			if (fSelEnd > line.end && i < CountLines() - 1)
				right = std::max(right, fTextRect.right);
			SetHighColor(selection);
			FillRect(BRect(left, top, std::max(left, right - 1), top + fLineHeight - 1));
		}
		if (line.end <= line.start)
			continue;
		SetHighColor(fTextColor);
		SetDrawingMode(B_OP_OVER);
		if (fHideTyping) {
			std::string hidden(size_t(line.end - line.start), '*');
			DrawString(hidden.c_str(), BPoint(x, top + fAscent));
		} else {
			// Tabs move the pen to the next stop; everything else is drawn in runs.
			int32 run = line.start;
			// Runs one step past the last character to flush the final run. The end test comes
			// first, so that extra step reads no text.
			for (int32 j = line.start; j <= line.end; j++) {
				if (j == line.end || fText[size_t(j)] == '\t') {
					if (j > run)
						DrawString(fText.c_str() + run, j - run,
							BPoint(x + _Width(line.start, run), top + fAscent));
					run = j + 1;
				}
			}
		}
		SetDrawingMode(B_OP_COPY);
	}
	// The caret appears only in a focused, editable view of an active window, and not while text
	// is selected.
	if (IsFocus() && fEditable && fSelStart == fSelEnd && Window() != nullptr
		&& Window()->IsActive()) {
		BPoint caret = PointAt(fSelStart);
		SetHighColor(fTextColor);
		StrokeLine(BPoint(caret.x, caret.y), BPoint(caret.x, caret.y + fLineHeight - 1));
	}
}

void BTextView::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BTextView::MouseDown(BPoint where)
{
	if (!fSelectable && !fEditable)
		return;
	if (!IsFocus())
		MakeFocus(true);
	if (!fSelectable)
		return;
	int32 clicks = 1;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	int32 offset = OffsetAt(where);
	// Double-click grows the range in both directions over word characters. It and the
	// triple-click case return before fSelecting is set, so dragging on from them does not extend
	// the selection.
	if (clicks == 2) {
		int32 start = offset;
		int32 end = offset;
		while (start > 0 && IsWordChar(fText[size_t(start - 1)]))
			start--;
		while (end < TextLength() && IsWordChar(fText[size_t(end)]))
			end++;
		Select(start, end);
		return;
	}
	if (clicks >= 3) {
		int32 line = LineAt(offset);
		Select(fLines[size_t(line)].start, fLines[size_t(line)].end);
		return;
	}
	if ((modifiers() & B_SHIFT_KEY) != 0)
		_MoveCaret(offset, true);
	else {
		_MoveCaret(offset, false);
		fAnchor = offset;
	}
	fSelecting = true;
	// Keeps pointer events coming when the drag leaves the view, so the release is still seen and
	// ends the selection.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BTextView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!fSelecting)
		return;
	_MoveCaret(OffsetAt(where), true);
}

void BTextView::MouseUp(BPoint)
{
	fSelecting = false;
}

// Extending leaves fAnchor in place and sorts the two ends: with anchor 5, offset 2 selects 2 to
// 5, and a later offset 8 selects 5 to 8.
void BTextView::_MoveCaret(int32 offset, bool extend)
{
	offset = std::clamp(offset, 0, TextLength());
	int32 anchor = fAnchor;
	if (!extend) {
		fSelStart = fSelEnd = fAnchor = offset;
	} else {
		fSelStart = std::min(anchor, offset);
		fSelEnd = std::max(anchor, offset);
	}
	ScrollToOffset(offset);
	Invalidate();
}

void BTextView::_TypeText(const char* bytes, int32 length)
{
	_Replace(fSelStart, fSelEnd, bytes, length);
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	uint8 key = uint8(bytes[0]);
	bool shift = (modifiers() & B_SHIFT_KEY) != 0;
	int32 caret = fSelEnd == fAnchor ? fSelStart : fSelEnd;
	// The moving end of a selection is the one opposite the anchor. Shifted keys must continue
	// from there, or a selection made backwards would grow at the wrong side.
	if (fSelStart == fSelEnd)
		caret = fSelStart;
	else if (fAnchor == fSelStart)
		caret = fSelEnd;
	else
		caret = fSelStart;
	switch (key) {
		case B_BACKSPACE:
			if (!fEditable)
				break;
			if (fSelStart != fSelEnd)
				Delete();
			else if (fSelStart > 0)
				_Replace(_PreviousChar(fSelStart), fSelStart, "", 0);
			return;
		case B_DELETE:
			if (!fEditable)
				break;
			if (fSelStart != fSelEnd)
				Delete();
			else if (fSelStart < TextLength())
				_Replace(fSelStart, _NextChar(fSelStart), "", 0);
			return;
		case B_LEFT_ARROW:
			// An unshifted arrow collapses the selection to its edge on that side and moves no
			// further.
			if (!shift && fSelStart != fSelEnd)
				_MoveCaret(fSelStart, false);
			else
				_MoveCaret(_PreviousChar(caret), shift);
			return;
		case B_RIGHT_ARROW:
			if (!shift && fSelStart != fSelEnd)
				_MoveCaret(fSelEnd, false);
			else
				_MoveCaret(_NextChar(caret), shift);
			return;
		case B_UP_ARROW:
		case B_DOWN_ARROW:
		case B_PAGE_UP:
		case B_PAGE_DOWN:
		{
			BPoint point = PointAt(caret);
			float lines = (key == B_PAGE_UP || key == B_PAGE_DOWN)
				? std::max(1.0f, floorf(Bounds().Height() / fLineHeight)) : 1;
			bool up = key == B_UP_ARROW || key == B_PAGE_UP;
			// Page keys move by the number of whole lines that fit, at least one. Going past the
			// first or last line jumps to the start or end of the text.
			int32 line = LineAt(caret) + int32(up ? -lines : lines);
			if (line < 0)
				_MoveCaret(0, shift);
			else if (line >= CountLines())
				_MoveCaret(TextLength(), shift);
			else
				_MoveCaret(OffsetAt(BPoint(point.x, _LineTop(line) + 1)), shift);
			return;
		}
		case B_HOME:
			// Home and End use the laid-out line, so in wrapped text they stop at the wrap and not
			// at the paragraph.
			_MoveCaret(fLines[size_t(LineAt(caret))].start, shift);
			return;
		case B_END:
			_MoveCaret(fLines[size_t(LineAt(caret))].end, shift);
			return;
		case B_ENTER:
			if (fEditable) {
				_TypeText("\n", 1);
				return;
			}
			break;
		case B_TAB:
			if (fEditable) {
				_TypeText("\t", 1);
				return;
			}
			break;
		case B_ESCAPE:
		case B_INSERT:
		case B_FUNCTION_KEY:
			break;
		default:
			// All bytes are passed together, so a multi-byte character arrives whole. Remaining
			// control codes go to the base class.
			if (key >= 0x20 && fEditable) {
				_TypeText(bytes, numBytes);
				return;
			}
			break;
	}
	// Reached by keys this view did not use, including Enter, Tab and deletion keys when it is
	// read-only, so the base class can still act on them.
	BView::KeyDown(bytes, numBytes);
}

void BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_CUT:
			Cut(be_clipboard);
			return;
		case B_COPY:
			Copy(be_clipboard);
			return;
		case B_PASTE:
			Paste(be_clipboard);
			return;
		case B_SELECT_ALL:
			SelectAll();
			return;
		default:
			BView::MessageReceived(message);
	}
}
