// An add-on for the archiving tests: loading it leaves a mark in /boot/home, and it makes
// the class "TestReplicant" known.
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "Archivable.h"
#include "Message.h"

namespace {

struct Mark {
	Mark()
	{
		const char* root = getenv("BOOT_ROOT");
		if (root == nullptr)
			return;
		std::string path = std::string(root) + "/home/addon-loaded";
		int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
		if (fd >= 0)
			close(fd);
	}
} sMark;

}  // namespace

class TestReplicant : public BArchivable {
public:
	explicit TestReplicant(BMessage* archive) : BArchivable(archive) {}

	static BArchivable* Instantiate(BMessage* archive)
	{
		if (!validate_instantiation(archive, "TestReplicant"))
			return nullptr;
		return new TestReplicant(archive);
	}
};

namespace {
layer::ArchivableRegistration sRegistration("TestReplicant", &TestReplicant::Instantiate);
}
