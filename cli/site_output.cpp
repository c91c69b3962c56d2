#include "cli/site_output.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include "pipeline/charset_declaration.h"
#include "pipeline/content_digest.h"
#include "pipeline/language_catalogue.h"
#include "pipeline/markup_tags.h"
#include "pipeline/page_encoding.h"
#include "pipeline/page_text.h"
#include "pipeline/path_names.h"
#include "pipeline/result_layout.h"
#include "pipeline/result_store.h"
#include "pipeline/widget_snippet.h"
#include "platform/file_system.h"
#include "platform/utf.h"
#include "site/alternate_links.h"

namespace quillmoor::cli {

namespace {

// Removes the folders that held path, from its own up to (not including) tree, as long as
// removing path left them empty: a file the site no longer has leaves no empty folder
// behind. A folder that holds anything, or cannot be removed, ends it.
void RemoveEmptyFoldersOf(const std::u16string& path, const std::u16string& tree) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(tree).lexically_normal();
    fs::path folder = fs::path(path).lexically_normal().parent_path();
    std::error_code error;
    while (folder.native().size() > root.native().size() &&
           folder.native().starts_with(root.native())) {
        if (!fs::is_directory(fs::symlink_status(folder, error)) || !fs::is_empty(folder, error) ||
            error || !fs::remove(folder, error)) {
            return;
        }
        folder = folder.parent_path();
    }
}

// How often the manifest is written while the run goes on, so that a run that is killed
// loses little of it.
constexpr std::chrono::seconds kManifestInterval{5};

// The alternates key of a page-language that another shard stores (no digest has it).
constexpr std::string_view kOtherShard = "another shard's";

const char16_t kSeparator = SeparatorOf(kNativePathStyle);

std::string Quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// A path inside a site with "/" between folders, as the manifest and addresses have it.
std::string SlashPath(std::u16string_view native_path) {
    std::u16string path(native_path);
    std::replace(path.begin(), path.end(), kSeparator, u'/');
    return Utf16ToUtf8(path);
}

// The native form of a manifest's page path; nothing for one that could lead out of the
// language tree (an absolute path, an empty, "." or ".." folder, a backslash), which a
// manifest written by this program never holds.
std::optional<std::u16string> NativePagePath(std::string_view page) {
    if (page.empty() || !IsValidUtf8(page) || page.find('\\') != std::string_view::npos ||
        page.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = page.find('/', start);
        const std::string_view part = page.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") {
            return std::nullopt;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    std::u16string path = Utf8ToUtf16(page);
    std::replace(path.begin(), path.end(), u'/', kSeparator);
    return path;
}

std::optional<std::size_t> CatalogueIndexOf(std::string_view code) {
    const std::vector<std::u16string>& codes = LanguageCodes();
    const auto found = std::find(codes.begin(), codes.end(), Utf8ToUtf16(code));
    if (found == codes.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - codes.begin());
}

// Whether the page text has a place for the widget, as the page run looks for one.
bool HasPlaceForWidget(std::u16string_view text) {
    return text.find(u"<head") != std::u16string_view::npos ||
           text.find(u"<body") != std::u16string_view::npos;
}

// A stored page as text, read in the encoding it was stored in (see WriteTextFile), its line
// breaks as they are (the alternate link lines start with a lone LF, which a page reader
// would turn into CR LF) and without the line break that storing puts at its end, so that
// writing it back gives its bytes.
std::u16string ReadStoredPage(const std::u16string& path) {
    const std::string bytes = ReadFileBytes(path, kMaxPageFileBytes);
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    const AnsiCodePage utf8 = AnsiCodePage::ForCodePage(65001);
    std::u16string text;
    if (std::string_view(bytes).substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        text = utf8.Decode(std::string_view(bytes).substr(kUtf8Mark.size()));
    } else {
        const AnsiCodePage& code_page = AnsiCodePage::System();
        text = code_page.Decode(bytes);
        const std::optional<CharsetDeclaration> declaration = FindCharsetDeclaration(text);
        if (declaration && declaration->encoding == "UTF-8" &&
            WebEncodingOf(code_page) != "UTF-8") {
            text = utf8.Decode(bytes);
        }
    }
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) {
        text.resize(text.size() - 2);
    }
    return text;
}

// Whether the page's root element says it is in the language with code.
bool RootSaysLanguage(std::u16string_view text, std::u16string_view code) {
    MarkupTagScanner scanner(text);
    while (const std::optional<MarkupTag> tag = scanner.Next()) {
        if (tag->kind == MarkupTag::Kind::kStart && tag->name == u"html") {
            const std::optional<std::u16string_view> lang = tag->Attribute(u"lang");
            return lang && *lang == LanguageTagOf(code);
        }
    }
    return false;
}

}  // namespace

