#include "site/source_splice.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "pipeline/language_catalogue.h"
#include "platform/utf.h"
#include "site/markup_tree.h"
#include "site/source_text.h"

namespace quillmoor {
namespace {

// Browsers look for a character set declaration in this many first bytes.
constexpr std::size_t kDeclarationWindow = 1024;

constexpr std::array<const char*, 4> kTranslatedAttributes = {"title", "alt", "placeholder",
                                                              "aria-label"};

// A range of the parsed text, [begin, end).
struct Range {
    std::size_t begin = std::numeric_limits<std::size_t>::max();
    std::size_t end = 0;

    bool Empty() const { return begin >= end; }
    void Add(const Range& other) {
        if (!other.Empty()) {
            begin = std::min(begin, other.begin);
            end = std::max(end, other.end);
        }
    }
};

// A change of the source's bytes: [begin, end) becomes bytes.
struct Edit {
    std::size_t begin;
    std::size_t end;
    std::string bytes;
};

bool InHtml(const GumboNode* element) {
    return element->v.element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool IsTag(const GumboNode* element, GumboTag tag) {
    return element->v.element.tag == tag && InHtml(element);
}

// Elements the parser makes where the source leaves them out: in the live document they
// carry no number, and only their content counts.
bool IsImpliedKind(const GumboNode* element) {
    switch (element->v.element.tag) {
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_COLGROUP:
            return InHtml(element);
        default:
            return false;
    }
}

// Whether the class attribute of element holds name as one of its classes.
bool HasClass(const GumboNode* element, std::string_view name) {
    const GumboAttribute* attribute = AttributeOf(element, "class");
    if (attribute == nullptr) {
        return false;
    }
    std::string_view classes = attribute->value;
    std::size_t at = 0;
    while ((at = classes.find(name, at)) != std::string_view::npos) {
        const bool starts = at == 0 || std::strchr(" \t\n\r\f", classes[at - 1]) != nullptr;
        const std::size_t after = at + name.size();
        const bool ends =
            after == classes.size() || std::strchr(" \t\n\r\f", classes[after]) != nullptr;
        if (starts && ends) {
            return true;
        }
        at = after;
    }
    return false;
}

// Elements whose content the widget leaves as it is: written as the source has them.
bool IsUntranslated(const GumboNode* element) {
    if (element->type == GUMBO_NODE_TEMPLATE) {
        return true;
    }
    if (InHtml(element)) {
        switch (element->v.element.tag) {
            case GUMBO_TAG_SCRIPT:
            case GUMBO_TAG_STYLE:
            case GUMBO_TAG_TEMPLATE:
            case GUMBO_TAG_TEXTAREA:
            case GUMBO_TAG_NOSCRIPT:
            case GUMBO_TAG_XMP:
            case GUMBO_TAG_IFRAME:
            case GUMBO_TAG_NOEMBED:
            case GUMBO_TAG_NOFRAMES:
            case GUMBO_TAG_PLAINTEXT:
                return true;
            default:
                break;
        }
    }
    const GumboAttribute* translate = AttributeOf(element, "translate");
    if (translate != nullptr && std::strcmp(translate->value, "no") == 0) {
        return true;
    }
    return HasClass(element, "notranslate");
}

// Elements that end a run of text: what the widget translates as one piece lies between
// two of them.
bool EndsRun(const GumboNode* element) {
    if (!InHtml(element)) {
        // In SVG and MathML each element is a piece of its own, but a tspan or a link
        // inside a text.
        const GumboStringPiece& tag = element->v.element.original_tag;
        const std::string_view start_tag(tag.data, tag.length);
        return element->v.element.tag != GUMBO_TAG_A && start_tag.substr(0, 6) != "<tspan";
    }
    switch (element->v.element.tag) {
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_TITLE:
        case GUMBO_TAG_META:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_NOSCRIPT:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_ADDRESS:
        case GUMBO_TAG_ARTICLE:
        case GUMBO_TAG_ASIDE:
        case GUMBO_TAG_BLOCKQUOTE:
        case GUMBO_TAG_DETAILS:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DIV:
        case GUMBO_TAG_DL:
        case GUMBO_TAG_DT:
        case GUMBO_TAG_FIELDSET:
        case GUMBO_TAG_FIGCAPTION:
        case GUMBO_TAG_FIGURE:
        case GUMBO_TAG_FOOTER:
        case GUMBO_TAG_FORM:
        case GUMBO_TAG_H1:
        case GUMBO_TAG_H2:
        case GUMBO_TAG_H3:
        case GUMBO_TAG_H4:
        case GUMBO_TAG_H5:
        case GUMBO_TAG_H6:
        case GUMBO_TAG_HEADER:
        case GUMBO_TAG_HGROUP:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_LI:
        case GUMBO_TAG_MAIN:
        case GUMBO_TAG_NAV:
        case GUMBO_TAG_OL:
        case GUMBO_TAG_P:
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_SECTION:
        case GUMBO_TAG_TABLE:
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
        case GUMBO_TAG_TR:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
        case GUMBO_TAG_UL:
        case GUMBO_TAG_MENU:
        case GUMBO_TAG_SUMMARY:
        case GUMBO_TAG_SELECT:
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
        case GUMBO_TAG_LEGEND:
        case GUMBO_TAG_TEXTAREA:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_VIDEO:
        case GUMBO_TAG_AUDIO:
        case GUMBO_TAG_CANVAS:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_SVG:
        case GUMBO_TAG_MATH:
        case GUMBO_TAG_CENTER:
        case GUMBO_TAG_LISTING:
        case GUMBO_TAG_XMP:
        case GUMBO_TAG_PLAINTEXT:
        case GUMBO_TAG_FRAMESET:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_NOFRAMES:
            return true;
        default:
            return false;
    }
}

bool IsVoid(const GumboNode* element) {
    if (!InHtml(element)) {
        return false;
    }
    switch (element->v.element.tag) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_WBR:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_KEYGEN:
            return true;
        default:
            return false;
    }
}

bool IsText(const GumboNode* node) {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
           node->type == GUMBO_NODE_CDATA;
}

// The number a live element carries, 0 for none.
std::uint32_t LiveNumber(const GumboNode* element) {
    const GumboAttribute* attribute = AttributeOf(element, kSourceNumberAttribute.data());
    if (attribute == nullptr) {
        return 0;
    }
    std::uint64_t number = 0;
    for (const char* c = attribute->value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || number > std::numeric_limits<std::uint32_t>::max() / 10) {
            return 0;
        }
        number = number * 10 + static_cast<unsigned>(*c - '0');
    }
    return number <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(number)
                                                               : 0;
}

// The source's elements by number.
class SourceNumbering {
  public:
    explicit SourceNumbering(const MarkupTree& tree) {
        std::vector<const GumboNode*> own;
        Collect(tree.Document(), own);
        std::size_t cutoff = 0;
        for (const GumboNode* element : own) {
            if (IsTag(element, GUMBO_TAG_META) && DeclaresCharset(element)) {
                const GumboStringPiece& tag = element->v.element.original_tag;
                const std::size_t begin = tree.OffsetOf(tag.data);
                if (begin < kDeclarationWindow) {
                    cutoff = std::max(cutoff, begin + tag.length);
                }
            }
        }
        std::stable_sort(own.begin(), own.end(), [&](const GumboNode* a, const GumboNode* b) {
            return a->v.element.original_tag.data < b->v.element.original_tag.data;
        });
        const char* last = nullptr;
        for (const GumboNode* element : own) {
            const char* tag = element->v.element.original_tag.data;
            if (tag == last || tree.OffsetOf(tag) < cutoff) {
                continue;
            }
            last = tag;
            elements_.push_back(element);
            numbers_.emplace(element, static_cast<std::uint32_t>(elements_.size()));
        }
    }

