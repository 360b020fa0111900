// What an attribute write through the layer costs next to the host call alone: the same
// values written to the same files in one run, once with setxattr and once through BNode
// (which also keeps the index and the write journal), each form's median of five rounds.
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BootNamespace.h"
#include "Directory.h"
#include "File.h"
#include "HostAttributes.h"
#include "LayerTesting.h"
#include "Node.h"
#include "fs_index.h"
#include "fs_info.h"

namespace {

double Micros(std::chrono::steady_clock::duration d)
{
	return std::chrono::duration<double, std::micro>(d).count();
}

// Microseconds per write, the median of five rounds of `writes` writes each.
double PerWrite(int writes, const std::function<bool(int)>& write)
{
	std::vector<double> rounds;
	for (int round = 0; round < 5; round++) {
		auto start = std::chrono::steady_clock::now();
		for (int i = 0; i < writes; i++) {
			if (!write(round * writes + i)) {
				fprintf(stderr, "a write failed\n");
				exit(1);
			}
		}
		rounds.push_back(Micros(std::chrono::steady_clock::now() - start) / writes);
	}
	std::sort(rounds.begin(), rounds.end());
	return rounds[2];
}

}  // namespace

int main(int argc, char** argv)
{
	int files = argc > 1 ? atoi(argv[1]) : 100;
	int writes = argc > 2 ? atoi(argv[2]) : 2000;
	std::string root = (std::filesystem::temp_directory_path() / "orvane-write-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	layer::SetBootRoot(root.c_str());
	create_directory("/boot/home/events", 0755);
	dev_t boot = dev_for_path("/boot");
	fs_create_index(boot, "EVENT:Warn", B_STRING_TYPE, 0);
	std::vector<std::string> paths;
	std::vector<std::string> hosts;
	for (int i = 0; i < files; i++) {
		paths.push_back("/boot/home/events/e" + std::to_string(i));
		BFile file(paths.back().c_str(), B_READ_WRITE | B_CREATE_FILE);
		hosts.push_back(layer::HostPath(paths.back()));
	}
	const char* const states[] = {"idle", "wait", "next", "OOPS"};
	const std::string large(20000, 'd');

	struct Form {
		const char* what;
		const char* attr;
		std::function<std::string(int)> value;
	};
	const Form forms[] = {
		{"indexed text (EVENT:Warn)", "EVENT:Warn",
			[&](int i) { return std::string(states[i % 4], 5); }},
		{"text not indexed (EVENT:Summary)", "EVENT:Summary",
			[&](int i) { return "Summary " + std::to_string(i); }},
		{"20,000 bytes, too large for the file (EVENT:Description)", "EVENT:Description",
			[&](int i) { return large + std::to_string(i); }},
	};
	printf("%d files, %d writes a round, median of 5 rounds\n", files, writes);
	for (const Form& form : forms) {
		std::string hostName = std::string("user.") + form.attr;
		double host = PerWrite(writes, [&](int i) {
			std::string raw = HostAttributes::Encode(B_STRING_TYPE, form.value(i).data(),
				form.value(i).size());
			// The large value does not fit the file: the host's refusal is its cost.
			int result = setxattr(hosts[i % files].c_str(), hostName.c_str(), raw.data(),
				raw.size(), 0);
			return result == 0 || raw.size() > 4096;
		});
		double layer = PerWrite(writes, [&](int i) {
			BNode node(paths[i % files].c_str());
			std::string value = form.value(i);
			return node.WriteAttr(form.attr, B_STRING_TYPE, 0, value.data(), value.size())
				== ssize_t(value.size());
		});
		printf("%-58s setxattr %7.1f us  layer %7.1f us  ratio %5.1f\n", form.what, host,
			layer, layer / host);
	}
	std::error_code error;
	std::filesystem::remove_all(root, error);
	return 0;
}
