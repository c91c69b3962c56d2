// A site page's source and a live document said to be its translation, split at the first
// NUL byte, in a code page the first byte picks. Checks, beyond not failing: the marked source
// is the source with numbers added (and the number attributes of its own renamed) and nothing
// else; a UTF-8 source, marked and taken back as the live document (nothing translated), gives
// the same page as no live document at all; whatever the live document holds, the splice
// gives a page.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/ansi_code_page.h"
#include "platform/utf.h"
#include "site/source_splice.h"

namespace {

using namespace quillmoor;

// bytes with each name of the numbering attribute, and each that the marking renamed (its
// last letter an underscore), in any case, written as one and the same token.
std::string WithNamesAlike(std::string_view bytes) {
    static constexpr std::string_view kPrefix = "data-quillmoor-";
    std::string alike;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = bytes.substr(at);
        bool match = rest.size() > kPrefix.size();
        for (std::size_t i = 0; match && i < kPrefix.size(); ++i) {
            match = std::tolower(static_cast<unsigned char>(rest[i])) == kPrefix[i];
        }
        if (match && (rest[kPrefix.size()] == 'n' || rest[kPrefix.size()] == 'N' ||
                      rest[kPrefix.size()] == '_')) {
            alike += "data-quillmoor-?";
            at += kPrefix.size() + 1;
        } else {
            alike += bytes[at++];
        }
    }
    return alike;
}

// bytes (made alike by WithNamesAlike) without the numbering attributes the marking writes.
std::string WithoutNumbers(std::string_view bytes) {
    static constexpr std::string_view kAttribute = " data-quillmoor-?=\"";
    std::string left;
    std::size_t at = 0;
    while (true) {
        const std::size_t found = bytes.find(kAttribute, at);
        if (found == std::string_view::npos) {
            break;
        }
        std::size_t end = found + kAttribute.size();
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') {
            ++end;
        }
        if (end == bytes.size() || bytes[end] != '"') {
            left.append(bytes.substr(at, end - at));
            at = end;
            continue;
        }
        left.append(bytes.substr(at, found - at));
        at = end + 1;
    }
    left.append(bytes.substr(at));
    return left;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = fuzz::BytesOf(data, size);
    static constexpr unsigned kCodePages[] = {65001, 1252, 932, 1251};
    const AnsiCodePage code_page = AnsiCodePage::ForCodePage(kCodePages[fuzz::TakeByte(bytes) % 4]);
    const std::size_t split = bytes.find('\0');
    const std::string source(bytes.substr(0, split));
    const std::string_view live =
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

    try {
        const SiteSourcePage page(source, code_page);
        const std::string marked = page.Marked();
        FUZZ_CHECK(WithoutNumbers(WithNamesAlike(marked)) ==
                   WithoutNumbers(WithNamesAlike(source)));
        if (code_page.IsUtf8() && IsValidUtf8(source)) {
            // The live document is UTF-8: the marked source can stand for one only when the
            // source is read as UTF-8.
            const SplicedPage untouched = page.Splice("", u"fr");
            // The browser's serialisation holds no byte order mark.
            std::string_view live_marked = marked;
            if (live_marked.starts_with("\xEF\xBB\xBF")) {
                live_marked.remove_prefix(3);
            }
            const SplicedPage same = page.Splice(live_marked, u"fr");
            FUZZ_CHECK(same.bytes == untouched.bytes);
            FUZZ_CHECK(same.translated_blocks == 0);
        }
        const SplicedPage spliced = page.Splice(live, u"ar");
        FUZZ_CHECK(!spliced.bytes.empty() || source.empty());
    } catch (const std::invalid_argument&) {
        // A page in UTF-16: refused as a whole.
    }
    return 0;
}
