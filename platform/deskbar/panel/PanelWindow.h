#ifndef ORV_PANEL_WINDOW_H
#define ORV_PANEL_WINDOW_H

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Window.h"

class BMessageRunner;

// The bar at the top right of the screen that hosts the replicants side by side, each
// pulsed once a second on this window's thread.
class PanelWindow : public BWindow {
public:
	PanelWindow();
	~PanelWindow() override;

	// From the application's thread. AddReplicant takes the window's lock; the others
	// only read or mark the item table, so a replicant may remove itself from its own
	// handlers (the view goes once that handler has returned).
	status_t AddReplicant(BMessage* archive, int32* id);
	status_t RemoveReplicant(const char* name, int32 id);
	bool HasReplicant(const char* name, int32 id) const;
	int32 CountReplicants() const;
	status_t ReplicantID(const char* name, int32* id) const;
	status_t PostToReplicant(const char* name, BMessage* message);
	// The replicant's frame in the window.
	status_t ReplicantFrame(const char* name, BRect* frame);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Pulses delivered so far; waits (bounded) until `count` have been.
	int64 Pulses() const;
	bool WaitForPulses(int64 count, bigtime_t timeout);

private:
	struct Item {
		int32 id;
		std::string name;
		BView* view;  // owned by the window while attached
		bool removed;
	};

	int32 _Find(const char* name, int32 id) const;
	void _Pulse();
	void _Drop(int32 id);
	void _Layout();
	void _RestartPulses();

	mutable std::mutex fItemsLock;
	std::vector<Item> fItems;
	int32 fNextID;
	BView* fTray;
	std::unique_ptr<BMessageRunner> fPulseRunner;

	mutable std::mutex fPulseLock;
	std::condition_variable fPulsed;
	int64 fPulses;
};

#endif
