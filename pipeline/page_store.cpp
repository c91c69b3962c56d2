#include "pipeline/page_store.h"

#include <utility>

namespace quillmoor {

SourcePage PerPageStore::PageToLoad(const SourceNames& names) {
    return ReadSourcePage(names.SourcePath(), code_page_);
}

std::optional<std::u16string> PerPageStore::WithWidget(std::u16string page_text,
                                                       std::u16string_view language_code) {
    return InjectWidget(std::move(page_text), language_code);
}

StoredResult PerPageStore::Store(std::u16string markup, const SourceNames& names,
                                 std::size_t language_index) {
    return StoreResult(std::move(markup), names, language_index, result_root_, code_page_);
}

}  // namespace quillmoor
