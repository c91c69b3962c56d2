#include "platform/shown_name.h"

#include "platform/utf.h"
#include "platform/utf_primitives.h"

namespace quillmoor {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::string_view prefix, char32_t value, int digits) {
    out += prefix;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += kHex[(value >> shift) & 0xF];
    }
}

// Appends one code point (never a surrogate), escaped where a line cannot carry it.
void AppendCodePoint(std::string& out, char32_t c) {
    switch (c) {
        case U'\n':
            out += "\\n";
            return;
        case U'\r':
            out += "\\r";
            return;
        case U'\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (c < 0x20 || c == 0x7F) {
        AppendHex(out, "\\x", c, 2);
    } else if (c >= 0x80 && c <= 0x9F) {
        AppendHex(out, "\\u", c, 4);
    } else {
        // UTF-8 of a code point that is no surrogate.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

}  // namespace

std::string ShownName(std::u16string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const char32_t c = name[at];
        if (utf::IsHighSurrogate(c) && at + 1 < name.size() && utf::IsLowSurrogate(name[at + 1])) {
            AppendCodePoint(out, 0x10000 + ((c - 0xD800) << 10) + (name[at + 1] - 0xDC00));
            at += 2;
        } else if (utf::IsSurrogate(c)) {
            AppendHex(out, "\\u", c, 4);
            ++at;
        } else {
            AppendCodePoint(out, c);
            ++at;
        }
    }
    return out;
}

std::string ShownName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    const char* p = name.data();
    const char* const end = p + name.size();
    while (p < end) {
        const char* const start = p;
        bool ok = true;
        const char32_t c = utf::DecodeUtf8Sequence(p, end, ok);
        if (ok) {
            AppendCodePoint(out, c);
        } else {
            // Every byte of a malformed run as itself, so that the name can be told apart.
            for (const char* byte = start; byte < p; ++byte) {
                AppendHex(out, "\\x", static_cast<unsigned char>(*byte), 2);
            }
        }
    }
    return out;
}

// Outside a template both branches of an if constexpr are compiled: the system's form is
// chosen by the preprocessor.
std::string ShownSystemName(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::wstring& native = path.native();
    return ShownName(std::u16string(native.begin(), native.end()));
#else
    return ShownName(std::string_view(path.native()));
#endif
}

bool IsTextName(const std::filesystem::path& name) {
#ifdef _WIN32
    const std::wstring& native = name.native();
    return IsWellFormedUtf16(std::u16string(native.begin(), native.end()));
#else
    return IsValidUtf8(name.native());
#endif
}

}  // namespace quillmoor
