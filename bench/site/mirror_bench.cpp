// MirrorSite mirrors a site of 1,000 asset files (4 KiB each, in 20 folders of two levels,
// with 10 pages left out) into 20 language trees in an output folder inside the site:
// "unchanged:0" into empty trees, "unchanged:1" a second time over them (nothing to do);
// "hard_links:0" as copies (the default: copy-on-write clones where the file system offers
// them, see the counter "cloned", else plain copies), "hard_links:1" as hard links
// (--hard-links). The goal for 20 fresh trees: under 2 s with clones, under 10 s with plain
// copies. Set TMPDIR to measure another file system; load_1min is the machine's load
// average when the run ended (other work on the machine only ever adds time).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/language_catalogue.h"
#include "site/site_mirror.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace quillmoor {
namespace {

class BenchFolder {
  public:
    BenchFolder()
        : root_(fs::temp_directory_path() /
                ("quillmoor-mirror-bench-" + std::to_string(getpid()))) {
        fs::create_directories(root_);
    }
    ~BenchFolder() { fs::remove_all(root_); }
    fs::path Path(const char* name) const { return root_ / name; }

  private:
    fs::path root_;
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

constexpr int kSiteFiles = 1000;
constexpr int kSiteTrees = 20;

// A site of kSiteFiles files of 4 KiB in 20 folders below 4, and 10 pages, at root.
void MakeSite(const fs::path& root) {
    const std::string bytes(4096, 'x');
    for (int i = 0; i < kSiteFiles; ++i) {
        const fs::path folder =
            root / ("assets" + std::to_string(i % 4)) / ("part" + std::to_string(i % 20));
        fs::create_directories(folder);
        std::ofstream(folder / ("file" + std::to_string(i) + ".css"), std::ios::binary) << bytes;
    }
    for (int i = 0; i < 10; ++i) {
        std::ofstream(root / ("page" + std::to_string(i) + ".html"))
            << "<html><body></body></html>";
    }
}

// Mirrors the site at root into its 20 trees below root/out; returns the seconds. *cloned
// counts the copy-on-write clones.
double MirrorIntoTrees(const fs::path& root, MirrorPlacing placing, benchmark::State& state,
                       std::size_t* cloned = nullptr) {
    MirrorExclusions exclusions;
    exclusions.is_left_out = [](std::u16string_view path) { return path.ends_with(u".html"); };
    exclusions.folders.push_back((root / "out").u16string());
    const std::vector<std::u16string>& codes = LanguageCodes();
    const Clock::time_point start = Clock::now();
    std::size_t placed = 0;
    for (int tree = 0; tree < kSiteTrees; ++tree) {
        const MirrorReport report =
            MirrorSiteFiles(root.u16string(), (root / "out" / fs::path(codes[tree])).u16string(),
                            exclusions, placing);
        placed += report.linked + report.copied + report.left;
        if (cloned != nullptr) {
            *cloned += report.cloned;
        }
    }
    const double seconds = SecondsSince(start);
    if (placed != std::size_t{kSiteFiles} * kSiteTrees) {
        state.SkipWithError("not every file was mirrored");
    }
    return seconds;
}

void MirrorSite(benchmark::State& state) {
    const BenchFolder folder;
    const fs::path root = folder.Path("site");
    MakeSite(root);
    const bool unchanged = state.range(0) == 1;
    const MirrorPlacing placing =
        state.range(1) == 1 ? MirrorPlacing::kHardLinkWhereAllowed : MirrorPlacing::kCopy;
    if (unchanged) {
        MirrorIntoTrees(root, placing, state);
    }
    double best = 1e9;
    std::size_t cloned = 0;
    for (auto _ : state) {
        if (!unchanged) {
            fs::remove_all(root / "out");
            fs::create_directories(root / "out");
        }
        cloned = 0;
        const double seconds = MirrorIntoTrees(root, placing, state, &cloned);
        best = std::min(best, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["best_s"] = best;
    state.counters["cloned"] = static_cast<double>(cloned);
    state.counters["files"] = kSiteFiles * kSiteTrees;
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) {
        state.counters["load_1min"] = load[0];
    }
}

BENCHMARK(MirrorSite)
    ->ArgNames({"unchanged", "hard_links"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmoor
