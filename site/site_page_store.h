// The command line's site layout as the page run's store: the browser loads the source
// marked (see SiteSourcePage::Marked) and the stored page is the source's own bytes with
// the translated texts spliced in, at the output folder, the language code and the page's
// path inside its site. What the page's scripts made and whatever the widget left in the
// live document never reach it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/page_store.h"
#include "platform/ansi_code_page.h"
#include "site/alternate_links.h"
#include "site/source_splice.h"

namespace quillmoor {

class SitePageStore final : public PageStore {
  public:
    // out_folder: the output folder; site_path: the page's path inside its site (native
    // separators); alternates: the alternate links a stored page gets (none when empty; a
    // redirect page gets none). code_page must outlive the store.
    SitePageStore(std::u16string out_folder, std::u16string site_path,
                  const AnsiCodePage& code_page, std::vector<AlternateVersion> alternates = {});
    ~SitePageStore() override;
    QUILLMOOR_NO_COPY(SitePageStore);

    // Reads and parses the source (once for the store's life) and gives it marked. Throws
    // FileSystemError when it cannot be read, std::invalid_argument for a page in UTF-16.
    SourcePage PageToLoad(const SourceNames& names) override;
    // In the language's tree, beside the page's result: the site's other files are mirrored
    // there, so that its relative addresses lead where the source's do, and nothing is
    // written into the site's folder (which may be read-only).
    std::u16string TempPageFor(const SourceNames& names, std::size_t language_index) override;
    // The widget goes into the body, so that the browser keeps the page's head.
    std::optional<std::u16string> WithWidget(std::u16string page_text,
                                             std::u16string_view language_code) override;
    // The splice of markup into the source, written as it comes (the source's encoding and
    // line breaks, no byte added).
    StoredResult Store(std::u16string markup, const SourceNames& names,
                       std::size_t language_index) override;
    // A page that went to another page of its site (a file address inside the site's folder
    // or inside the language's tree, where the page's relative addresses lead) is stored as
    // it is, but for the root's lang and dir.
    bool StoreRedirect(std::u16string_view address, const SourceNames& names,
                       std::size_t language_index) override;

  private:
    // The source, read and parsed on first use.
    const SiteSourcePage& Source(const SourceNames& names);
    void Write(const std::u16string& page_path, std::u16string_view language_folder,
               std::string_view bytes) const;

    std::u16string out_folder_;
    std::u16string site_path_;
    const AnsiCodePage& code_page_;
    std::vector<AlternateVersion> alternates_;
    std::string source_bytes_;
    std::unique_ptr<SiteSourcePage> source_;
};

// The file-system path of a file address ("file:///dir/a%20b.html?q#f" gives
// "/dir/a b.html"), its query and fragment dropped; nothing for any other address or one
// whose escapes do not give UTF-8.
std::optional<std::u16string> FilePathOfAddress(std::u16string_view address);

// Whether path lies inside folder (lexically, once both are normalised), not the folder
// itself.
bool LiesInside(std::u16string_view path, std::u16string_view folder);

}  // namespace quillmoor
