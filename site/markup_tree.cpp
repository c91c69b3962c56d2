#include "site/markup_tree.h"

#include <cstddef>
#include <cstring>

namespace quillmoor {
namespace {

const GumboVector kNoChildren = {nullptr, 0, 0};

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);

// The parser gives the end tags without a name that it ignores ("</>") to the next tag's
// original text: a start tag read as "</><p>" would pass for an end tag. Each tag's text
// starts at its own "<" again.
void TrimIgnoredEndTags(GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE &&
        node->type != GUMBO_NODE_DOCUMENT) {
        return;
    }
    if (node->type != GUMBO_NODE_DOCUMENT) {
        for (GumboStringPiece* tag :
             {&node->v.element.original_tag, &node->v.element.original_end_tag}) {
            while (tag->length > 3 && std::strncmp(tag->data, "</>", 3) == 0) {
                tag->data += 3;
                tag->length -= 3;
            }
        }
    }
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        TrimIgnoredEndTags(static_cast<GumboNode*>(children.data[i]));
    }
}

}  // namespace

void* MarkupTree::Arena::Allocate(std::size_t bytes) {
    bytes = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (bytes > kBlockBytes / 4) {
        // A large piece gets a block of its own; the current block stays in use.
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(bytes));
        return blocks_.back().get();
    }
    if (bytes > left_) {
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        free_ = blocks_.back().get();
        left_ = kBlockBytes;
    }
    void* piece = free_;
    free_ += bytes;
    left_ -= bytes;
    return piece;
}

void* MarkupTree::AllocateIn(void* arena, std::size_t bytes) {
    return static_cast<Arena*>(arena)->Allocate(bytes);
}

void MarkupTree::FreeIn(void*, void*) {}

MarkupTree::MarkupTree(std::string_view utf8) : text_(utf8) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &MarkupTree::AllocateIn;
    options.deallocator = &MarkupTree::FreeIn;
    options.userdata = &arena_;
    // The parse errors are of no use here; recording them only costs time.
    options.max_errors = 0;
    // The tree lives in the arena and goes with it: no gumbo_destroy_output.
    output_ = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    TrimIgnoredEndTags(output_->document);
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
    // The parser gives attribute names in lower case: a plain comparison finds them.
    const GumboVector& attributes = element->v.element.attributes;
    for (unsigned i = 0; i < attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
        if (attribute->name[0] == name[0] && std::strcmp(attribute->name, name) == 0) {
            return attribute;
        }
    }
    return nullptr;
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
