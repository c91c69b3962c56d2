// What starts the workers of a coordinated run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/worker_process.h"

namespace quillmoor::cli {

// The coordinator asks for one worker at a time: one for each of the run's places at its
// start, and one more for each worker that ends before its time and is replaced.
class WorkerLauncher {
  public:
    virtual ~WorkerLauncher() = default;

    // A worker that has just started, its input open. Throws std::exception when none can
    // start; the message is for the user.
    virtual std::unique_ptr<WorkerProcess> Launch() = 0;

    // What the user should know about the workers' engine, each a line's text without the
    // program's name ("warning: ..."). Asked once per run, before the first worker starts,
    // and only when one starts.
    virtual std::vector<std::string> Notices() { return {}; }
};

}  // namespace quillmoor::cli
