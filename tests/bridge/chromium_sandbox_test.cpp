// Whether Chromium runs in its sandbox: the decision from what the machine allows, where
// the setuid helper is looked for, and a Chromium started as an unprivileged user the way
// the engine library starts it, whose renderer must be confined.
#include "bridge/chromium_sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/chromium_arguments.h"
#include "bridge/chromium_locator.h"
#include "bridge/chromium_process.h"
#include "bridge/temporary_profile.h"
#include "tests/bridge/engine_library.h"
#include "tests/bridge/process_table.h"
#include "tests/bridge/waiting.h"
#include "tests/support/test_folder.h"

namespace quillmoor::bridge {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kNoHelper[] = " and there is no setuid chrome-sandbox";

TEST(DecideSandbox, NeverAsRootOtherwiseWheneverNamespacesOrTheSetuidHelperAllowIt) {
    struct Case {
        const char* name;
        SandboxFacts facts;
        SandboxDecision decision;
    };
    const Case cases[] = {
        {"root, though everything else would allow it",
         {true, true, "", true, "/usr/lib/chromium/chrome-sandbox"},
         {false, "the program runs as root"}},
        {"root where nothing would allow it",
         {true, false, "x", false, ""},
         {false, "the program runs as root"}},
        {"namespaces", {false, true, "", std::nullopt, ""}, {true, "user namespaces"}},
        {"namespaces before the helper, as Chromium takes them",
         {false, true, "", true, "/opt/google/chrome/chrome-sandbox"},
         {true, "user namespaces"}},
        {"namespaces made although the switch says no (a privileged user)",
         {false, true, "", false, ""},
         {true, "user namespaces"}},
        {"only the helper",
         {false, false, "unshare(CLONE_NEWUSER): Operation not permitted", false,
          "/usr/lib/chromium/chrome-sandbox"},
         {true, "the setuid helper /usr/lib/chromium/chrome-sandbox"}},
        {"the kernel switch off, no helper",
         {false, false, "unshare(CLONE_NEWUSER): Operation not permitted", false, ""},
         {false, std::string("unprivileged user namespaces are turned off "
                             "(kernel.unprivileged_userns_clone = 0)") +
                     kNoHelper}},
        {"no switch, the call refused, no helper",
         {false, false, "unshare(CLONE_NEWUSER): No space left on device", std::nullopt, ""},
         {false, std::string("no user namespace can be made (unshare(CLONE_NEWUSER): No space "
                             "left on device)") +
                     kNoHelper}},
        {"the switch on but the namespaces inside refused, no helper",
         {false, false,
          "unshare(CLONE_NEWPID | CLONE_NEWNET) in a new user namespace: "
          "Operation not permitted",
          true, ""},
         {false, std::string("no user namespace can be made (unshare(CLONE_NEWPID | "
                             "CLONE_NEWNET) in a new user namespace: Operation not permitted)") +
                     kNoHelper}},
        {"nothing known",
         {false, false, "", std::nullopt, ""},
         {false, std::string("no user namespace can be made") + kNoHelper}},
    };
    for (const Case& test : cases) {
        const SandboxDecision decision = DecideSandbox(test.facts);
        EXPECT_EQ(test.decision.sandboxed, decision.sandboxed) << test.name;
        EXPECT_EQ(test.decision.reason, decision.reason) << test.name;
    }
}

// Only a regular file owned by root with the setuid bit is a helper Chromium would use.
TEST(FindSetuidHelper, TakesTheFirstRootOwnedSetuidFile) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a root-owned setuid file takes root";
    }
    test_support::TestFolder folder;
    const auto file = [&](const std::string& name, mode_t mode, uid_t owner) {
        const std::string path = (folder.Root() / name).string();
        bridge_test::WriteFileWithMode(path, "#!/bin/sh\n", 0755);
        EXPECT_EQ(0, chown(path.c_str(), owner, 0));
        EXPECT_EQ(0, chmod(path.c_str(), mode));  // after chown, which clears the setuid bit
        return path;
    };
    const std::string helper = file("helper", 04755, 0);
    const std::string second = file("second", 04755, 0);
    const std::string plain = file("plain", 0755, 0);
    const std::string foreign = file("foreign", 04755, 65534);
    const std::string folder_path = (folder.Root() / "folder").string();
    fs::create_directory(folder_path);
    chmod(folder_path.c_str(), 04755);
    const std::string missing = (folder.Root() / "missing").string();
    const std::string link = (folder.Root() / "link").string();
    fs::create_symlink(helper, link);

    struct Case {
        std::vector<std::string> candidates;
        std::string found;
    };
    const Case cases[] = {
        {{missing, plain, foreign, folder_path, helper, second}, helper},
        {{second, helper}, second},
        {{link}, link},
        {{missing, plain, foreign, folder_path}, ""},
        {{}, ""},
    };
    for (const Case& test : cases) {
        std::string named;
        for (const std::string& candidate : test.candidates) {
            named += fs::path(candidate).filename().string() + " ";
        }
        EXPECT_EQ(test.found, FindSetuidHelper(test.candidates)) << named;
    }
}

