// A replicant for the panel's tests: counts its pulses in a file named after it, noting
// whether each came on its window's thread, and removes itself on a pulse when asked.
#include <cstdio>
#include <cstring>
#include <string>

#include "Deskbar.h"
#include "File.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

class TestReplicant : public BView {
public:
	TestReplicant(BMessage* archive)
		: BView(archive),
		fRemoveAfter(archive->GetInt32("remove_after", -1))
	{
	}

	static BArchivable* Instantiate(BMessage* archive);

	void Pulse() override
	{
		fPulses++;
		bool onWindowThread = Window() != nullptr && Window()->Thread() == find_thread(nullptr);
		if (!onWindowThread)
			fOffThread++;
		std::string path = std::string("/boot/home/pulses-") + Name();
		char line[64];
		snprintf(line, sizeof(line), "%d %d\n", fPulses, fOffThread);
		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		file.Write(line, strlen(line));
		if (fPulses == fRemoveAfter)
			BDeskbar().RemoveItem(Name());
	}

	void Draw(BRect) override
	{
		SetHighColor(200, 0, 0);
		FillRect(Bounds());
	}

private:
	int fPulses = 0;
	int fOffThread = 0;
	int32 fRemoveAfter;
};

// Out of line, so that the panel finds it in the loaded program.
BArchivable* TestReplicant::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "TestReplicant"))
		return nullptr;
	return new TestReplicant(archive);
}

int main()
{
	return 0;
}
