// Lines as the coordinator and its workers read them from each other. Checks, beyond not
// failing: a line is of one kind at most, and whatever a line decodes to is encoded as one
// line that decodes to the same message again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/worker_protocol.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace quillmoor::cli;

// line without its "\n", which must be its one line break.
std::string_view OneLine(std::string_view line) {
    FUZZ_CHECK(!line.empty() && line.back() == '\n');
    line.remove_suffix(1);
    FUZZ_CHECK(line.find('\n') == std::string_view::npos);
    FUZZ_CHECK(line.find('\r') == std::string_view::npos);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line = quillmoor::fuzz::BytesOf(data, size);

    const std::optional<TaskMessage> task = DecodeTask(line);
    const std::optional<ResultMessage> result = DecodeResult(line);
    const std::optional<std::string> failure = DecodeStartFailure(line);
    FUZZ_CHECK(int{task.has_value()} + int{result.has_value()} + int{failure.has_value()} <= 1);

    if (task) {
        const std::string encoded = EncodeTask(*task);
        FUZZ_CHECK(DecodeTask(OneLine(encoded)) == task);
    }
    if (result) {
        const std::string encoded = EncodeResult(*result);
        FUZZ_CHECK(DecodeResult(OneLine(encoded)) == result);
    }
    if (failure) {
        const std::string encoded = EncodeStartFailure(*failure);
        FUZZ_CHECK(DecodeStartFailure(OneLine(encoded)) == failure);
    }
    return 0;
}