    std::size_t Count() const { return elements_.size(); }
    // The element of a number from 1 to Count().
    const GumboNode* Element(std::uint32_t number) const { return elements_[number - 1]; }
    // The number of an element of the source, 0 for one without.
    std::uint32_t NumberOf(const GumboNode* element) const {
        auto found = numbers_.find(element);
        return found == numbers_.end() ? 0 : found->second;
    }

  private:
    static void Collect(const GumboNode* node, std::vector<const GumboNode*>& own) {
        const GumboVector& children = ChildrenOf(node);
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (!IsElement(child)) {
                continue;
            }
            if (HasOwnStartTag(child)) {
                own.push_back(child);
            }
            Collect(child, own);
        }
    }

    static bool DeclaresCharset(const GumboNode* meta) {
        if (AttributeOf(meta, "charset") != nullptr) {
            return true;
        }
        const GumboAttribute* equiv = AttributeOf(meta, "http-equiv");
        const GumboAttribute* content = AttributeOf(meta, "content");
        return equiv != nullptr && strcasecmp(equiv->value, "content-type") == 0 &&
               content != nullptr && strcasestr(content->value, "charset") != nullptr;
    }

    std::vector<const GumboNode*> elements_;
    std::unordered_map<const GumboNode*, std::uint32_t> numbers_;
};

