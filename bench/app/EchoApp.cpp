// The other end of the round-trip benchmark: answers every 'ECHO' with the message itself.
#include "Application.h"
#include "Message.h"

namespace {

class EchoApp : public BApplication {
public:
	EchoApp() : BApplication("application/x-vnd.orvane-bench-echo") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'ECHO') {
			BMessage reply(*message);
			message->SendReply(&reply);
			return;
		}
		BApplication::MessageReceived(message);
	}
};

}  // namespace

int main()
{
	EchoApp app;
	app.Run();
	return 0;
}
