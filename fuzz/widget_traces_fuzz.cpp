// Translated markup (as UTF-8) with the widget's traces cut out. Checks, beyond not
// failing: what is left is never longer than the markup and is the markup with stretches
// taken out (every code unit kept in its order); the cut between two markers takes out
// exactly the first stretch from the start marker through the first end marker after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pipeline/current_widget_traces.h"
#include "pipeline/result_cleanup.h"
#include "platform/utf.h"

namespace {

using namespace quillmoor;

// Whether part is markup with stretches taken out.
bool IsMarkupWithCuts(std::u16string_view part, std::u16string_view markup) {
    std::size_t at = 0;
    for (const char16_t c : part) {
        while (at < markup.size() && markup[at] != c) {
            ++at;
        }
        if (at == markup.size()) {
            return false;
        }
        ++at;
    }
    return true;
}

// CutBetweenMarkers as the plain reading of its contract.
std::u16string CutAsDescribed(std::u16string_view text, std::u16string_view start_marker,
                              std::u16string_view end_marker) {
    const std::size_t start = text.find(start_marker);
    if (start == std::u16string_view::npos) {
        return std::u16string(text);
    }
    const std::size_t end = text.find(end_marker, start + start_marker.size());
    if (end == std::u16string_view::npos) {
        return std::u16string(text);
    }
    return std::u16string(text.substr(0, start)) +
           std::u16string(text.substr(end + end_marker.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = fuzz::BytesOf(data, size);
    const unsigned char start_length = fuzz::TakeByte(bytes) % 8 + 1;
    const unsigned char end_length = fuzz::TakeByte(bytes) % 8 + 1;
    const std::u16string markup = Utf8ToUtf16(bytes);

    const std::u16string remnants_cut = StripWidgetRemnants(markup);
    FUZZ_CHECK(remnants_cut.size() <= markup.size());
    FUZZ_CHECK(IsMarkupWithCuts(remnants_cut, markup));

    const std::u16string current_cut = StripCurrentWidgetTraces(markup);
    FUZZ_CHECK(current_cut.size() <= markup.size());
    FUZZ_CHECK(IsMarkupWithCuts(current_cut, markup));
    // Every trace of the widget carries its class: markup without it stays byte for byte.
    if (markup.find(kWidgetSkipClass) == std::u16string::npos) {
        FUZZ_CHECK(current_cut == markup);
        FUZZ_CHECK(remnants_cut == markup || markup.find(u"goog") != std::u16string::npos);
    }

    // Markers taken from the markup itself, so that they are found now and then.
    const std::u16string_view view = markup;
    const std::u16string_view start_marker = view.substr(0, start_length);
    const std::u16string_view end_marker = view.substr(view.size() / 2, end_length);
    if (!start_marker.empty() && !end_marker.empty()) {
        const std::u16string cut = CutBetweenMarkers(markup, start_marker, end_marker);
        FUZZ_CHECK(cut.size() <= markup.size());
        FUZZ_CHECK(cut == CutAsDescribed(markup, start_marker, end_marker));
    }

    // The questions asked of a page while it is translated.
    static_cast<void>(HoldsLanguageMenu(markup));
    static_cast<void>(CarriesTranslationMark(markup));
    return 0;
}