void AppendEscaped(std::string_view text, bool attribute, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<' && !attribute) {
            out += "&lt;";
        } else if (c == '>' && !attribute) {
            out += "&gt;";
        } else if (c == '"' && attribute) {
            out += "&quot;";
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            out += "&nbsp;";
            ++i;
        } else {
            out += c;
        }
    }
}

bool InTitle(const GumboNode* text) {
    return text->parent != nullptr && IsElement(text->parent) &&
           IsTag(text->parent, GUMBO_TAG_TITLE);
}

// Appends the text of a text node. The title holds text only, so the browser writes
// the wrappers the widget put into it as they are, and the parser reads them back as text:
// in a title whose text starts with one, they are taken out.
void AppendTextOfNode(const GumboNode* node, std::string& out) {
    const std::string_view text = node->v.text.text;
    const std::size_t start = text.find_first_not_of(" \t\n\r\f");
    if (!InTitle(node) || start == std::string_view::npos ||
        !text.substr(start).starts_with("<font")) {
        out += text;
        return;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('<', at);
        if (open == std::string_view::npos) {
            break;
        }
        const std::string_view rest = text.substr(open);
        const bool wrapper = (rest.starts_with("<font") && rest.size() > 5 &&
                              std::strchr(" \t\n\r\f>/", rest[5]) != nullptr) ||
                             rest.starts_with("</font>");
        const std::size_t close = wrapper ? text.find('>', open) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += text.substr(at, open + 1 - at);
            at = open + 1;
            continue;
        }
        out += text.substr(at, open - at);
        at = close + 1;
    }
    out += text.substr(at);
}

// Whether two elements are of one tag (elements of a tag that the parser does not know
// are taken to be).
bool SameTag(const GumboNode* a, const GumboNode* b) {
    return a->v.element.tag == b->v.element.tag &&
           a->v.element.tag_namespace == b->v.element.tag_namespace;
}

class Splicer {
  public:
    Splicer(const SourceText& source, const MarkupTree& tree, const SourceNumbering& numbering,
            std::string_view live_document)
        : source_(source),
          tree_(tree),
          numbering_(numbering),
          live_tree_(live_document),
          live_(numbering_.Count() + 1, nullptr),
          written_(numbering_.Count() + 1, false) {
        IndexLive(live_tree_.Document());
    }

    SplicedPage Splice(std::u16string_view language_code) {
        SplicedPage page;
        TranslateAttributes(page);
        SetLanguage(language_code);
        Visit(tree_.Document(), live_tree_.Document(), page);
        CountScriptTexts(live_tree_.Document(), page);
        page.bytes = Apply();
        return page;
    }

