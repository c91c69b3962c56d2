// Where a page run takes the page that the hidden browser loads and where it puts what it
// captured: one store for each layout of results.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pipeline/page_text.h"
#include "pipeline/result_store.h"
#include "pipeline/source_names.h"

namespace quillmoor {

// Used on the thread of the page run only.
class PageStore {
  public:
    virtual ~PageStore() = default;

    // The page for the temporary page of names, before the widget goes in, and the encoding
    // the temporary page is written in. Throws FileSystemError when the source cannot be
    // read.
    virtual SourcePage PageToLoad(const SourceNames& names) = 0;

    // Where the temporary page of names in the language at language_index goes, its folder
    // made: a folder in which the page's relative addresses lead where the source's do.
    // Beside the source unless the store has a place of its own. Throws FileSystemError
    // when the folder cannot be made.
    virtual std::u16string TempPageFor(const SourceNames& names, std::size_t language_index) {
        (void)language_index;
        return names.TempPagePath();
    }

    // The page text with the widget for language_code written in; nothing when the page
    // has no place for it.
    virtual std::optional<std::u16string> WithWidget(std::u16string page_text,
                                                     std::u16string_view language_code) = 0;

    // Stores markup, the translated document as the browser handed it back (it carries the
    // widget's translation mark), as the result of names in the language at
    // language_index. Throws FileSystemError when it cannot be stored; an earlier result
    // then stays as it was.
    virtual StoredResult Store(std::u16string markup, const SourceNames& names,
                               std::size_t language_index) = 0;

    // The page of names left its temporary page for address (the engine's address of the
    // main frame). True when the store keeps such a page as one that leads elsewhere (then
    // it has stored it, untranslated, as the result in the language at language_index);
    // false when the page is not captured. Throws FileSystemError as Store does.
    virtual bool StoreRedirect(std::u16string_view address, const SourceNames& names,
                               std::size_t language_index) {
        (void)address;
        (void)names;
        (void)language_index;
        return false;
    }

  protected:
    PageStore() = default;
    PageStore(const PageStore&) = default;
    PageStore& operator=(const PageStore&) = default;
};

// The window program's layout: the result root, the file name, the language code and the
// file name again, the page's resource folder copied beside it (see StoreResult). The page
// loads as read, the widget in front of its head.
class PerPageStore final : public PageStore {
  public:
    // result_root and code_page must outlive the store.
    PerPageStore(std::u16string_view result_root, const AnsiCodePage& code_page)
        : result_root_(result_root), code_page_(code_page) {}

    SourcePage PageToLoad(const SourceNames& names) override;
    std::optional<std::u16string> WithWidget(std::u16string page_text,
                                             std::u16string_view language_code) override;
    StoredResult Store(std::u16string markup, const SourceNames& names,
                       std::size_t language_index) override;

  private:
    std::u16string_view result_root_;
    const AnsiCodePage& code_page_;
};

}  // namespace quillmoor
