#include "site/source_text.h"

#include <algorithm>
#include <stdexcept>

#include "pipeline/page_encoding.h"
#include "platform/utf.h"

namespace quillmoor {
namespace {

// Bytes below this are ASCII characters of their own in every encoding a site page is read
// in; longer characters are made of bytes from here on.
constexpr unsigned char kFirstPartByte = 0x40;

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

void AppendCharacterReference(char32_t code_point, std::string& out) {
    out += "&#";
    out += std::to_string(static_cast<unsigned long>(code_point));
    out += ';';
}

}  // namespace

SourceText::SourceText(std::string_view bytes, const AnsiCodePage& code_page) : bytes_(bytes) {
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        throw std::invalid_argument("a page in UTF-16 has no ASCII-compatible markup");
    }
    std::size_t start = 0;
    bool utf8 = code_page.IsUtf8();
    if (StartsWith(bytes, kUtf8ByteOrderMark)) {
        start = kUtf8ByteOrderMark.size();
        utf8 = true;
    }
    marks_.emplace_back(0, start);
    const std::size_t first_break = bytes.find('\n', start);
    crlf_ = first_break != std::string_view::npos && first_break > start &&
            bytes[first_break - 1] == '\r';
    const AnsiCodePage* legacy = nullptr;
    if (utf8 && start == 0 && !IsValidUtf8(bytes) && (legacy = LegacyPageCodePage()) != nullptr) {
        // Read as browsers read such a page.
        utf8 = false;
    }
    if (utf8) {
        utf8_ = bytes.substr(start);
        return;
    }
    code_page_ = legacy != nullptr ? *legacy : code_page;
    decoded_.reserve(bytes.size() + bytes.size() / 4);
    std::u16string piece;
    std::size_t i = start;
    while (i < bytes.size()) {
        // Copy what is ASCII up to the next run of bytes that holds a character of the code
        // page's own; decode that run whole.
        std::size_t plain_end = i;
        while (plain_end < bytes.size() && static_cast<unsigned char>(bytes[plain_end]) < 0x80) {
            ++plain_end;
        }
        std::size_t run_start = plain_end;
        while (run_start > i &&
               static_cast<unsigned char>(bytes[run_start - 1]) >= kFirstPartByte) {
            --run_start;
        }
        decoded_.append(bytes.substr(i, run_start - i));
        if (plain_end == bytes.size()) {
            decoded_.append(bytes.substr(run_start, plain_end - run_start));
            break;
        }
        std::size_t run_end = plain_end;
        while (run_end < bytes.size() &&
               static_cast<unsigned char>(bytes[run_end]) >= kFirstPartByte) {
            ++run_end;
        }
        piece.clear();
        code_page_->DecodeAppend(bytes.substr(run_start, run_end - run_start), piece);
        AppendUtf16AsUtf8(piece, decoded_);
        marks_.emplace_back(decoded_.size(), run_end);
        i = run_end;
    }
    utf8_ = decoded_;
}

std::size_t SourceText::ByteOffset(std::size_t utf8_offset) const {
    auto after =
        std::upper_bound(marks_.begin(), marks_.end(), utf8_offset,
                         [](std::size_t offset, const std::pair<std::size_t, std::size_t>& mark) {
                             return offset < mark.first;
                         });
    const auto& mark = *(after - 1);
    return mark.second + (utf8_offset - mark.first);
}

void SourceText::AppendEncoded(std::string_view utf8, std::string& out) const {
    std::string with_crlf;
    if (crlf_ && utf8.find('\n') != std::string_view::npos) {
        with_crlf.reserve(utf8.size() + utf8.size() / 8);
        for (const char c : utf8) {
            if (c == '\n') {
                with_crlf += '\r';
            }
            with_crlf += c;
        }
        utf8 = with_crlf;
    }
    if (!code_page_) {
        out.append(utf8);
        return;
    }
    const std::u16string text = Utf8ToUtf16(utf8);
    const std::size_t before = out.size();
    if (code_page_->EncodeAppendChecked(text, out)) {
        return;
    }
    out.resize(before);
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        char32_t code_point = text[i];
        if (code_point >= 0xD800 && code_point < 0xDC00 && i + 1 < text.size() &&
            text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            length = 2;
        }
        const std::u16string_view character(text.data() + i, length);
        if (code_page_->CanEncodeExactly(character)) {
            code_page_->EncodeAppend(character, out);
        } else {
            AppendCharacterReference(code_point, out);
        }
        i += length;
    }
}

}  // namespace quillmoor