  private:
    void IndexLive(const GumboNode* node) {
        const GumboVector& children = ChildrenOf(node);
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (!IsElement(child)) {
                continue;
            }
            const std::uint32_t number = LiveNumber(child);
            if (number != 0 && number < live_.size() && live_[number] == nullptr &&
                SameTag(child, numbering_.Element(number))) {
                live_[number] = child;
            }
            IndexLive(child);
        }
    }

    // The source's bytes of a range of the parsed text.
    std::size_t Byte(std::size_t offset) const { return source_.ByteOffset(offset); }
    std::string_view SourceBytes(const Range& range) const {
        return source_.Bytes().substr(Byte(range.begin), Byte(range.end) - Byte(range.begin));
    }

    Range StartTagRange(const GumboNode* element) const {
        const GumboStringPiece& tag = element->v.element.original_tag;
        const std::size_t begin = tree_.OffsetOf(tag.data);
        return {begin, begin + tag.length};
    }

    // Where a node of the source lies in the parsed text; empty for an element the parser
    // made that holds nothing.
    Range RangeOf(const GumboNode* node) const {
        if (!IsElement(node)) {
            const GumboStringPiece& text = node->v.text.original_text;
            const std::size_t begin = tree_.OffsetOf(text.data);
            return {begin, begin + OwnTextLength(node)};
        }
        Range range;
        const bool own = HasOwnStartTag(node);
        if (own) {
            range = StartTagRange(node);
        }
        const GumboVector& children = ChildrenOf(node);
        for (unsigned i = 0; i < children.length; ++i) {
            range.Add(RangeOf(static_cast<const GumboNode*>(children.data[i])));
        }
        const GumboStringPiece& end_tag = node->v.element.original_end_tag;
        if (own && end_tag.length > 0) {
            const std::size_t begin = tree_.OffsetOf(end_tag.data);
            range.Add({begin, begin + end_tag.length});
        }
        return range;
    }

    // The parser adds the text that follows </body> or </html> to the text node that was
    // open there: the bytes of such a node stop at that end tag.
    static std::size_t OwnTextLength(const GumboNode* node) {
        const GumboStringPiece& text = node->v.text.original_text;
        const std::string_view bytes(text.data, text.length);
        if (node->type == GUMBO_NODE_COMMENT || node->type == GUMBO_NODE_CDATA) {
            return bytes.size();
        }
        std::size_t at = 0;
        while ((at = bytes.find("</", at)) != std::string_view::npos) {
            const std::string_view name = bytes.substr(at + 2, 4);
            const std::size_t after = at + 6;
            if ((strncasecmp(name.data(), "body", name.size()) == 0 ||
                 strncasecmp(name.data(), "html", name.size()) == 0) &&
                name.size() == 4 &&
                (after == bytes.size() || std::strchr(" \t\n\r\f/>", bytes[after]) != nullptr)) {
                return at;
            }
            at += 2;
        }
        return bytes.size();
    }

    // The blanks of a text node that follow the end of its own bytes (line breaks as in
    // its text), when nothing but tags and blanks follow.
    static std::string BlankTail(const GumboNode* node) {
        const GumboStringPiece& text = node->v.text.original_text;
        const std::string_view rest =
            std::string_view(text.data, text.length).substr(OwnTextLength(node));
        std::string tail;
        bool in_tag = false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const char c = rest[i];
            if (in_tag) {
                in_tag = c != '>';
            } else if (c == '<') {
                in_tag = true;
            } else if (c == '\r') {
                tail += '\n';
                if (i + 1 < rest.size() && rest[i + 1] == '\n') {
                    ++i;
                }
            } else if (std::strchr(" \t\n\f", c) != nullptr) {
                tail += c;
            } else {
                return {};
            }
        }
        return tail;
    }

    void TranslateAttributes(SplicedPage& page) {
        for (std::uint32_t number = 1; number <= numbering_.Count(); ++number) {
            const GumboNode* live = live_[number];
            if (live == nullptr) {
                continue;
            }
            const GumboNode* element = numbering_.Element(number);
            for (const char* name : kTranslatedAttributes) {
                const GumboAttribute* own = AttributeOf(element, name);
                const GumboAttribute* translated = AttributeOf(live, name);
                if (own == nullptr || translated == nullptr || own->original_value.length == 0 ||
                    std::strcmp(own->value, translated->value) == 0) {
                    continue;
                }
                const std::size_t begin = tree_.OffsetOf(own->original_value.data);
                std::string value = "\"";
                std::string escaped;
                AppendEscaped(translated->value, true, escaped);
                source_.AppendEncoded(escaped, value);
                value += '"';
                Edit edit{Byte(begin), Byte(begin + own->original_value.length), std::move(value)};
                attribute_edits_[number].push_back(edit);
                edits_.push_back(std::move(edit));
                ++page.translated_attributes;
            }
        }
    }

    // The root's lang (and xml:lang), and dir for a language written from right to left.
    void SetLanguage(std::u16string_view language_code) {
        const std::string tag = Utf16ToUtf8(LanguageTagOf(language_code));
        const bool right_to_left = IsRightToLeftLanguage(language_code);
        const GumboNode* root = tree_.Root();
        if (root == nullptr) {
            return;
        }
        if (!HasOwnStartTag(root)) {
            const Range content = RangeOf(root);
            std::string html = "<html lang=\"" + tag + "\"";
            if (right_to_left) {
                html += " dir=\"rtl\"";
            }
            html += ">";
            const std::size_t at = content.Empty() ? source_.Utf8().size() : content.begin;
            edits_.push_back({Byte(at), Byte(at), std::move(html)});
            return;
        }
        const Range start_tag = StartTagRange(root);
        const std::size_t after_name =
            start_tag.begin + 1 +
            TagNameLength(std::string_view(root->v.element.original_tag.data,
                                           root->v.element.original_tag.length));
        auto set = [&](const char* name, const std::string& value, bool add) {
            const GumboAttribute* attribute = AttributeOf(root, name);
            if (attribute != nullptr && attribute->original_value.length > 0) {
                const std::size_t begin = tree_.OffsetOf(attribute->original_value.data);
                edits_.push_back({Byte(begin), Byte(begin + attribute->original_value.length),
                                  "\"" + value + "\""});
            } else if (attribute != nullptr) {
                const std::size_t begin = tree_.OffsetOf(attribute->original_name.data);
                edits_.push_back({Byte(begin), Byte(begin + attribute->original_name.length),
                                  std::string(name) + "=\"" + value + "\""});
            } else if (add) {
                edits_.push_back({Byte(after_name), Byte(after_name),
                                  " " + std::string(name) + "=\"" + value + "\""});
            }
        };
        set("lang", tag, true);
        set("xml:lang", tag, false);
        if (right_to_left) {
            set("dir", "rtl", true);
        }
    }

    // The items of a source node: its children, with the content of the elements that
    // carry no number in their place. A font of the source left without a number (one in
    // front of the character set declaration) gives its content, as it does in the live
    // document, where it cannot be told from the widget's wrappers.
    void SourceItems(const GumboNode* node, std::vector<const GumboNode*>& items) const {
        const GumboVector& children = ChildrenOf(node);
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (!IsElement(child) || numbering_.NumberOf(child) != 0) {
                items.push_back(child);
            } else if (!HasOwnStartTag(child) || IsImpliedKind(child) ||
                       IsTag(child, GUMBO_TAG_FONT)) {
                SourceItems(child, items);
            }
        }
    }

    // The items of a live node: its children, with the content of the widget's wrappers
    // and of the elements the parser implied in their place, and no element that scripts
    // made.
    void LiveItems(const GumboNode* node, std::vector<const GumboNode*>& items) const {
        const GumboVector& children = ChildrenOf(node);
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (!IsElement(child) || LiveNumber(child) != 0) {
                items.push_back(child);
            } else if (IsTag(child, GUMBO_TAG_FONT) || IsImpliedKind(child)) {
                LiveItems(child, items);
            }
        }
    }

    // The text of items, the elements left as they are left out. A title's text is read as
    // the live one is, so that a source title that itself starts with what looks like the
    // widget's wrappers is not taken for translated when the widget left it alone.
    void AppendSourceText(const std::vector<const GumboNode*>& items, std::string& text) const {
        for (const GumboNode* item : items) {
            if (IsText(item)) {
                AppendTextOfNode(item, text);
            } else if (IsElement(item) && !IsUntranslated(item)) {
                std::vector<const GumboNode*> inner;
                SourceItems(item, inner);
                AppendSourceText(inner, text);
            }
        }
    }
    void AppendLiveText(const std::vector<const GumboNode*>& items, std::string& text) const {
        for (const GumboNode* item : items) {
            if (IsText(item)) {
                AppendTextOfNode(item, text);
            } else if (IsElement(item) && !IsUntranslated(item)) {
                std::vector<const GumboNode*> inner;
                LiveItems(item, inner);
                AppendLiveText(inner, text);
            }
        }
    }

    // Numbers of the items that end runs.
    std::vector<std::uint32_t> SourceBreaks(const std::vector<const GumboNode*>& items) const {
        std::vector<std::uint32_t> breaks;
        for (const GumboNode* item : items) {
            if (IsElement(item) && EndsRun(item)) {
                breaks.push_back(numbering_.NumberOf(item));
            }
        }
        return breaks;
    }
    static std::vector<std::uint32_t> LiveBreaks(const std::vector<const GumboNode*>& items) {
        std::vector<std::uint32_t> breaks;
        for (const GumboNode* item : items) {
            if (IsElement(item) && EndsRun(item)) {
                breaks.push_back(LiveNumber(item));
            }
        }
        return breaks;
    }

    void Visit(const GumboNode* source, const GumboNode* live, SplicedPage& page) {
        if (IsElement(source) && IsUntranslated(source)) {
            return;
        }
        std::vector<const GumboNode*> items;
        SourceItems(source, items);
        std::vector<bool> replaced(items.size(), false);
        if (live != nullptr) {
            std::vector<const GumboNode*> live_items;
            LiveItems(live, live_items);
            if (SourceBreaks(items) == LiveBreaks(live_items)) {
                // The runs between the breaks, pair by pair.
                std::size_t at = 0;
                std::size_t live_at = 0;
                while (at <= items.size()) {
                    std::size_t end = at;
                    while (end < items.size() && !(IsElement(items[end]) && EndsRun(items[end]))) {
                        ++end;
                    }
                    std::size_t live_end = live_at;
                    while (live_end < live_items.size() &&
                           !(IsElement(live_items[live_end]) && EndsRun(live_items[live_end]))) {
                        ++live_end;
                    }
                    if (SpliceRun({items.begin() + at, items.begin() + end},
                                  {live_items.begin() + live_at, live_items.begin() + live_end},
                                  page)) {
                        std::fill(replaced.begin() + at, replaced.begin() + end, true);
                    }
                    at = end + 1;
                    live_at = live_end + 1;
                }
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::uint32_t number = IsElement(items[i]) ? numbering_.NumberOf(items[i]) : 0;
            if (!replaced[i] && number != 0) {
                Visit(items[i], live_[number], page);
            }
        }
    }

    // Puts the live run in the place of the source run when its text differs.
    bool SpliceRun(const std::vector<const GumboNode*>& items,
                   const std::vector<const GumboNode*>& live_items, SplicedPage& page) {
        if (items.empty()) {
            return false;
        }
        std::string own;
        AppendSourceText(items, own);
        std::string translated;
        AppendLiveText(live_items, translated);
        // A run that the live document holds no text for keeps its own: a translation does
        // not empty a text, a run the parsers placed apart does.
        constexpr std::string_view kBlanks = " \t\n\r\f";
        if (own == translated || translated.find_first_not_of(kBlanks) == std::string::npos) {
            return false;
        }
        // The run's bytes must be one piece of the source, its items one after the other;
        // blanks at its edges may lie apart (the parser moves text out of a table, behind
        // them), and then stay where they are.
        std::size_t first = 0;
        std::size_t last = items.size();
        Range run = PieceOf(items, first, last);
        if (run.Empty()) {
            while (first < last && items[first]->type == GUMBO_NODE_WHITESPACE) {
                ++first;
            }
            while (last > first && items[last - 1]->type == GUMBO_NODE_WHITESPACE) {
                --last;
            }
            run = PieceOf(items, first, last);
            if (run.Empty()) {
                return false;
            }
        }
        std::string bytes;
        Write(live_items, run, bytes);
        std::string leading;
        AppendSourceText({items.begin(), items.begin() + first}, leading);
        std::string trailing;
        AppendSourceText({items.begin() + last, items.end()}, trailing);
        // The blanks that the parser moved into the run from behind </body> are still in
        // the source there.
        for (std::size_t i = last; i > first; --i) {
            if (!RangeOf(items[i - 1]).Empty()) {
                if (IsText(items[i - 1])) {
                    trailing = BlankTail(items[i - 1]) + trailing;
                }
                break;
            }
        }
        std::string encoded;
        source_.AppendEncoded(leading, encoded);
        if (!encoded.empty() && bytes.starts_with(encoded)) {
            bytes.erase(0, encoded.size());
        }
        encoded.clear();
        source_.AppendEncoded(trailing, encoded);
        if (!encoded.empty() && bytes.ends_with(encoded)) {
            bytes.resize(bytes.size() - encoded.size());
        }
        edits_.push_back({Byte(run.begin), Byte(run.end), std::move(bytes)});
        ++page.translated_blocks;
        return true;
    }

    // The bytes of items[first, last) when they are one piece of the source, the items
    // one after the other; empty otherwise.
    Range PieceOf(const std::vector<const GumboNode*>& items, std::size_t first,
                  std::size_t last) const {
        Range piece;
        for (std::size_t i = first; i < last; ++i) {
            const Range range = RangeOf(items[i]);
            if (range.Empty()) {
                continue;
            }
            if (!piece.Empty() && range.begin != piece.end) {
                return {};
            }
            piece.Add(range);
        }
        return piece;
    }

    // Writes live items of a run that covers run in the source.
    void Write(const std::vector<const GumboNode*>& live_items, const Range& run,
               std::string& out) {
        std::string piece;
        for (const GumboNode* item : live_items) {
            piece.clear();
            switch (item->type) {
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_WHITESPACE:
                    if (InTitle(item)) {
                        std::string text;
                        AppendTextOfNode(item, text);
                        AppendEscaped(text, false, piece);
                    } else {
                        AppendEscaped(item->v.text.text, false, piece);
                    }
                    source_.AppendEncoded(piece, out);
                    continue;
                case GUMBO_NODE_CDATA:
                    piece = "<![CDATA[" + std::string(item->v.text.text) + "]]>";
                    source_.AppendEncoded(piece, out);
                    continue;
                case GUMBO_NODE_COMMENT:
                    piece = "<!--" + std::string(item->v.text.text) + "-->";
                    source_.AppendEncoded(piece, out);
                    continue;
                default:
                    break;
            }
            if (!IsElement(item)) {
                continue;
            }
            const std::uint32_t number = LiveNumber(item);
            const GumboNode* element =
                number != 0 && number <= numbering_.Count() && !written_[number]
                    ? numbering_.Element(number)
                    : nullptr;
            const Range range = element != nullptr ? RangeOf(element) : Range{};
            if (element == nullptr || range.Empty() || range.begin < run.begin ||
                range.end > run.end) {
                // Not an element of this run's bytes: a copy the parser made of a formatting
                // element (whose tag the run that holds the original writes), or one moved
                // here. Its text is the run's.
                std::vector<const GumboNode*> inner;
                LiveItems(item, inner);
                Write(inner, run, out);
                continue;
            }
            written_[number] = true;
            if (IsUntranslated(element)) {
                out.append(SourceBytes(range));
                continue;
            }
            WriteStartTag(element, number, out);
            if (IsVoid(element)) {
                continue;
            }
            std::vector<const GumboNode*> inner;
            LiveItems(item, inner);
            Write(inner, run, out);
            const GumboStringPiece& end_tag = element->v.element.original_end_tag;
            if (end_tag.length > 0) {
                const std::size_t begin = tree_.OffsetOf(end_tag.data);
                out.append(SourceBytes({begin, begin + end_tag.length}));
            }
        }
    }

    // The source's start tag of element, with its translated attributes.
    void WriteStartTag(const GumboNode* element, std::uint32_t number, std::string& out) const {
        const Range tag = StartTagRange(element);
        std::size_t at = Byte(tag.begin);
        const auto found = attribute_edits_.find(number);
        if (found != attribute_edits_.end()) {
            for (const Edit& edit : found->second) {
                out.append(source_.Bytes().substr(at, edit.begin - at));
                out += edit.bytes;
                at = edit.end;
            }
        }
        out.append(source_.Bytes().substr(at, Byte(tag.end) - at));
    }

    // Counts the elements without a number that hold text, the widget's aside.
    void CountScriptTexts(const GumboNode* node, SplicedPage& page) const {
        const GumboVector& children = ChildrenOf(node);
        for (unsigned i = 0; i < children.length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children.data[i]);
            if (!IsElement(child)) {
                continue;
            }
            if (LiveNumber(child) != 0 || IsTag(child, GUMBO_TAG_FONT) || IsImpliedKind(child)) {
                CountScriptTexts(child, page);
                continue;
            }
            if (IsWidgetElement(child) || IsUntranslated(child)) {
                continue;
            }
            std::string text;
            AppendLiveText({child}, text);
            if (text.find_first_not_of(" \t\n\r\f") != std::string::npos) {
                ++page.script_made_texts;
            }
        }
    }

    static bool IsWidgetElement(const GumboNode* element) {
        const GumboAttribute* id = AttributeOf(element, "id");
        if (id != nullptr && (std::strcmp(id->value, "google_translate_element") == 0 ||
                              std::strcmp(id->value, "goog-gt-tt") == 0)) {
            return true;
        }
        return HasClass(element, "skiptranslate");
    }

    std::string Apply() {
        std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) {
            return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
        });
        const std::string_view bytes = source_.Bytes();
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 4);
        std::size_t at = 0;
        for (const Edit& edit : edits_) {
            if (edit.begin < at) {
                // Inside a run already written whole.
                continue;
            }
            out.append(bytes.substr(at, edit.begin - at));
            out += edit.bytes;
            at = edit.end;
        }
        out.append(bytes.substr(at));
        return out;
    }

    const SourceText& source_;
    const MarkupTree& tree_;
    const SourceNumbering& numbering_;
    MarkupTree live_tree_;
    // The live element of each number (the first that carries it).
    std::vector<const GumboNode*> live_;
    // The numbers whose element a run has written.
    std::vector<bool> written_;
    std::unordered_map<std::uint32_t, std::vector<Edit>> attribute_edits_;
    std::vector<Edit> edits_;
};

}  // namespace

