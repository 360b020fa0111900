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

#include "AttributeBatch.h"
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

// Microseconds per write (or per group), the median of five rounds of `writes` each.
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

	// Groups of writes (layer::AttributeBatch): an event's save, twelve values of one file;
	// and a scan's state writes, one value in each of many files. Each against the same
	// values by setxattr.
	const int rounds = std::max(1, writes / 100);
	auto perGroup = [&](const std::function<bool(int)>& group) {
		return PerWrite(rounds, group);
	};
	const char* const saveAttrs[] = {"EVENT:Summary", "EVENT:Description", "EVENT:Location",
		"EVENT:Categorie", "EVENT:Group", "EVENT:Alarm", "EVENT:Extd", "EVENT:tStart",
		"EVENT:tEnd", "EVENT:NextA", "BEOS:TYPE", "EVENT:Warn"};
	fs_create_index(boot, "EVENT:Alarm", B_STRING_TYPE, 0);
	fs_create_index(boot, "EVENT:tStart", B_TIME_TYPE, 0);
	struct GroupForm {
		const char* what;
		int files;
		int values;
	};
	const GroupForm groups[] = {
		{"a save: 12 values of one file in one group", 1, 12},
		{"a scan: one value in each of the files, one group", files, 1},
	};
	for (const GroupForm& form : groups) {
		double host = perGroup([&](int round) {
			for (int f = 0; f < form.files; f++) {
				for (int v = 0; v < form.values; v++) {
					std::string value = states[(round + v) % 4];
					std::string raw = HostAttributes::Encode(B_STRING_TYPE, value.data(),
						value.size() + 1);
					std::string name = std::string("user.")
						+ (form.values == 1 ? "EVENT:Warn" : saveAttrs[v]);
					if (setxattr(hosts[f].c_str(), name.c_str(), raw.data(), raw.size(), 0) != 0)
						return false;
				}
			}
			return true;
		});
		const uint64 commits = layer::IndexCommitCount();
		double layer = perGroup([&](int round) {
			layer::AttributeBatch batch;
			for (int f = 0; f < form.files; f++) {
				BNode node(paths[f].c_str());
				for (int v = 0; v < form.values; v++) {
					std::string value = states[(round + v) % 4];
					const char* attr = form.values == 1 ? "EVENT:Warn" : saveAttrs[v];
					if (node.WriteAttr(attr, B_STRING_TYPE, 0, value.c_str(), value.size() + 1)
						!= ssize_t(value.size() + 1))
						return false;
				}
			}
			return batch.Commit() == B_OK;
		});
		printf("%-52s (%d files) setxattr %7.1f us  layer %7.1f us  ratio %5.1f  "
			"%.1f commits a group\n", form.what, form.files, host, layer, layer / host,
			double(layer::IndexCommitCount() - commits) / (5 * rounds));
	}

	std::error_code error;
	std::filesystem::remove_all(root, error);
	return 0;
}
