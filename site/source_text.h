// A site page's source bytes as the UTF-8 text that the markup parser reads, with the way
// back from that text to the bytes, and new text put into the source's encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ansi_code_page.h"
#include "platform/no_copy.h"

namespace quillmoor {

class SourceText {
  public:
    // bytes are the page as stored (kept by reference: they must outlive this object), read
    // in code_page unless they start with a UTF-8 byte order mark, which selects UTF-8; in
    // a UTF-8 code page, bytes that are not valid UTF-8 are read in LegacyPageCodePage, as
    // the browser reads them.
    // code_page must be ASCII-compatible: every byte below 0x40 is the ASCII character it
    // is and never part of a longer character (true of UTF-8, the windows and ISO code
    // pages and the East Asian double-byte sets). Throws std::invalid_argument for bytes
    // behind a UTF-16 byte order mark.
    SourceText(std::string_view bytes, const AnsiCodePage& code_page);
    QUILLMOOR_NO_COPY(SourceText);

    // The text for the parser: the bytes after the byte order mark, decoded to UTF-8.
    std::string_view Utf8() const { return utf8_; }
    // The bytes as stored, byte order mark included.
    std::string_view Bytes() const { return bytes_; }

    // The offset in Bytes() of the offset utf8_offset in Utf8(). Exact where utf8_offset is
    // the end of the text or the place of a character below 0x40 (every tag, attribute and
    // text boundary is one); elsewhere it may fall inside a character.
    std::size_t ByteOffset(std::size_t utf8_offset) const;

    // Appends UTF-8 text to out in the source's encoding; a character the encoding cannot
    // hold is written as a numeric character reference (&#N;), so text must be markup
    // where such a reference reads as the character (text or an attribute value). Line
    // breaks are written as CR LF where the source's first line break is one.
    void AppendEncoded(std::string_view utf8, std::string& out) const;

  private:
    std::string_view bytes_;
    // Nothing when the bytes are UTF-8: then Utf8() is a view of them.
    std::optional<AnsiCodePage> code_page_;
    bool crlf_ = false;
    std::string decoded_;
    std::string_view utf8_;
    // Pairs (offset in Utf8(), offset in Bytes()) from which on the two advance together,
    // in increasing order; the first is the start of the text.
    std::vector<std::pair<std::size_t, std::size_t>> marks_;
};

}  // namespace quillmoor