SiteOutput::SiteOutput(const RunPlan& plan, const CliOptions& options, NoteSink note)
    : plan_(plan), options_(options), note_(std::move(note)) {
    for (const std::size_t language : options_.languages) {
        LanguageTreeCounts tree;
        tree.code = LanguageCodeText(language);
        trees_.push_back(std::move(tree));
    }
}

SiteOutput::PageKey SiteOutput::KeyOf(const PageTask& task) {
    return {Utf16ToUtf8(task.site_folder), SlashPath(task.site_path)};
}

LanguageTreeCounts& SiteOutput::TreeOf(const std::string& code) {
    const auto found = std::find_if(trees_.begin(), trees_.end(),
                                    [&](const LanguageTreeCounts& t) { return t.code == code; });
    if (found != trees_.end()) {
        return *found;
    }
    LanguageTreeCounts tree;
    tree.code = code;
    trees_.push_back(std::move(tree));
    return trees_.back();
}

void SiteOutput::Prepare() {
    std::vector<std::string> problems;
    manifest_ = SiteManifest::ReadAll(plan_.out_folder, ManifestName(), &problems);
    for (const std::string& problem : problems) {
        note_("warning: " + problem);
    }
    for (const std::size_t language : options_.languages) {
        snippet_digests_[LanguageCodeText(language)] =
            Sha256Hex(Utf16ToUtf8(WidgetSnippet(LanguageCodes().at(language))));
    }
    for (const PageTask& task : plan_.tasks) {
        const auto [at, inserted] = source_digests_.try_emplace(KeyOf(task));
        if (!inserted) {
            continue;
        }
        try {
            at->second = Sha256HexOfFile(task.path_text + task.file_text);
        } catch (const std::exception&) {
            // Its page-languages are translated; the page run names the fault.
        }
    }
    RemoveVanishedPages();
    MirrorTrees();
    PlanAlternates();
    manifest_written_ = std::chrono::steady_clock::now();
}

void SiteOutput::PlanAlternates() {
    if (options_.base_url.empty()) {
        return;
    }
    // The languages of each page that the output holds, and those the whole plan (of every
    // shard) stores: what its links name once the run has stored them all.
    std::map<PageKey, std::set<std::size_t>> languages;
    for (const PageTask& task : plan_.tasks) {
        languages[KeyOf(task)].insert(task.language_index);
    }
    for (const ManifestEntry& entry : manifest_.Entries()) {
        const auto page = languages.find({entry.site, entry.page});
        const std::optional<std::size_t> index = CatalogueIndexOf(entry.language);
        if (page != languages.end() && entry.outcome == kStoredOutcome && index) {
            page->second.insert(*index);
        }
    }
    for (const auto& [key, indices] : languages) {
        std::vector<std::u16string> codes;
        for (const std::size_t index : indices) {
            codes.push_back(LanguageCodes().at(index));
        }
        planned_alternates_[key] =
            AlternateLinesOf(AlternateVersionsOf(options_.base_url, key.page, codes));
    }
}

std::string SiteOutput::AlternatesFor(const PageTask& task) const {
    const auto found = planned_alternates_.find(KeyOf(task));
    return found == planned_alternates_.end() ? std::string() : found->second;
}

