// A window with one picker field, for the display test:
//   prints "ready X Y" (the screen point of the field's text) once drawn, and
//   "picked TEXT" when the picker delivered a value into the field, then quits.
#include <cstdio>

#include "Application.h"
#include "LabelTable.h"
#include "Message.h"
#include "MiniDate.h"
#include "TTextControl.h"
#include "Window.h"
#include "ZTLabel.h"

namespace {

constexpr uint32 kReady = 'rdy!';

class FieldWindow : public BWindow {
public:
	FieldWindow() : BWindow(BRect(100, 100, 499, 179), "Editor", B_TITLED_WINDOW, 0)
	{
		fField = new TTextControl(BRect(10, 20, 300, 40), "Start", 64, "2009/03/10 09:00",
			'Mod ', 'Inv ', true);
		AddChild(fField);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kReady:
			{
				UpdateIfNeeded();
				BView* text = fField->TextView();
				BPoint center = text->ConvertToScreen(
					BPoint(text->Bounds().Width() / 2, text->Bounds().Height() / 2));
				printf("ready %d %d\n", int(center.x), int(center.y));
				fflush(stdout);
				break;
			}
			case TD_PICKED:
				printf("picked %s\n", fField->Text());
				fflush(stdout);
				be_app->PostMessage(B_QUIT_REQUESTED);
				break;
			default:
				BWindow::MessageReceived(message);
				break;
		}
	}

private:
	TTextControl* fField;
};

class PickerFieldApp : public BApplication {
public:
	PickerFieldApp() : BApplication("application/x-vnd.Orvane-PickerFieldTest") {}

	void ReadyToRun() override
	{
		ZTLabel::getZTLabel("Orvane")->FillMirrorList(eLabel, true);
		auto* window = new FieldWindow;
		window->Show();
		window->PostMessage(kReady);
	}
};

}  // namespace

int main()
{
	PickerFieldApp app;
	app.Run();
	return 0;
}
