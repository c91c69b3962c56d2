// A translated site page made from its source: the source's own bytes with the translated
// texts put in their places.
//
// The browser loads the source marked by MarkSourceElements: each element that the source
// writes gets its number. The widget translates that page; the browser's serialisation of
// the result (the live document) still carries the numbers, which lead each translated text
// back to the source element it belongs to. Whatever else the live document holds (the
// widget's wrappers and frames, what the page's scripts made or changed) is not stored.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ansi_code_page.h"
#include "platform/no_copy.h"

namespace quillmoor {

// The attribute that carries an element's number in the marked page.
inline constexpr std::string_view kSourceNumberAttribute = "data-quillmoor-n";

struct SplicedPage {
    // The stored page.
    std::string bytes;
    // The source blocks whose translation went in, and the translated attributes.
    std::size_t translated_blocks = 0;
    std::size_t translated_attributes = 0;
    // The texts of what the page's scripts made (elements without a number that hold text,
    // the widget's own left aside): they are not stored, the scripts make them again when
    // the page is read.
    std::size_t script_made_texts = 0;
};

// A source page, parsed once for its marked form and for the splice of each language's
// translation. Immutable once made: its methods may run on several threads at once.
class SiteSourcePage {
  public:
    // source is a page's bytes (kept by reference: they must outlive this object), read in
    // code_page unless a UTF-8 byte order mark starts them, and in windows-1252 when
    // code_page is UTF-8 and they are not valid UTF-8, as the browser reads them. Throws
    // std::invalid_argument for a page in UTF-16.
    SiteSourcePage(std::string_view source, const AnsiCodePage& code_page);
    ~SiteSourcePage();
    QUILLMOOR_NO_COPY(SiteSourcePage);

    // The source with ` data-quillmoor-n="N"` written after the tag name of each start tag
    // that makes an element, N counting from 1 in the order of the tags in the bytes. Tags
    // the parser implies (an html, head, body or tbody the source leaves out) have none. The
    // tags in front of the end of the page's character set declaration are left unmarked,
    // so that the declaration stays where the browser looks for it. Everything else stays
    // byte for byte.
    std::string Marked() const;

    // The translated page made of the source and live_document (UTF-8, the browser's
    // serialisation of the marked page once the widget translated it into language_code, a
    // code of the widget):
    //  - each run of text in a source element that the widget changed (a run: the texts and
    //    inline elements between two block elements, such as a paragraph's content) takes the
    //    live document's: its texts and comments, and the source's own elements in it, each
    //    written with its start and end tag as the source has them, in the place the widget
    //    put them. Elements the widget wrapped text in (font) give only their content; other
    //    elements without a number (made by scripts) are left out; elements the widget does
    //    not translate (script, style, template, textarea, notranslate, translate="no") are
    //    written as the source has them;
    //  - the attributes title, alt, placeholder and aria-label take the live document's value
    //    where it differs from the source's;
    //  - the root element's lang (and xml:lang, where the source has it) is the language's tag,
    //    its dir rtl for a language written from right to left;
    //  - everything else is the source's bytes, unchanged. New text is written in the source's
    //    encoding, a character it cannot hold as a character reference.
    // A run whose source bytes are not in one piece (text the parser moved out of a table
    // between others) keeps its source text.
    SplicedPage Splice(std::string_view live_document, std::u16string_view language_code) const;

    // The source as it is but for the root element's lang (and xml:lang, where the source
    // has it) and dir, set as Splice sets them: a page kept in a language tree untranslated
    // (a page that only leads elsewhere).
    std::string Relabelled(std::u16string_view language_code) const;

  private:
    struct Parse;
    std::unique_ptr<const Parse> parse_;
};

// SiteSourcePage(source, code_page).Marked(), for a single use.
std::string MarkSourceElements(std::string_view source, const AnsiCodePage& code_page);

// SiteSourcePage(source, code_page).Splice(live_document, language_code), for a single use.
SplicedPage SpliceTranslation(std::string_view source, const AnsiCodePage& code_page,
                              std::string_view live_document, std::u16string_view language_code);

}  // namespace quillmoor
