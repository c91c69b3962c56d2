// Session scripts, read from their file as UTF-8 as the window programs read them. Checks,
// beyond not failing: a script is either steps or a problem, never both; a problem names a
// line of the script; every step's value is trimmed, on one line and of its kind's form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pipeline/session_script.h"
#include "platform/utf.h"

namespace {

using namespace quillmoor;
using Kind = SessionStep::Kind;

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// The number of the line that a problem names ("line N: ..."), or 0.
std::size_t LineOfProblem(std::u16string_view problem) {
    constexpr std::u16string_view kLead = u"line ";
    if (!problem.starts_with(kLead)) {
        return 0;
    }
    std::size_t number = 0;
    std::size_t at = kLead.size();
    for (; at < problem.size() && problem[at] >= u'0' && problem[at] <= u'9'; ++at) {
        number = number * 10 + (problem[at] - u'0');
    }
    return problem.substr(at).starts_with(u": ") ? number : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = Utf8ToUtf16(fuzz::BytesOf(data, size));
    const SessionScript script = ParseSessionScript(text);

    if (!script.problem.empty()) {
        FUZZ_CHECK(script.steps.empty());
        const std::size_t lines =
            static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 1;
        const std::size_t line = LineOfProblem(script.problem);
        FUZZ_CHECK(line >= 1 && line <= lines);
        return 0;
    }
    for (const SessionStep& step : script.steps) {
        FUZZ_CHECK(step.text.find(u'\n') == std::u16string::npos);
        FUZZ_CHECK(step.text.empty() ||
                   (!IsBlank(step.text.front()) && !IsBlank(step.text.back())));
        FUZZ_CHECK(step.milliseconds >= 0);
        switch (step.kind) {
            case Kind::kAnswer:
                FUZZ_CHECK(step.text == u"ok" || step.text == u"cancel" || step.text == u"yes" ||
                           step.text == u"no");
                break;
            case Kind::kPressAfter:
                FUZZ_CHECK(step.text == u"pause" || step.text == u"cancel");
                break;
            case Kind::kTranslate:
            case Kind::kClose:
            case Kind::kExit:
                FUZZ_CHECK(step.text.empty() && step.milliseconds == 0);
                break;
            case Kind::kLog:
            case Kind::kAdd:
            case Kind::kTick:
            case Kind::kScreenshot:
            case Kind::kScreenshotAfter:
                FUZZ_CHECK(!step.text.empty());
                break;
        }
    }
    return 0;
}