void SiteOutput::RemoveVanishedPages() {
    const bool unread = std::any_of(
        plan_.passed_over.begin(), plan_.passed_over.end(), [](const PassedOverFolder& passed) {
            // A folder whose name is not text may hold the pages, under a new name.
            return passed.reason == PassReason::kUnreadable ||
                   (passed.reason == PassReason::kNameNotText && !passed.is_page);
        });
    for (const SiteInput& site : plan_.sites) {
        if (!site.single_page.empty()) {
            continue;
        }
        const std::string site_key = Utf16ToUtf8(site.folder);
        std::set<std::string> pages;
        for (const PageTask& task : plan_.tasks) {
            if (task.site_folder == site.folder) {
                pages.insert(SlashPath(task.site_path));
            }
        }
        const std::vector<ManifestEntry> vanished = manifest_.VanishedFrom(site_key, pages);
        if (vanished.empty()) {
            continue;
        }
        if (unread) {
            // Its pages may lie in the folder that could not be read.
            note_("warning: kept the results of " + std::to_string(vanished.size()) +
                  " page-language(s) missing from " + Quoted(site.display_name) +
                  ", as a folder of it could not be read");
            continue;
        }
        for (const ManifestEntry& entry : vanished) {
            const std::optional<std::u16string> page = NativePagePath(entry.page);
            if (!page || !CatalogueIndexOf(entry.language)) {
                manifest_.Remove(entry.site, entry.page, entry.language);
                continue;
            }
            const std::u16string result =
                SiteResultPlace(plan_.out_folder, *page, Utf8ToUtf16(entry.language)).page;
            try {
                if (!FileExists(result)) {
                    // Removed by an earlier run whose entry another shard's manifest still
                    // holds.
                    manifest_.Remove(entry.site, entry.page, entry.language);
                    continue;
                }
                RemoveFile(result);
                RemoveEmptyFoldersOf(result,
                                     JoinPath(plan_.out_folder, Utf8ToUtf16(entry.language)));
            } catch (const FileSystemError& error) {
                note_("warning: cannot remove " + Quoted(Utf16ToUtf8(result)) + ": " +
                      error.Reason());
                failed_ = true;
                continue;
            }
            manifest_.Remove(entry.site, entry.page, entry.language);
            ++TreeOf(entry.language).removed;
            note_("removed " + Quoted(entry.language + "/" + entry.page) + ": " +
                  Quoted(entry.page) + " is no longer in " + Quoted(site.display_name));
        }
    }
}

void SiteOutput::MirrorTrees() {
    // The pages that go through the widget are not mirrored: their translations take their
    // place. A page with no place for the widget is mirrored as it is.
    std::map<std::u16string, std::set<std::u16string>> translated;
    for (const PageTask& task : plan_.tasks) {
        std::set<std::u16string>& pages = translated[task.site_folder];
        std::u16string path = task.site_path;
        std::replace(path.begin(), path.end(), kSeparator, u'/');
        if (pages.count(path) > 0) {
            continue;
        }
        try {
            if (!HasPlaceForWidget(ReadPageText(task.path_text + task.file_text))) {
                continue;
            }
        } catch (const std::exception&) {
        }
        pages.insert(std::move(path));
    }
    const MirrorPlacing placing =
        options_.hard_links ? MirrorPlacing::kHardLinkWhereAllowed : MirrorPlacing::kCopy;
    bool first_tree = true;
    for (LanguageTreeCounts& tree : trees_) {
        const std::u16string tree_folder =
            SiteResultPlace(plan_.out_folder, u"", Utf8ToUtf16(tree.code)).language_folder;
        for (const SiteInput& site : plan_.sites) {
            std::u16string from = site.folder;
            std::u16string to = tree_folder;
            std::u16string prefix;  // the path inside the site of what is mirrored
            MirrorExclusions exclusions;
            if (site.single_page.empty()) {
                const std::set<std::u16string>& pages = translated[site.folder];
                exclusions.is_left_out = [&pages](std::u16string_view relative) {
                    return pages.count(std::u16string(relative)) > 0;
                };
                exclusions.folders.push_back(plan_.out_folder);
                // Another run's output inside the site is no part of it: the walk of the
                // pages passes over it too.
                exclusions.folder_mark = std::u16string(kOutputMarkName);
            } else {
                // A page given on its own brings its resource folder only.
                const std::u16string resource = BaseNameOf(site.single_page) + u"_files";
                from = JoinPath(site.folder, resource);
                to = JoinPath(tree_folder, resource);
                prefix = resource + u"/";
                if (!DirectoryExists(from)) {
                    FollowMirroredFiles(site, tree, prefix, {}, translated[site.folder]);
                    continue;
                }
            }
            try {
                MirrorReport report = MirrorSiteFiles(from, to, exclusions, placing);
                tree.mirror.linked += report.linked;
                tree.mirror.copied += report.copied;
                tree.mirror.cloned += report.cloned;
                tree.mirror.left += report.left;
                tree.mirror.left_out += report.left_out;
                if (first_tree) {
                    for (const MirrorPassedOver& passed : report.passed_over) {
                        note_("warning: not mirrored from " + Quoted(site.display_name) + ": " +
                              Quoted(passed.path.empty() ? "." : Utf16ToUtf8(passed.path)) + " (" +
                              passed.why + ")");
                    }
                    for (const std::string& shown : report.names_not_text) {
                        note_("warning: not mirrored from " + Quoted(site.display_name) + ": " +
                              Quoted(shown) + " (its name is not valid Unicode)");
                    }
                }
                if (!report.failure.empty()) {
                    note_("cannot mirror " + Quoted(site.display_name) + " into " +
                          Quoted(Utf16ToUtf8(to)) + ": " + report.failure);
                }
                if (report.Complete()) {
                    FollowMirroredFiles(site, tree, prefix, report, translated[site.folder]);
                } else {
                    // The tree lacks what the site has; what it has from earlier runs stays.
                    tree.mirror_failed = true;
                    failed_ = true;
                }
            } catch (const FileSystemError& error) {
                note_("cannot mirror " + Quoted(site.display_name) + " into " +
                      Quoted(Utf16ToUtf8(to)) + ": " + error.Reason());
                tree.mirror_failed = true;
                failed_ = true;
            }
        }
        first_tree = false;
    }
}

