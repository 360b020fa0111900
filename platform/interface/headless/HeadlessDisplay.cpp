/*
 * Answers display queries from atomic settings instead of a real screen, and hands out
 * HeadlessWindow objects that merely record what they are told.
 */
#include "HeadlessDisplay.h"

#include "HeadlessWindow.h"

namespace layer {

std::atomic<int32> HeadlessDisplay::sWorkspaces{4};
std::atomic<int32> HeadlessDisplay::sCurrent{0};
std::atomic<int32> HeadlessDisplay::sBells{0};
std::atomic<int32> HeadlessDisplay::sScreenWidth{1024};
std::atomic<int32> HeadlessDisplay::sScreenHeight{768};

BRect HeadlessDisplay::ScreenFrame()
{
	// BRect edges are inclusive, hence the minus one: 1024 by 768 gives right 1023 and bottom 767.
	return BRect(0, 0, float(sScreenWidth.load() - 1), float(sScreenHeight.load() - 1));
}

void HeadlessDisplay::ActivateWorkspace(int32 workspace)
{
	// A workspace out of range is ignored: with 4 workspaces, 0 to 3 are taken.
	if (workspace >= 0 && workspace < sWorkspaces.load())
		sCurrent = workspace;
}

std::unique_ptr<HostWindow> HeadlessDisplay::CreateWindow(BWindow*, const HostWindowSetup& setup)
{
	return std::make_unique<HeadlessWindow>(setup);
}

std::unique_ptr<HostDisplay> CreateHeadlessDisplay()
{
	return std::make_unique<HeadlessDisplay>();
}

}  // namespace layer