TEST(SetuidHelperCandidates, LookBesideTheRealExecutableAfterTheNamedOne) {
    test_support::TestFolder folder;
    fs::create_directories(folder.Root() / "lib" / "chromium");
    fs::create_directories(folder.Root() / "bin");
    bridge_test::WriteFileWithMode((folder.Root() / "lib" / "chromium" / "chromium").string(), "",
                                   0755);
    fs::create_symlink(folder.Root() / "lib" / "chromium" / "chromium",
                       folder.Root() / "bin" / "chromium");
    const std::string real_folder = fs::canonical(folder.Root() / "lib" / "chromium").string();
    const std::string executable = (folder.Root() / "bin" / "chromium").string();
    const char* outside = std::getenv("CHROME_DEVEL_SANDBOX");
    const std::optional<std::string> saved =
        outside != nullptr ? std::optional<std::string>(outside) : std::nullopt;

    setenv("CHROME_DEVEL_SANDBOX", "/elsewhere/chrome-sandbox", 1);
    const std::vector<std::string> named = SetuidHelperCandidates(executable);
    unsetenv("CHROME_DEVEL_SANDBOX");
    const std::vector<std::string> unnamed = SetuidHelperCandidates(executable);
    if (saved) {
        setenv("CHROME_DEVEL_SANDBOX", saved->c_str(), 1);
    }

    ASSERT_GE(named.size(), 3u);
    EXPECT_EQ("/elsewhere/chrome-sandbox", named[0]);
    EXPECT_EQ(real_folder + "/chrome-sandbox", named[1]);
    EXPECT_NE(named.end(),
              std::find(named.begin(), named.end(), "/usr/lib/chromium/chrome-sandbox"))
        << "the executable on PATH is often a script that starts the browser there";
    EXPECT_EQ(std::vector<std::string>(named.begin() + 1, named.end()), unnamed);
}

// ---- A Chromium of an unprivileged user

// The user that root drops to.
constexpr uid_t kNobody = 65534;

std::string StatusField(pid_t pid, const std::string& field) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return line.substr(field.size() + 1);
        }
    }
    return {};
}

std::string NamespaceOf(pid_t pid, const std::string& kind) {
    std::error_code error;
    const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/" + kind, error);
    return error ? std::string() : target.string();
}

// How deep in nested pid namespaces pid is: the number of ids on its NSpid line.
std::size_t PidNamespaceDepth(pid_t pid) {
    std::istringstream ids(StatusField(pid, "NSpid"));
    std::size_t depth = 0;
    for (std::string id; ids >> id;) {
        ++depth;
    }
    return depth;
}

bool DescendsFrom(pid_t pid, pid_t ancestor) {
    for (int generation = 0; generation < 16 && pid > 1; ++generation) {
        pid = bridge_test::ParentOf(pid);
        if (pid == ancestor) {
            return true;
        }
    }
    return false;
}

std::vector<pid_t> RenderersOf(pid_t browser) {
    std::vector<pid_t> renderers;
    for (pid_t pid : bridge_test::ProcessesWithArgumentContaining("--type=renderer")) {
        if (DescendsFrom(pid, browser)) {
            renderers.push_back(pid);
        }
    }
    return renderers;
}

// Reads one line from fd within limit; empty when none came.
std::string ReadLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd wait{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        char c = 0;
        if (read(fd, &c, 1) != 1) {
            return {};
        }
        line += c;
    }
    line.pop_back();
    return line;
}

// In a child process that has dropped root's privileges: decides as the engine library
// does and, when the sandbox can start, starts Chromium as the library starts it, in a
// profile below home. Reports "skip <reason>", "fail <what>" or "chromium <pid>" on report,
// then keeps Chromium until hold closes.
[[noreturn]] void RunChromiumWithoutPrivileges(const std::string& executable,
                                               const std::string& home, int report, int hold) {
    const auto say = [report](const std::string& line) {
        const std::string text = line + "\n";
        const ssize_t ignored = write(report, text.data(), text.size());
        (void)ignored;
    };
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        say("fail could not become the unprivileged user");
        _exit(1);
    }
    const SandboxDecision decision = DecideSandbox(ProbeSandboxSupport(executable));
    if (!decision.sandboxed) {
        say("skip " + decision.reason);
        _exit(0);
    }
    {
        std::optional<TemporaryProfile> profile = TemporaryProfile::Create(home);
        if (!profile) {
            say("fail could not create a profile in " + home);
            _exit(1);
        }
        mkdir(ChromiumHome(profile->Path()).c_str(), 0700);
        std::vector<std::string> inherited;
        for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
            inherited.emplace_back(*entry);
        }
        int pipe_end = -1;
        std::optional<ChromiumProcess> chromium =
            ChromiumProcess::Start(executable, ChromiumArguments(profile->Path(), {}, true),
                                   ChromiumEnvironment(profile->Path(), inherited), pipe_end);
        if (!chromium) {
            say("fail could not start " + executable);
            _exit(1);
        }
        say("chromium " + std::to_string(chromium->Pid()));
        char ignored = 0;
        while (read(hold, &ignored, 1) > 0) {
        }
        close(pipe_end);
        chromium->EndAndReap();
    }
    _exit(0);
}

