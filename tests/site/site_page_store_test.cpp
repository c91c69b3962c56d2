#include "site/site_page_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "pipeline/language_catalogue.h"
#include "pipeline/path_names.h"
#include "pipeline/source_names.h"
#include "platform/ansi_code_page.h"
#include "platform/utf.h"
#include "tests/support/test_folder.h"

namespace quillmoor {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::size_t IndexOf(std::u16string_view code) {
    const auto& codes = LanguageCodes();
    return static_cast<std::size_t>(std::find(codes.begin(), codes.end(), code) - codes.begin());
}

// The engine's address of a file whose path needs no escapes.
std::u16string EngineLikeAddress(const std::u16string& path) {
    return u"file://" + path;
}

TEST(SitePageStoreTest, FileAddressesGiveTheirPaths) {
    struct Case {
        std::u16string_view address;
        std::optional<std::u16string> path;
    };
    const Case cases[] = {
        {u"file:///site/a%20b.html?x=1#top", u"/site/a b.html"},
        {u"FILE:///site/new/", u"/site/new/"},
        {u"file://localhost/site/x.html", u"/site/x.html"},
        {u"file:///site/%C3%A9t%C3%A9.html", u"/site/\u00E9t\u00E9.html"},
        {u"file:///site/\u00E9.html", u"/site/\u00E9.html"},
        {u"file://server/share/x.html", std::nullopt},  // another machine's file
        {u"file:///site/%FF.html", std::nullopt},       // escapes that are not UTF-8
        {u"file:///site/a%00b.html", std::nullopt},
        {u"file:", std::nullopt},
        {u"https://example.com/site/x.html", std::nullopt},
        {u"about:blank", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.address));
        EXPECT_EQ(FilePathOfAddress(c.address), c.path);
    }
}

TEST(SitePageStoreTest, APathLiesInsideAFolderOnlyBelowIt) {
    struct Case {
        std::u16string_view path;
        std::u16string_view folder;
        bool inside;
    };
    const Case cases[] = {
        {u"/s/a.html", u"/s", true},
        {u"/s/a.html", u"/s/", true},
        {u"/s/x/../a.html", u"/s", true},
        {u"/s/new/", u"/s", true},
        {u"/s", u"/s", false},
        {u"/s/", u"/s", false},
        {u"/s/x/..", u"/s", false},
        {u"/s/../t/a.html", u"/s", false},
        {u"/sa/b.html", u"/s", false},
        {u"/a.html", u"/s", false},
        {u"/out/fr/a.html", u"/out/fr", true},
        {u"/out/frx/a.html", u"/out/fr", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.path) + " in " + Utf16ToUtf8(c.folder));
        EXPECT_EQ(LiesInside(c.path, c.folder), c.inside);
    }
}

class SitePageStoreFiles : public ::testing::Test {
  protected:
    SitePageStoreFiles() {
        fs::create_directories(folder_.Root() / "site" / "guide");
        names_.emplace(folder_.Path(u"site/guide") + SeparatorOf(kNativePathStyle), u"intro.html");
    }

    std::u16string SitePath() const {
        return std::u16string(u"guide") + SeparatorOf(kNativePathStyle) + u"intro.html";
    }
    void WriteSource(std::string_view bytes) const {
        test_support::WriteBytes(folder_.Root() / "site" / "guide" / "intro.html", bytes);
    }
    fs::path Stored(std::string_view code) const {
        return folder_.Root() / "out" / std::string(code) / "guide" / "intro.html";
    }

    test_support::TestFolder folder_;
    std::optional<SourceNames> names_;
    const AnsiCodePage western_ = AnsiCodePage::ForCodePage(1252);
};