void SiteOutput::FollowMirroredFiles(const SiteInput& site, LanguageTreeCounts& tree,
                                     const std::u16string& prefix, const MirrorReport& report,
                                     const std::set<std::u16string>& pages) {
    const std::string site_key = Utf16ToUtf8(site.folder);
    const std::string prefix_text = Utf16ToUtf8(prefix);
    std::set<std::string> mirrored;
    for (const std::u16string& file : report.mirrored) {
        mirrored.insert(prefix_text + Utf16ToUtf8(file));
    }
    for (const ManifestEntry& entry : manifest_.MirroredFrom(site_key, tree.code)) {
        // Left alone: what lies outside the part mirrored here (a page given on its own brings
        // its resource folder only), what is still mirrored, and a file that is a page of the
        // run now (its translation takes the file's place; the entry stays until then).
        if (!entry.page.starts_with(prefix_text) || mirrored.count(entry.page) > 0 ||
            pages.count(Utf8ToUtf16(entry.page)) > 0) {
            continue;
        }
        const std::optional<std::u16string> file = NativePagePath(entry.page);
        if (!file) {
            manifest_.Remove(entry.site, entry.page, entry.language);
            continue;
        }
        const std::u16string path =
            SiteResultPlace(plan_.out_folder, *file, Utf8ToUtf16(entry.language)).page;
        try {
            if (FileExists(path)) {
                RemoveFile(path);
                RemoveEmptyFoldersOf(path, JoinPath(plan_.out_folder, Utf8ToUtf16(tree.code)));
            }
        } catch (const FileSystemError& error) {
            note_("warning: cannot remove " + Quoted(Utf16ToUtf8(path)) + ": " + error.Reason());
            tree.mirror_failed = true;
            failed_ = true;
            continue;
        }
        manifest_.Remove(entry.site, entry.page, entry.language);
        ++tree.removed;
        note_("removed " + Quoted(entry.language + "/" + entry.page) + ": " + Quoted(entry.page) +
              " is no longer in " + Quoted(site.display_name));
    }
    for (const std::string& file : mirrored) {
        manifest_.Set({site_key, file, tree.code, "", "", std::string(kMirroredOutcome), ""});
    }
}

bool SiteOutput::AlreadyStored(const PageTask& task) const {
    if (options_.redo == RedoPolicy::kForce) {
        return false;
    }
    const PageKey key = KeyOf(task);
    const std::string code = LanguageCodeText(task.language_index);
    const ManifestEntry* entry = manifest_.Find(key.site, key.page, code);
    const auto digest = source_digests_.find(key);
    const auto snippet = snippet_digests_.find(code);
    if (entry == nullptr ||
        (entry->outcome != kStoredOutcome && entry->outcome != kRedirectOutcome) ||
        digest == source_digests_.end() || digest->second.empty() ||
        entry->source_digest != digest->second || snippet == snippet_digests_.end() ||
        entry->snippet_digest != snippet->second) {
        return false;
    }
    try {
        return FileExists(task.result_path) &&
               RootSaysLanguage(ReadStoredPage(task.result_path),
                                LanguageCodes().at(task.language_index));
    } catch (const std::exception&) {
        return false;
    }
}

void SiteOutput::Recorded(const TaskRecord& record) {
    if (record.outcome != PageOutcome::kStored && record.outcome != PageOutcome::kRedirect) {
        // An earlier entry stays: its result stays too, and its digest has it done again.
        return;
    }
    const PageKey key = KeyOf(record.task);
    const std::string code = LanguageCodeText(record.task.language_index);
    // A stored page has the links its worker was handed; a redirect page has none.
    const auto planned = planned_alternates_.find(key);
    const std::string alternates =
        record.outcome == PageOutcome::kStored && planned != planned_alternates_.end()
            ? Sha256Hex(planned->second)
            : std::string();
    manifest_.Set(
        {key.site, key.page, code, source_digests_[key], snippet_digests_[code],
         std::string(record.outcome == PageOutcome::kStored ? kStoredOutcome : kRedirectOutcome),
         alternates});
    if (std::chrono::steady_clock::now() - manifest_written_ >= kManifestInterval) {
        WriteManifest();
    }
}

