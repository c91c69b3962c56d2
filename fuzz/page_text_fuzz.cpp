// Page files as the decoder reads them. The first byte picks the code page, the second how
// the bytes are cut into blocks; the rest are the page's bytes. Checks, beyond not failing:
// blocks cut anywhere give the text of the whole, line breaks come out normalised, and the
// text written back as a page is read back as the same text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "pipeline/line_break_normalizer.h"
#include "pipeline/page_encoding.h"
#include "pipeline/page_text_decoder.h"
#include "platform/ansi_code_page.h"
#include "platform/utf.h"

namespace {

using namespace quillmoor;

// UTF-8, two single-byte sets and two double-byte sets (decoded whole).
constexpr std::array<unsigned, 5> kCodePages = {65001, 1252, 1251, 932, 936};

const AnsiCodePage& CodePage(unsigned char choice) {
    static const std::array<AnsiCodePage, kCodePages.size()> pages = {
        AnsiCodePage::ForCodePage(kCodePages[0]), AnsiCodePage::ForCodePage(kCodePages[1]),
        AnsiCodePage::ForCodePage(kCodePages[2]), AnsiCodePage::ForCodePage(kCodePages[3]),
        AnsiCodePage::ForCodePage(kCodePages[4])};
    return pages[choice % pages.size()];
}

class StringSink : public FileContentSink {
  public:
    explicit StringSink(bool can_rewind) : can_rewind_(can_rewind) {}

    void Write(std::string_view bytes) override { bytes_ += bytes; }
    bool CanRewind() const override { return can_rewind_; }
    void Rewind() override { bytes_.clear(); }

    const std::string& Bytes() const { return bytes_; }

  private:
    bool can_rewind_;
    std::string bytes_;
};

struct Decoded {
    std::u16string text;
    bool mark;
    bool invalid_utf8;
};

// Decodes bytes in blocks of block_size bytes (all at once for 0).
Decoded DecodeInBlocks(std::string_view bytes, const AnsiCodePage& code_page,
                       std::size_t block_size) {
    PageTextDecoder decoder(code_page, 0);
    decoder.Expect(bytes.size());
    if (block_size == 0) {
        decoder.Take(bytes);
    } else {
        for (std::size_t at = 0; at < bytes.size(); at += block_size) {
            decoder.Take(bytes.substr(at, block_size));
        }
    }
    Decoded decoded{decoder.Finish(), false, false};
    decoded.mark = decoder.FoundByteOrderMark();
    decoded.invalid_utf8 = decoder.FoundInvalidUtf8();
    return decoded;
}

std::string Written(std::u16string_view first, std::u16string_view second,
                    const AnsiCodePage& code_page, LineBreaks line_breaks, bool can_rewind) {
    StringSink sink(can_rewind);
    WriteEncodedPage(sink, {first, second}, code_page, line_breaks);
    return sink.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes = fuzz::BytesOf(data, size);
    const AnsiCodePage& code_page = CodePage(fuzz::TakeByte(bytes));
    const std::size_t block_size = fuzz::TakeByte(bytes) % 17 + 1;

    const Decoded whole = DecodeInBlocks(bytes, code_page, 0);
    const Decoded blocks = DecodeInBlocks(bytes, code_page, block_size);
    FUZZ_CHECK(blocks.text == whole.text);
    FUZZ_CHECK(blocks.mark == whole.mark);
    FUZZ_CHECK(blocks.invalid_utf8 == whole.invalid_utf8);
    FUZZ_CHECK(LineBreakGrowth(whole.text) == 0);

    const std::u16string text = DecodePageText(bytes, code_page);
    if (!whole.invalid_utf8) {
        FUZZ_CHECK(text == whole.text);
    }
    FUZZ_CHECK(LineBreakGrowth(text) == 0);
    if (!IsWellFormedUtf16(text)) {
        return 0;  // an unpaired surrogate cannot be written; it becomes U+FFFD
    }

    // Written back, in two pieces cut anywhere but inside a surrogate pair, the text reads
    // as itself; with its line breaks normalised already, normalising changes nothing, and
    // a sink that can rewind gets the bytes that one that cannot gets.
    std::size_t cut = text.empty() ? 0 : block_size * 7919 % (text.size() + 1);
    if (cut > 0 && cut < text.size() && text[cut] >= 0xDC00 && text[cut] <= 0xDFFF) {
        ++cut;
    }
    const std::u16string_view first = std::u16string_view(text).substr(0, cut);
    const std::u16string_view second = std::u16string_view(text).substr(cut);
    const std::string page = Written(first, second, code_page, LineBreaks::kAsTheyAre, false);
    FUZZ_CHECK(Written(first, second, code_page, LineBreaks::kAsTheyAre, true) == page);
    FUZZ_CHECK(Written(first, second, code_page, LineBreaks::kNormalized, false) == page);
    FUZZ_CHECK(DecodePageText(page, code_page) == text);
    return 0;
}