// A page in windows-1252 with CR LF line breaks and no break at its end: the stored page is
// its bytes, the translation in the same encoding (what it cannot hold as references), and
// nothing of what the page's scripts made.
TEST_F(SitePageStoreFiles, StoresTheSourceBytesWithTheTranslationSplicedIn) {
    WriteSource(
        "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head><meta charset=\"windows-1252\">"
        "<title>Caf\xE9</title></head>\r\n<body><p>Hello  <b>world</b></p></body>\r\n</html>");
    SitePageStore store(folder_.Path(u"out"), SitePath(), western_);
    // The temporary page goes into the language's tree, never beside the source.
    EXPECT_EQ(fs::path(store.TempPageFor(*names_, IndexOf(u"fr"))),
              folder_.Root() / "out" / "fr" / "guide" / "intro-temp.html");
    EXPECT_TRUE(fs::is_directory(folder_.Root() / "out" / "fr" / "guide"));
    const SourcePage loaded = store.PageToLoad(*names_);
    EXPECT_THAT(Utf16ToUtf8(loaded.text), HasSubstr("<p data-quillmoor-n=\"3\">Hello"));

    // The tags up to the character set declaration stay unnumbered, where the browser looks
    // for the declaration.
    const std::string live =
        "<html lang=\"fr\" class=\"translated-ltr\"><head><meta charset=\"windows-1252\"><title "
        "data-quillmoor-n=\"1\">Caf\xC3\xA9 \xE2\x82\xAC</title></head><body "
        "data-quillmoor-n=\"2\"><p data-quillmoor-n=\"3\"><font><font>Bonjour \xC5\x93 "
        "</font></font><b data-quillmoor-n=\"4\"><font><font>monde</font></font></b></p>"
        "<button>Copier</button></body></html>";
    const StoredResult stored = store.Store(Utf8ToUtf16(live), *names_, IndexOf(u"fr"));
    EXPECT_EQ(test_support::ReadBytes(Stored("fr")),
              "<!DOCTYPE html>\r\n<html lang=\"fr\">\r\n<head><meta charset=\"windows-1252\">"
              "<title>Caf\xE9 \x80</title></head>\r\n<body><p>Bonjour \x9C <b>monde</b></p>"
              "</body>\r\n</html>");
    EXPECT_EQ(stored.script_made_texts, 1u);
    // The site's other files are mirrored apart: the page goes alone.
    EXPECT_THAT(test_support::NamesIn(Stored("fr").parent_path()), ElementsAre("intro.html"));
}

TEST_F(SitePageStoreFiles, APageThatLeadsToAnotherPageOfItsSiteIsKeptAsItIs) {
    const std::string source =
        "<!DOCTYPE html>\n<html>\n<head><meta http-equiv=\"refresh\" content=\"0; "
        "url=../new/place.html\"></head>\n<body><p>Moved</p></body>\n</html>\n";
    WriteSource(source);
    SitePageStore store(folder_.Path(u"out"), SitePath(), western_);
    // The page run asks for the page first.
    store.PageToLoad(*names_);
    const std::u16string site = folder_.Path(u"site");
    const std::u16string tree = folder_.Path(u"out/ar");
    struct Case {
        std::u16string address;
        bool kept;
    };
    const Case cases[] = {
        {EngineLikeAddress(site + u"/new/place.html#x"), true},
        {EngineLikeAddress(tree + u"/new/place.html"), true},
        {EngineLikeAddress(folder_.Path(u"elsewhere/page.html")), false},
        {EngineLikeAddress(site), false},
        {u"https://example.com/new/place.html", false},
        {u"chrome-error://chromewebdata/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.address));
        fs::remove(Stored("ar"));
        EXPECT_EQ(store.StoreRedirect(c.address, *names_, IndexOf(u"ar")), c.kept);
        if (c.kept) {
            EXPECT_EQ(test_support::ReadBytes(Stored("ar")),
                      "<!DOCTYPE html>\n<html lang=\"ar\" dir=\"rtl\">\n<head><meta "
                      "http-equiv=\"refresh\" content=\"0; url=../new/place.html\"></head>\n"
                      "<body><p>Moved</p></body>\n</html>\n");
        } else {
            EXPECT_FALSE(fs::exists(Stored("ar")));
        }
    }
}

}  // namespace
}  // namespace quillmoor
