#include "bridge/chromium_sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace quillmoor::bridge {

namespace {

// The namespaces Chromium's zygote puts its sandboxed children in.
constexpr int kSandboxNamespaces = CLONE_NEWPID | CLONE_NEWNET;

// What the probing child sends back: the step that failed (0 when none did) and its errno.
struct ProbeReport {
    int step = 0;
    int error = 0;
};

// Between fork and _exit only async-signal-safe calls are made. A process with threads
// cannot make a user namespace, which is why this runs in a child and not here.
[[noreturn]] void TryNamespaces(int report_fd) {
    ProbeReport report;
    if (unshare(CLONE_NEWUSER) != 0) {
        report = {1, errno};
    } else if (unshare(kSandboxNamespaces) != 0) {
        // Refused where a security module lets the user namespace be made but takes the
        // capabilities in it away.
        report = {2, errno};
    }
    const ssize_t ignored = write(report_fd, &report, sizeof report);
    (void)ignored;
    _exit(0);
}

// Makes the namespaces in a child; empty when that worked, else what failed.
std::string NamespaceFailure() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(ends[0]);
        close(ends[1]);
        return std::string("fork: ") + std::strerror(error);
    }
    if (child == 0) {
        close(ends[0]);
        TryNamespaces(ends[1]);
    }
    close(ends[1]);
    ProbeReport report;
    std::size_t got = 0;
    while (got < sizeof report) {
        const ssize_t count =
            read(ends[0], reinterpret_cast<char*>(&report) + got, sizeof report - got);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got < sizeof report) {
        return "the probing process ended before it reported";
    }
    switch (report.step) {
        case 0:
            return {};
        case 1:
            return std::string("unshare(CLONE_NEWUSER): ") + std::strerror(report.error);
        default:
            return std::string("unshare(CLONE_NEWPID | CLONE_NEWNET) in a new user namespace: ") +
                   std::strerror(report.error);
    }
}

std::optional<bool> UnprivilegedUsernsClone() {
    std::ifstream file("/proc/sys/kernel/unprivileged_userns_clone");
    char value = 0;
    if (!(file >> value)) {
        return std::nullopt;
    }
    return value != '0';
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

SandboxDecision DecideSandbox(const SandboxFacts& facts) {
    if (facts.root) {
        return {false, "the program runs as root"};
    }
    if (facts.user_namespaces) {
        return {true, "user namespaces"};
    }
    if (!facts.setuid_helper.empty()) {
        return {true, "the setuid helper " + facts.setuid_helper};
    }
    std::string why;
    if (facts.unprivileged_userns_clone == false) {
        why = "unprivileged user namespaces are turned off (kernel.unprivileged_userns_clone = 0)";
    } else if (facts.user_namespace_failure.empty()) {
        why = "no user namespace can be made";
    } else {
        why = "no user namespace can be made (" + facts.user_namespace_failure + ")";
    }
    return {false, why + " and there is no setuid chrome-sandbox"};
}

std::string FindSetuidHelper(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == 0 &&
            (info.st_mode & S_ISUID) != 0 && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

std::vector<std::string> SetuidHelperCandidates(const std::string& executable) {
    std::vector<std::string> candidates;
    if (const char* named = std::getenv("CHROME_DEVEL_SANDBOX"); named != nullptr && *named) {
        candidates.emplace_back(named);
    }
    if (char* real = realpath(executable.c_str(), nullptr); real != nullptr) {
        candidates.push_back(FolderOf(real) + "/chrome-sandbox");
        std::free(real);
    }
    for (const char* folder : {"/usr/lib/chromium", "/usr/lib/chromium-browser",
                               "/usr/lib64/chromium-browser", "/opt/google/chrome"}) {
        candidates.push_back(std::string(folder) + "/chrome-sandbox");
    }
    return candidates;
}

SandboxFacts ProbeSandboxSupport(const std::string& executable) {
    SandboxFacts facts;
    facts.root = geteuid() == 0;
    if (facts.root) {
        return facts;  // nothing else matters
    }
    facts.user_namespace_failure = NamespaceFailure();
    facts.user_namespaces = facts.user_namespace_failure.empty();
    facts.unprivileged_userns_clone = UnprivilegedUsernsClone();
    if (!facts.user_namespaces) {
        facts.setuid_helper = FindSetuidHelper(SetuidHelperCandidates(executable));
    }
    return facts;
}

const SandboxDecision& SandboxDecisionOfThisProcess(const std::string& executable) {
    static const SandboxDecision decision = DecideSandbox(ProbeSandboxSupport(executable));
    return decision;
}

}  // namespace quillmoor::bridge
