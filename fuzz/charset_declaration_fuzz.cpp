// Markup (as UTF-8) searched for the character set it declares. Checks, beyond not failing:
// a declaration ends with the ">" of its element inside the markup, names an encoding by
// its own web name, and is found again in the markup cut just after it; every label that
// names an encoding names it whatever its case and surrounding blanks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pipeline/charset_declaration.h"
#include "platform/utf.h"

namespace {

using namespace quillmoor;

std::u16string Ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string markup = Utf8ToUtf16(fuzz::BytesOf(data, size));

    const std::optional<CharsetDeclaration> declaration = FindCharsetDeclaration(markup);
    if (declaration) {
        FUZZ_CHECK(declaration->end > 0 && declaration->end <= markup.size());
        FUZZ_CHECK(markup[declaration->end - 1] == u'>');
        FUZZ_CHECK(!declaration->encoding.empty());
        FUZZ_CHECK(declaration->encoding != "UTF-16LE" && declaration->encoding != "UTF-16BE");
        FUZZ_CHECK(WebEncodingOfLabel(Ascii(declaration->encoding)) == declaration->encoding);
        const std::optional<CharsetDeclaration> again =
            FindCharsetDeclaration(std::u16string_view(markup).substr(0, declaration->end));
        FUZZ_CHECK(again && again->encoding == declaration->encoding &&
                   again->end == declaration->end);
    }

    // The markup's first line as a label.
    const std::u16string_view label =
        std::u16string_view(markup).substr(0, std::min(markup.find(u'\n'), std::size_t{64}));
    const std::optional<std::string_view> encoding = WebEncodingOfLabel(label);
    if (encoding) {
        std::u16string upper(label);
        for (char16_t& c : upper) {
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - u'a' + u'A');
            }
        }
        FUZZ_CHECK(WebEncodingOfLabel(u" \t" + upper + u"\f ") == encoding);
    }
    return 0;
}
