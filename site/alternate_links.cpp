#include "site/alternate_links.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "pipeline/language_catalogue.h"
#include "platform/ascii.h"
#include "platform/utf.h"

namespace quillmoor {
namespace {
// The start of each alternate link line that WithAlternateLinks writes.
constexpr std::u16string_view kAlternateLineStart = u"\n<link rel=\"alternate\" hreflang=\"";

// page_path as an address path: the bytes an address holds as they are pass, the others
// are percent-encoded.
std::string AddressPath(std::string_view page_path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    constexpr std::string_view kKept = "-._~/!$&'()*+,;=:@";
    std::string out;
    for (const char c : page_path) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiLetter(c) || IsAsciiDigit(c) || kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// text with the characters that end or confuse an attribute value written as references.
std::u16string AttributeText(std::u16string_view text) {
    std::u16string out;
    for (const char16_t c : text) {
        switch (c) {
            case u'&':
                out += u"&amp;";
                break;
            case u'"':
                out += u"&quot;";
                break;
            case u'<':
                out += u"&lt;";
                break;
            case u'>':
                out += u"&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The position of the first end tag opening (such as "</head") in text from from on, in any
// case; npos when there is none.
std::size_t FindEndTag(std::u16string_view text, std::u16string_view opening,
                       std::size_t from = 0) {
    for (std::size_t at = text.find(u"</", from); at != std::u16string_view::npos;
         at = text.find(u"</", at + 2)) {
        if (EqualsIgnoringAsciiCase(text.substr(at, opening.size()), opening)) {
            return at;
        }
    }
    return std::u16string_view::npos;
}

std::size_t FindHeadEnd(std::u16string_view text) {
    return FindEndTag(text, u"</head");
}

}  // namespace

std::vector<AlternateVersion> AlternateVersionsOf(
    std::string_view base_url, std::string_view page_path,
    const std::vector<std::u16string>& language_codes) {
    while (!base_url.empty() && base_url.back() == '/') {
        base_url.remove_suffix(1);
    }
    const std::string path = AddressPath(page_path);
    std::vector<AlternateVersion> versions;
    versions.push_back({u"x-default", std::string(base_url) + "/" + path});
    for (const std::u16string& code : language_codes) {
        versions.push_back(
            {LanguageTagOf(code), std::string(base_url) + "/" + Utf16ToUtf8(code) + "/" + path});
    }
    return versions;
}

std::u16string WithAlternateLinks(std::u16string page,
                                  const std::vector<AlternateVersion>& versions) {
    if (FindHeadEnd(page) == std::u16string::npos) {
        return page;
    }
    for (std::size_t at = page.find(kAlternateLineStart); at != std::u16string::npos;
         at = page.find(kAlternateLineStart, at)) {
        const std::size_t end = page.find(u'>', at);
        if (end == std::u16string::npos) {
            break;
        }
        page.erase(at, end + 1 - at);
    }
    std::u16string lines;
    for (const AlternateVersion& version : versions) {
        lines += kAlternateLineStart;
        lines += AttributeText(version.hreflang);
        lines += u"\" href=\"";
        lines += AttributeText(Utf8ToUtf16(version.address));
        lines += u"\">";
    }
    page.insert(FindHeadEnd(page), lines);
    return page;
}

std::string AlternateLinesOf(const std::vector<AlternateVersion>& versions) {
    std::string lines;
    for (const AlternateVersion& version : versions) {
        lines += Utf16ToUtf8(version.hreflang) + " " + version.address + "\n";
    }
    return lines;
}

std::optional<std::vector<AlternateVersion>> AlternateVersionsOfLines(std::string_view lines) {
    std::vector<AlternateVersion> versions;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view line = lines.substr(0, end);
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos || blank == 0 || blank + 1 == line.size() ||
            line.find(' ', blank + 1) != std::string_view::npos) {
            return std::nullopt;
        }
        versions.push_back(
            {Utf8ToUtf16(line.substr(0, blank)), std::string(line.substr(blank + 1))});
        lines.remove_prefix(end + 1);
    }
    return versions;
}

std::string WithAlternateLinksInBytes(std::string_view page,
                                      const std::vector<AlternateVersion>& versions) {
    // Each byte as the character of its value, so that any encoding passes unchanged.
    std::u16string text(page.size(), u'\0');
    std::transform(page.begin(), page.end(), text.begin(), [](char byte) {
        return static_cast<char16_t>(static_cast<unsigned char>(byte));
    });
    const std::u16string linked = WithAlternateLinks(std::move(text), versions);
    std::string bytes(linked.size(), '\0');
    std::transform(linked.begin(), linked.end(), bytes.begin(),
                   [](char16_t unit) { return static_cast<char>(unit & 0xFF); });
    return bytes;
}

}  // namespace quillmoor