struct SiteSourcePage::Parse {
    Parse(std::string_view source, const AnsiCodePage& code_page)
        : text(source, code_page), tree(text.Utf8()), numbering(tree) {}

    const SourceText text;
    const MarkupTree tree;
    const SourceNumbering numbering;
};

SiteSourcePage::SiteSourcePage(std::string_view source, const AnsiCodePage& code_page)
    : parse_(std::make_unique<const Parse>(source, code_page)) {}

SiteSourcePage::~SiteSourcePage() = default;

namespace {

// Adds to places the source bytes where an attribute of the numbering's own name that the
// source itself writes begins, in node and below.
void CollectOwnNumberAttributes(const SourceText& text, const MarkupTree& tree,
                                const GumboNode* node, std::vector<std::size_t>& places) {
    if (IsElement(node)) {
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
            if (std::string_view(attribute->name) == kSourceNumberAttribute &&
                attribute->original_name.length == kSourceNumberAttribute.size()) {
                places.push_back(text.ByteOffset(tree.OffsetOf(attribute->original_name.data)));
            }
        }
    }
    const GumboVector& children = ChildrenOf(node);
    for (unsigned i = 0; i < children.length; ++i) {
        CollectOwnNumberAttributes(text, tree, static_cast<const GumboNode*>(children.data[i]),
                                   places);
    }
}

}  // namespace

