// Manifest files as a later run reads them from the output folder. Checks, beyond not
// failing: a file that is refused gives no entry and says why; one that is taken, written
// again, reads back as the same entries, and writing those gives the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "fuzz/fuzz_check.h"
#include "platform/file_system.h"
#include "platform/utf.h"
#include "site/site_manifest.h"

namespace {

using namespace quillmoor;
using quillmoor::ManifestEntry;
using quillmoor::SiteManifest;

std::string ManifestPath();

// A folder of its own for this process's manifests, made once (in memory where the system
// has a folder for it: the manifest is written through a temporary file and a rename) and
// removed again when the process ends.
const std::string& Folder() {
    // Never destroyed: the handler at exit still asks for it.
    static const std::string& folder = *new std::string([] {
        const char* const tmp = std::getenv("TMPDIR");
        const std::string base =
            tmp != nullptr ? tmp : (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        std::string pattern = base + "/quillmoor-manifest-fuzz.XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        std::atexit([] {
            std::remove(ManifestPath().c_str());
            rmdir(Folder().c_str());
        });
        return pattern;
    }());
    return folder;
}

std::string ManifestPath() {
    return Folder() + "/" + Utf16ToUtf8(kManifestName);
}

void PutFile(std::string_view bytes) {
    std::FILE* const file = std::fopen(ManifestPath().c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(std::fclose(file) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string folder = Utf8ToUtf16(Folder());
    PutFile(fuzz::BytesOf(data, size));

    std::string problem = "not asked";
    const SiteManifest read = SiteManifest::Read(folder, &problem);
    const std::vector<ManifestEntry> entries = read.Entries();
    if (!problem.empty()) {
        FUZZ_CHECK(entries.empty());
        return 0;
    }
    for (const ManifestEntry& entry : entries) {
        FUZZ_CHECK(read.Find(entry.site, entry.page, entry.language) != nullptr);
    }

    read.Write(folder);
    const std::string written =
        ReadFileBytes(folder + u"/" + std::u16string(kManifestName), std::uint64_t{1} << 30);
    const SiteManifest again = SiteManifest::Read(folder, &problem);
    FUZZ_CHECK(problem.empty());
    FUZZ_CHECK(again.Entries() == entries);
    again.Write(folder);
    FUZZ_CHECK(ReadFileBytes(folder + u"/" + std::u16string(kManifestName),
                             std::uint64_t{1} << 30) == written);
    return 0;
}
