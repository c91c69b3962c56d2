// Whether Chromium can run in its sandbox here, and why not when it cannot.
//
// Chromium confines its renderers in one of two ways on Linux: in new user, pid and network
// namespaces (which an unprivileged process may make where the kernel allows it), or,
// where it does not, through the setuid helper "chrome-sandbox". It refuses to start as
// root unless told to run without its sandbox. The engine library starts Chromium without
// "--no-sandbox" whenever the sandbox can start, and says once why not when it cannot.
//
// No toolkit; the command line uses this too, to warn its user once per run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillmoor::bridge {

// What decides whether Chromium's sandbox can start, as gathered on this machine.
struct SandboxFacts {
    bool root = false;  // the program runs with effective user id 0
    // A child process of the program could make new user, pid and network namespaces.
    bool user_namespaces = false;
    // When it could not: the call that failed and its error ("unshare(CLONE_NEWUSER):
    // Operation not permitted").
    std::string user_namespace_failure;
    // kernel.unprivileged_userns_clone, on kernels that have it; false when it is 0.
    std::optional<bool> unprivileged_userns_clone;
    // A root-owned setuid chrome-sandbox that Chromium would use; empty when there is none.
    std::string setuid_helper;
};

struct SandboxDecision {
    bool sandboxed = false;
    // Without the sandbox: why, for the user ("the program runs as root"). With it: which
    // sandbox ("user namespaces").
    std::string reason;

    friend bool operator==(const SandboxDecision&, const SandboxDecision&) = default;
};

// The decision for facts: never as root; otherwise with the sandbox when namespaces can be
// made or a setuid helper is there.
SandboxDecision DecideSandbox(const SandboxFacts& facts);

// The root-owned setuid regular file among candidates, in their order; empty when none is.
std::string FindSetuidHelper(const std::vector<std::string>& candidates);

// Where Chromium looks for its setuid helper when it starts from executable: the folder of
// the executable's real path, $CHROME_DEVEL_SANDBOX, and the folders the common packages
// put the browser in (the executable on PATH is often a script that starts it there).
std::vector<std::string> SetuidHelperCandidates(const std::string& executable);

// Gathers the facts for a Chromium started from executable as this process starts it.
// Makes the namespaces in a short-lived child process (forked, so callable from a process
// with threads); nothing of this process changes.
SandboxFacts ProbeSandboxSupport(const std::string& executable);

// DecideSandbox(ProbeSandboxSupport(executable)), probed at the first call and remembered
// for the life of the process (later calls return the first answer, whatever executable
// they name). Thread-safe.
const SandboxDecision& SandboxDecisionOfThisProcess(const std::string& executable);

}  // namespace quillmoor::bridge