std::string SiteSourcePage::Marked() const {
    const SourceNumbering& numbering = parse_->numbering;
    // A number attribute the source writes itself would lead the live document astray: in
    // the marked page its name loses its last letter to '_' (the same length, so that a
    // character set declaration stays where it was).
    std::string own_names_renamed;
    std::string_view source = parse_->text.Bytes();
    std::vector<std::size_t> own_attributes;
    CollectOwnNumberAttributes(parse_->text, parse_->tree, parse_->tree.Document(), own_attributes);
    if (!own_attributes.empty()) {
        own_names_renamed = std::string(source);
        for (const std::size_t place : own_attributes) {
            own_names_renamed[place + kSourceNumberAttribute.size() - 1] = '_';
        }
        source = own_names_renamed;
    }
    std::string marked;
    marked.reserve(source.size() + numbering.Count() * 26);
    std::size_t at = 0;
    for (std::uint32_t number = 1; number <= numbering.Count(); ++number) {
        const GumboStringPiece& tag = numbering.Element(number)->v.element.original_tag;
        const std::size_t after_name =
            parse_->text.ByteOffset(parse_->tree.OffsetOf(tag.data) + 1 +
                                    TagNameLength(std::string_view(tag.data, tag.length)));
        marked.append(source.substr(at, after_name - at));
        marked += ' ';
        marked += kSourceNumberAttribute;
        marked += "=\"";
        marked += std::to_string(number);
        marked += '"';
        at = after_name;
    }
    marked.append(source.substr(at));
    return marked;
}

SplicedPage SiteSourcePage::Splice(std::string_view live_document,
                                   std::u16string_view language_code) const {
    Splicer splicer(parse_->text, parse_->tree, parse_->numbering, live_document);
    return splicer.Splice(language_code);
}

std::string SiteSourcePage::Relabelled(std::u16string_view language_code) const {
    // Against an empty document no element has a translation: only the root changes.
    return Splice(std::string_view(), language_code).bytes;
}

std::string MarkSourceElements(std::string_view source, const AnsiCodePage& code_page) {
    return SiteSourcePage(source, code_page).Marked();
}

SplicedPage SpliceTranslation(std::string_view source, const AnsiCodePage& code_page,
                              std::string_view live_document, std::u16string_view language_code) {
    return SiteSourcePage(source, code_page).Splice(live_document, language_code);
}

}  // namespace quillmoor