// The child above, and after it nothing of its Chromium.
class UnprivilegedChromium {
  public:
    UnprivilegedChromium(const std::string& executable, const std::string& home) : home_(home) {
        int report[2], hold[2];
        if (pipe2(report, O_CLOEXEC) != 0 || pipe2(hold, O_CLOEXEC) != 0) {
            return;
        }
        child_ = fork();
        if (child_ == 0) {
            close(report[0]);
            close(hold[1]);
            RunChromiumWithoutPrivileges(executable, home, report[1], hold[0]);
        }
        close(report[1]);
        close(hold[0]);
        report_ = report[0];
        hold_ = hold[1];
    }
    ~UnprivilegedChromium() {
        if (hold_ >= 0) {
            close(hold_);
        }
        if (child_ > 0) {
            int status = 0;
            waitpid(child_, &status, 0);
        }
        if (report_ >= 0) {
            close(report_);
        }
        EXPECT_TRUE(bridge_test::WaitUntilNoProcessHas(home_, 30s))
            << "a process of the unprivileged Chromium was left";
        bridge_test::KillProcessesWith(home_);
    }
    UnprivilegedChromium(const UnprivilegedChromium&) = delete;
    UnprivilegedChromium& operator=(const UnprivilegedChromium&) = delete;

    // The child's report, generous with a loaded machine.
    std::string Report() const { return report_ < 0 ? "" : ReadLine(report_, 60s); }

  private:
    std::string home_;
    pid_t child_ = -1;
    int report_ = -1;
    int hold_ = -1;
};

TEST(ChromiumSandbox, TheRendererOfAnUnprivilegedUsersChromiumIsConfined) {
    const std::optional<std::string> executable = FindChromium(ChromiumSearchPath());
    if (!executable) {
        GTEST_SKIP() << "no Chromium on PATH";
    }
    test_support::TestFolder folder;
    const fs::path home = folder.Root() / "unprivileged";
    fs::create_directory(home);
    if (geteuid() == 0) {
        ASSERT_EQ(0, chown(home.c_str(), kNobody, kNobody));
        fs::permissions(folder.Root(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }

    UnprivilegedChromium run(*executable, home.string());
    const std::string report = run.Report();
    if (report.rfind("skip ", 0) == 0) {
        GTEST_SKIP() << "Chromium's sandbox cannot start here: " << report.substr(5);
    }
    ASSERT_EQ(0u, report.rfind("chromium ", 0)) << report;
    const pid_t browser = static_cast<pid_t>(std::stol(report.substr(9)));
    const std::vector<std::string> arguments = bridge_test::ArgumentsOf(browser);
    EXPECT_EQ(arguments.end(), std::find(arguments.begin(), arguments.end(), "--no-sandbox"));
    EXPECT_EQ(std::to_string(kNobody), StatusField(browser, "Uid").substr(1, 5));

    std::vector<pid_t> renderers;
    ASSERT_TRUE(bridge_test::PollUntil(
        [&] {
            renderers = RenderersOf(browser);
            return !renderers.empty();
        },
        60s, 100ms))
        << "no renderer of Chromium " << browser << " came";
    const pid_t renderer = renderers.front();
    // Its seccomp filter is in place once the renderer has set itself up.
    EXPECT_TRUE(bridge_test::PollUntil([&] { return StatusField(renderer, "Seccomp") == "\t2"; },
                                       30s, 100ms))
        << "renderer " << renderer << " has Seccomp:" << StatusField(renderer, "Seccomp");
    // In namespaces of its own: visible through the links where they can be read (root reads
    // them, the same user cannot once the renderer is no longer dumpable) and always through
    // the nesting of its process ids.
    const std::string user = NamespaceOf(renderer, "user"), pid = NamespaceOf(renderer, "pid");
    const bool links_differ = (!user.empty() && user != NamespaceOf(browser, "user")) ||
                              (!pid.empty() && pid != NamespaceOf(browser, "pid"));
    EXPECT_TRUE(links_differ || PidNamespaceDepth(renderer) > PidNamespaceDepth(browser))
        << "renderer " << renderer << ": " << user << " " << pid << ", browser " << browser << ": "
        << NamespaceOf(browser, "user") << " " << NamespaceOf(browser, "pid");
    if (geteuid() == 0) {
        EXPECT_TRUE(links_differ) << "root reads every process's namespaces";
    }
}

}  // namespace
}  // namespace quillmoor::bridge
