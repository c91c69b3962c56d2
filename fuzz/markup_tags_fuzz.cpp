// Markup (as UTF-8) walked tag by tag. Checks, beyond not failing: tags come in document
// order inside the markup, each starts with "<" and has a lower-case name, attributes lie
// inside their tag, an element ends inside the markup and not before its start tag, and
// class names are non-empty and free of blanks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pipeline/markup_tags.h"
#include "platform/utf.h"

namespace {

using namespace quillmoor;

bool Within(std::u16string_view part, std::u16string_view whole, std::size_t begin,
            std::size_t end) {
    return part.data() >= whole.data() + begin && part.data() + part.size() <= whole.data() + end;
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = Utf8ToUtf16(fuzz::BytesOf(data, size));
    const std::u16string_view markup = text;

    MarkupTagScanner scanner(markup);
    std::size_t previous_end = 0;
    std::size_t elements = 0;
    while (const std::optional<MarkupTag> tag = scanner.Next()) {
        FUZZ_CHECK(tag->begin >= previous_end);
        FUZZ_CHECK(tag->begin < tag->end && tag->end <= markup.size());
        FUZZ_CHECK(markup[tag->begin] == u'<');
        FUZZ_CHECK(!tag->name.empty());
        for (const char16_t c : tag->name) {
            FUZZ_CHECK(!(c >= u'A' && c <= u'Z') && !IsBlank(c) && c != u'>' && c != u'/');
        }
        previous_end = tag->end;
        if (tag->kind == MarkupTag::Kind::kEnd) {
            FUZZ_CHECK(tag->attributes.empty());
            continue;
        }
        for (const auto& [name, value] : tag->attributes) {
            FUZZ_CHECK(Within(name, markup, tag->begin, tag->end));
            FUZZ_CHECK(value.empty() || Within(value, markup, tag->begin, tag->end));
        }
        if (const std::optional<std::u16string_view> classes = tag->Attribute(u"class")) {
            for (const std::u16string_view name : ClassNames(*classes)) {
                FUZZ_CHECK(!name.empty());
                for (const char16_t c : name) {
                    FUZZ_CHECK(!IsBlank(c));
                }
                FUZZ_CHECK(tag->HasClass(name));
            }
        }
        // Every element's end, for the first few (each is a walk of its own).
        if (++elements <= 16) {
            if (const std::optional<std::size_t> end = ElementEnd(markup, *tag)) {
                FUZZ_CHECK(*end >= tag->end && *end <= markup.size());
            }
        }
    }

    // A scanner that starts anywhere stays inside the markup too.
    MarkupTagScanner from_middle(markup, markup.size() / 2);
    while (const std::optional<MarkupTag> tag = from_middle.Next()) {
        FUZZ_CHECK(tag->begin >= markup.size() / 2 && tag->end <= markup.size());
    }
    return 0;
}
