#include "site/site_page_store.h"

#include <filesystem>
#include <utility>

#include "pipeline/language_catalogue.h"
#include "pipeline/path_names.h"
#include "pipeline/result_layout.h"
#include "platform/file_system.h"
#include "platform/utf.h"

namespace quillmoor {
namespace {

int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::u16string> FilePathOfAddress(std::u16string_view address) {
    constexpr std::u16string_view kScheme = u"file://";
    if (address.size() < kScheme.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        char16_t c = address[i];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
        if (c != kScheme[i]) {
            return std::nullopt;
        }
    }
    std::u16string_view rest = address.substr(kScheme.size());
    rest = rest.substr(0, rest.find_first_of(u"?#"));
    // A host other than the local one names another machine's file.
    const std::size_t path_start = rest.find(u'/');
    if (path_start == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::u16string_view host = rest.substr(0, path_start);
    if (!host.empty() && host != u"localhost") {
        return std::nullopt;
    }
    rest = rest.substr(path_start);
    std::string bytes;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
            HexValue(rest[i + 2]) >= 0) {
            bytes += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else if (!AppendUtf16AsUtf8(rest.substr(i, 1), bytes)) {
            return std::nullopt;
        }
    }
    if (!IsValidUtf8(bytes) || bytes.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return Utf8ToUtf16(bytes);
}

bool LiesInside(std::u16string_view path, std::u16string_view folder) {
    namespace fs = std::filesystem;
    const fs::path inner = fs::path(path).lexically_normal();
    fs::path outer = fs::path(folder).lexically_normal();
    if (!outer.has_filename() && outer.has_parent_path() && outer != outer.root_path()) {
        outer = outer.parent_path();  // "dir/" as "dir"
    }
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) {
            return false;
        }
    }
    // Something must follow, and not only a trailing separator.
    for (; i != inner.end(); ++i) {
        if (!i->empty()) {
            return true;
        }
    }
    return false;
}

SitePageStore::SitePageStore(std::u16string out_folder, std::u16string site_path,
                             const AnsiCodePage& code_page,
                             std::vector<AlternateVersion> alternates)
    : out_folder_(std::move(out_folder)),
      site_path_(std::move(site_path)),
      code_page_(code_page),
      alternates_(std::move(alternates)) {}

SitePageStore::~SitePageStore() = default;

const SiteSourcePage& SitePageStore::Source(const SourceNames& names) {
    if (!source_) {
        source_bytes_ = ReadFileBytes(names.SourcePath(), kMaxPageFileBytes);
        source_ = std::make_unique<SiteSourcePage>(source_bytes_, code_page_);
    }
    return *source_;
}

SourcePage SitePageStore::PageToLoad(const SourceNames& names) {
    return DecodeSourcePage(Source(names).Marked(), code_page_);
}

std::u16string SitePageStore::TempPageFor(const SourceNames& names, std::size_t language_index) {
    const ResultPlace place =
        SiteResultPlace(out_folder_, site_path_, LanguageCodes().at(language_index));
    MakeDirectories(place.language_folder);
    return JoinPath(place.language_folder, FileNameOf(names.TempPagePath()));
}

std::optional<std::u16string> SitePageStore::WithWidget(std::u16string page_text,
                                                        std::u16string_view language_code) {
    return InjectWidgetInBody(std::move(page_text), language_code);
}

void SitePageStore::Write(const std::u16string& page_path, std::u16string_view language_folder,
                          std::string_view bytes) const {
    MakeDirectories(std::u16string(language_folder));
    ReplaceFileContent(page_path, [&](FileContentSink& sink) { sink.Write(bytes); });
}

StoredResult SitePageStore::Store(std::u16string markup, const SourceNames& names,
                                  std::size_t language_index) {
    const std::u16string& code = LanguageCodes().at(language_index);
    const SplicedPage page = Source(names).Splice(Utf16ToUtf8(markup), code);
    const ResultPlace place = SiteResultPlace(out_folder_, site_path_, code);
    Write(place.page, place.language_folder,
          alternates_.empty() ? page.bytes : WithAlternateLinksInBytes(page.bytes, alternates_));
    StoredResult stored;
    stored.script_made_texts = page.script_made_texts;
    return stored;
}

bool SitePageStore::StoreRedirect(std::u16string_view address, const SourceNames& names,
                                  std::size_t language_index) {
    const std::optional<std::u16string> target = FilePathOfAddress(address);
    if (!target) {
        return false;
    }
    const std::u16string& code = LanguageCodes().at(language_index);
    const std::u16string source = names.SourcePath();
    if (source.size() < site_path_.size()) {
        return false;
    }
    const std::u16string site_folder = source.substr(0, source.size() - site_path_.size());
    const std::u16string language_tree = JoinPath(out_folder_, code);
    if (!LiesInside(*target, site_folder) && !LiesInside(*target, language_tree)) {
        return false;
    }
    const ResultPlace place = SiteResultPlace(out_folder_, site_path_, code);
    Write(place.page, place.language_folder, Source(names).Relabelled(code));
    return true;
}

}  // namespace quillmoor
