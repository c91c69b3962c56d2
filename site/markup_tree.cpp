#include "site/markup_tree.h"

namespace quillmoor {
namespace {

const GumboVector kNoChildren = {nullptr, 0, 0};

}  // namespace

MarkupTree::MarkupTree(std::string_view utf8) : text_(utf8) {
    GumboOptions options = kGumboDefaultOptions;
    // The parse errors are of no use here; recording them only costs time.
    options.max_errors = 0;
    output_ = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
}

MarkupTree::~MarkupTree() {
    gumbo_destroy_output(&kGumboDefaultOptions, output_);
}

const GumboVector& ChildrenOf(const GumboNode* node) {
    switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
            return node->v.document.children;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            return node->v.element.children;
        default:
            return kNoChildren;
    }
}

const GumboAttribute* AttributeOf(const GumboNode* element, const char* name) {
    return gumbo_get_attribute(&element->v.element.attributes, name);
}

bool HasOwnStartTag(const GumboNode* element) {
    constexpr unsigned kNotOwn = GUMBO_INSERTION_BY_PARSER | GUMBO_INSERTION_IMPLIED |
                                 GUMBO_INSERTION_CONVERTED_FROM_END_TAG |
                                 GUMBO_INSERTION_RECONSTRUCTED_FORMATTING_ELEMENT |
                                 GUMBO_INSERTION_ADOPTION_AGENCY_CLONED;
    return IsElement(element) && element->v.element.original_tag.length > 1 &&
           (element->parse_flags & kNotOwn) == 0 && element->v.element.original_tag.data[1] != '/';
}

std::size_t TagNameLength(std::string_view start_tag) {
    std::size_t end = 1;
    while (end < start_tag.size()) {
        const char c = start_tag[end];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>') {
            break;
        }
        ++end;
    }
    return end - 1;
}

}  // namespace quillmoor