bool SiteOutput::WriteManifest() {
    manifest_written_ = std::chrono::steady_clock::now();
    try {
        manifest_.Write(plan_.out_folder, ManifestName());
        return true;
    } catch (const FileSystemError& error) {
        note_("cannot write the manifest in " + Quoted(Utf16ToUtf8(plan_.out_folder)) + ": " +
              error.Reason());
        return false;
    }
}

std::u16string SiteOutput::ManifestName() const {
    return ManifestNameOf(options_.shard.index, options_.shard.count);
}

bool SiteOutput::SetAlternates() {
    std::set<std::string> sites;
    for (const SiteInput& site : plan_.sites) {
        sites.insert(Utf16ToUtf8(site.folder));
    }
    // The stored languages of each page, in catalogue order.
    std::map<PageKey, std::vector<ManifestEntry>> versions_of;
    for (const ManifestEntry& entry : manifest_.Entries()) {
        if (entry.outcome == kStoredOutcome && sites.count(entry.site) > 0 &&
            CatalogueIndexOf(entry.language)) {
            versions_of[{entry.site, entry.page}].push_back(entry);
        }
    }
    // A shard names the languages that the other shards store too: their output folders,
    // copied together with this one, hold them, and a page's links are the same whichever
    // shard stored it. A page-language another shard fails to store is linked all the same,
    // until a run over the merged output sets the links from what was stored.
    if (options_.shard.count > 1) {
        std::set<std::size_t> own;
        for (const PageTask& task : ShardOf(plan_.tasks, options_.shard)) {
            own.insert(task.number);
        }
        for (const PageTask& task : plan_.tasks) {
            if (own.contains(task.number)) {
                continue;
            }
            const PageKey key = KeyOf(task);
            const std::string code = LanguageCodeText(task.language_index);
            std::vector<ManifestEntry>& entries = versions_of[key];
            if (std::none_of(entries.begin(), entries.end(),
                             [&code](const ManifestEntry& e) { return e.language == code; })) {
                // Named, never written: its page lies in the other shard's folder.
                entries.push_back({key.site, key.page, code, "", "", "", std::string(kOtherShard)});
            }
        }
    }
    bool whole = true;
    for (auto& [key, entries] : versions_of) {
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return *CatalogueIndexOf(a.language) < *CatalogueIndexOf(b.language);
        });
        std::vector<AlternateVersion> versions;
        std::string wanted;
        if (!options_.base_url.empty()) {
            std::vector<std::u16string> codes;
            for (const ManifestEntry& entry : entries) {
                codes.push_back(Utf8ToUtf16(entry.language));
            }
            versions = AlternateVersionsOf(options_.base_url, key.page, codes);
            wanted = Sha256Hex(AlternateLinesOf(versions));
        }
        const std::optional<std::u16string> page = NativePagePath(key.page);
        if (!page) {
            continue;
        }
        for (ManifestEntry& entry : entries) {
            if (entry.alternates == wanted || entry.alternates == kOtherShard) {
                continue;
            }
            const std::u16string path =
                SiteResultPlace(plan_.out_folder, *page, Utf8ToUtf16(entry.language)).page;
            try {
                if (!FileExists(path)) {
                    continue;
                }
                const std::string bytes = ReadFileBytes(path, kMaxPageFileBytes);
                const std::string linked = WithAlternateLinksInBytes(bytes, versions);
                if (linked != bytes) {
                    ReplaceFileContent(path, [&](FileContentSink& sink) { sink.Write(linked); });
                }
                entry.alternates = wanted;
                manifest_.Set(entry);
            } catch (const FileSystemError& error) {
                note_("cannot set the alternate links of " + Quoted(Utf16ToUtf8(path)) + ": " +
                      error.Reason());
                whole = false;
            }
        }
    }
    return whole;
}

bool SiteOutput::Finish(const std::vector<TaskRecord>& records) {
    for (const TaskRecord& record : records) {
        LanguageTreeCounts& tree = TreeOf(LanguageCodeText(record.task.language_index));
        if (record.outcome == PageOutcome::kStored || record.outcome == PageOutcome::kRedirect) {
            ++tree.stored;
        } else if (record.skip_reason == SkipReason::kAlreadyStored) {
            ++tree.already_stored;
        } else if (record.skip_reason != SkipReason::kNoPlaceForWidget) {
            ++tree.not_stored;
        }
    }
    const bool alternates = SetAlternates();
    const bool manifest = WriteManifest();
    return !failed_ && alternates && manifest;
}

}  // namespace quillmoor::cli
