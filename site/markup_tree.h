// The HTML standard's parse of a page's markup (by the gumbo parser), with what the splice
// asks of its nodes.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/no_copy.h"

namespace quillmoor {

class MarkupTree {
  public:
    // Parses utf8, which must outlive this object: the nodes point into it.
    explicit MarkupTree(std::string_view utf8);
    ~MarkupTree() = default;
    QUILLMOOR_NO_COPY(MarkupTree);

    const GumboNode* Document() const { return output_->document; }
    const GumboNode* Root() const { return output_->root; }

    // The offset in the parsed text of a pointer into it.
    std::size_t OffsetOf(const char* place) const {
        return static_cast<std::size_t>(place - text_.data());
    }

  private:
    // The parser's memory: taken piece by piece from large blocks, all given back at once
    // with the tree (the parser allocates and frees small pieces by the million).
    class Arena {
      public:
        void* Allocate(std::size_t bytes);

      private:
        std::vector<std::unique_ptr<char[]>> blocks_;
        char* free_ = nullptr;
        std::size_t left_ = 0;
    };

    static void* AllocateIn(void* arena, std::size_t bytes);
    static void FreeIn(void* arena, void* memory);

    std::string_view text_;
    Arena arena_;
    GumboOutput* output_;
};

// Whether node is an element (a template included).
inline bool IsElement(const GumboNode* node) {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// The children of a document or an element; empty for other nodes.
const GumboVector& ChildrenOf(const GumboNode* node);

// The value of the element's attribute of that name (lower case), or nullptr.
const GumboAttribute* AttributeOf(const GumboNode* element, const char* name);

// Whether the element's start tag is in the markup as it stands: not implied by the parser,
// not a copy the parser made of a formatting element, not made of an end tag.
bool HasOwnStartTag(const GumboNode* element);

// The length of the tag name at the start of a start tag ("<p class=x>" gives 1).
std::size_t TagNameLength(std::string_view start_tag);

}  // namespace quillmoor
