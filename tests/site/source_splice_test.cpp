#include "site/source_splice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ansi_code_page.h"

namespace quillmoor {
namespace {

// Live documents are written as the browser serialises them, shortened: " #N" stands for
// the number attribute of element N, "{text}" for text in the widget's two font wrappers.
std::string Live(std::string_view shorthand) {
    std::string live;
    for (std::size_t i = 0; i < shorthand.size(); ++i) {
        const char c = shorthand[i];
        if (c == ' ' && i + 1 < shorthand.size() && shorthand[i + 1] == '#') {
            std::size_t end = i + 2;
            while (end < shorthand.size() && shorthand[end] >= '0' && shorthand[end] <= '9') {
                ++end;
            }
            live +=
                " data-quillmoor-n=\"" + std::string(shorthand.substr(i + 2, end - i - 2)) + "\"";
            i = end - 1;
        } else if (c == '{') {
            live +=
                "<font style=\"vertical-align: inherit;\"><font style=\"vertical-align: "
                "inherit;\">";
        } else if (c == '}') {
            live += "</font></font>";
        } else {
            live += c;
        }
    }
    return live;
}

// A page around body: html 1, head 2, title 3, body 4, the body's elements from 5.
std::string Page(std::string_view body, std::string_view html_attributes = "") {
    return "<!DOCTYPE html>\n<html" + std::string(html_attributes) +
           ">\n<head><title>T</title></head>\n<body>\n" + std::string(body) + "</body>\n</html>\n";
}
std::string LivePage(std::string_view body) {
    return Live(
        "<!DOCTYPE html><html #1 lang=\"fr\" class=\"translated-ltr\"><head #2><title "
        "#3>T</title></head>\n<body #4>\n" +
        std::string(body) + "\n\n</body></html>");
}

struct BodyCase {
    const char* what;
    const char* source;
    const char* live;
    const char* stored;
    std::size_t script_made_texts;
};

class SpliceBodyTest : public testing::TestWithParam<BodyCase> {};

TEST_P(SpliceBodyTest, StoresTheSourceWithTheTranslatedText) {
    const BodyCase& c = GetParam();
    const SplicedPage page = SpliceTranslation(Page(c.source), AnsiCodePage::ForCodePage(65001),
                                               LivePage(c.live), u"fr");
    EXPECT_EQ(page.bytes, Page(c.stored, " lang=\"fr\"")) << c.what;
    EXPECT_EQ(page.script_made_texts, c.script_made_texts) << c.what;
}

const BodyCase kBodyCases[] = {
    BodyCase{"a paragraph, its start tag as written", "<p  class=intro\n>Good morning</p>\n",
             "<p class=\"intro\" #5>{Bonjour}</p>\n", "<p  class=intro\n>Bonjour</p>\n", 0},
    BodyCase{"implied end tags", "<ul>\n<li>One\n<li>Two\n</ul>\n<p>First<p>Second\n",
             "<ul #5>\n<li #6>{Un}\n</li><li #7>{Deux}\n</li></ul>\n<p #8>{Premier}</p><p "
             "#9>{Deuxi\xC3\xA8me}\n</p>",
             "<ul>\n<li>Un\n<li>Deux\n</ul>\n<p>Premier<p>Deuxi\xC3\xA8me\n", 0},
    BodyCase{"text the parser moves out of a table stays where the source has it",
             "<div><table>Lost text<tr><td>Cell</td></tr></table></div>\n",
             "<div #5>{Texte perdu}<table #6><tbody><tr #7><td #8>{Cellule}</td></tr></tbody>"
             "</table></div>\n",
             "<div><table>Texte perdu<tr><td>Cellule</td></tr></table></div>\n", 0},
    BodyCase{"entities and character references",
             "<p>Fish &amp; chips, &eacute;t&eacute; &#169;</p>\n<p>Tom &amp; Jerry&nbsp;!</p>\n",
             "<p #5>{Poisson &amp; frites, \xC3\xA9t\xC3\xA9 \xC2\xA9 &lt;b&gt;}</p>\n<p "
             "#6>{Tom &amp; Jerry&nbsp;!}</p>\n",
             "<p>Poisson &amp; frites, \xC3\xA9t\xC3\xA9 \xC2\xA9 &lt;b&gt;</p>\n<p>Tom "
             "&amp; Jerry&nbsp;!</p>\n",
             0},
    BodyCase{"comments and conditional comments",
             "<!--[if lt IE 9]><p>Old browser</p><![endif]-->\n<p>Read <!-- note --> this</p>\n",
             "<!--[if lt IE 9]><p>Old browser</p><![endif]-->\n<p #5>{Lisez} <!-- note --> "
             "{ceci}</p>\n",
             "<!--[if lt IE 9]><p>Old browser</p><![endif]-->\n<p>Lisez <!-- note --> "
             "ceci</p>\n",
             0},
    BodyCase{"pre keeps its whitespace and its first line break",
             "<pre>\n  indented\n    code line\n</pre>\n",
             "<pre #5>{  en retrait\n    ligne de code\n}</pre>\n",
             "<pre>\n  en retrait\n    ligne de code\n</pre>\n", 0},
    BodyCase{"template content is left as it is",
             "<template><p>Template text</p></template>\n<p>Shown</p>\n",
             "<template #5><p #6>Template text</p></template>\n<p #7>{Montr\xC3\xA9}</p>\n",
             "<template><p>Template text</p></template>\n<p>Montr\xC3\xA9</p>\n", 0},
    BodyCase{"SVG and MathML text",
             "<svg viewBox=\"0 0 9 9\"><text x=\"1\">Label <tspan>here</tspan></text></svg>\n"
             "<math><mtext>Speed</mtext></math>\n",
             "<svg viewBox=\"0 0 9 9\" #5><text x=\"1\" #6>\xC3\x89tiquette <tspan "
             "#7>ici</tspan></text></svg>\n<math #8><mtext #9>{Vitesse}</mtext></math>\n",
             "<svg viewBox=\"0 0 9 9\"><text x=\"1\">\xC3\x89tiquette <tspan>ici</tspan></text>"
             "</svg>\n<math><mtext>Vitesse</mtext></math>\n",
             0},
    BodyCase{"notranslate inside a block, moved by the widget, written as the source has it",
             "<p>Run <span  class = \"notranslate\" >quillmoor --help</span> for help</p>\n",
             "<p #5>{Pour l'aide, lancez} <span class=\"notranslate\" #6>quillmoor "
             "--help</span></p>\n",
             "<p>Pour l'aide, lancez <span  class = \"notranslate\" >quillmoor --help</span>"
             "</p>\n",
             0},
    BodyCase{"inline elements the widget reorders, a translated title among them",
             "<p>The <b class=x>red</b> <a href=\"/car\" title=\"Car\">car</a>.</p>\n",
             "<p #5>{La} <a href=\"/car\" title=\"Voiture\" #7>{voiture}</a> <b class=\"x\" "
             "#6>{rouge}</b>.</p>\n",
             "<p>La <a href=\"/car\" title=\"Voiture\">voiture</a> <b class=x>rouge</b>.</p>\n", 0},
    BodyCase{"a block with a script-made child; the widget's frames are not counted",
             "<p>Copy this</p>\n",
             "<p #5>{Copiez ceci}<button class=\"copy\">{Copier}</button></p>\n<div "
             "class=\"toast\">Made by a script</div><div class=\"skiptranslate\"><iframe "
             "class=\"goog-te-menu-frame skiptranslate\"></iframe></div><div "
             "id=\"google_translate_element\"><span>Select</span></div>",
             "<p>Copiez ceci</p>\n", 2},
    BodyCase{"translated attributes outside blocks, an empty one left",
             "<img src=\"a.png\" alt=\"A cat\">\n<input placeholder='Search' aria-label=Search "
             "title=\"\">\n",
             "<img src=\"a.png\" alt=\"Un chat\" #5>\n<input placeholder=\"Rech&quot;erche\" "
             "aria-label=\"Recherche\" title=\"\" #6>\n",
             "<img src=\"a.png\" alt=\"Un chat\">\n<input placeholder=\"Rech&quot;erche\" "
             "aria-label=\"Recherche\" title=\"\">\n",
             0},
    BodyCase{"what scripts did to the source's elements is not stored",
             "<nav id=\"sidebar\">\n<ul><li><a href=\"a.html\">Intro</a></li></ul>\n</nav>\n",
             "<nav id=\"sidebar\" style=\"display: none;\" aria-hidden=\"true\" #5>\n<ul "
             "#6><li class=\"active\" #7><a href=\"a.html\" #8>{Introduction}</a></li></ul>\n"
             "<button>Collapse</button></nav>\n",
             "<nav id=\"sidebar\">\n<ul><li><a href=\"a.html\">Introduction</a></li></ul>\n"
             "</nav>\n",
             1},
    BodyCase{"formatting elements the parser copies into the next paragraph",
             "<p><b>bold<p>more</b></p>\n",
             "<p #5><b #6>{fett}</b></p><p #7><b #6>{mehr}</b></p>\n",
             "<p><b>fett<p>mehr</b></p>\n", 0},
    BodyCase{"text the parser moves out of a table behind blanks",
             "<div>\n<table>Lost<tr><td>Cell</td></tr></table></div>\n",
             "<div #5>\n{Perdu}<table #6><tbody><tr #7><td #8>{Cellule}</td></tr></tbody>"
             "</table></div>\n",
             "<div>\n<table>Perdu<tr><td>Cellule</td></tr></table></div>\n", 0},
    BodyCase{"an untranslated page stays byte for byte",
             "<P CLASS=a>Same<BR>text</P>\n<?php echo 1 ?>\n",
             "<p class=\"a\" #5>{Same}<br #6>{text}</p>\n<!--?php echo 1 ?-->\n",
             "<P CLASS=a>Same<BR>text</P>\n<?php echo 1 ?>\n", 0}};

INSTANTIATE_TEST_SUITE_P(Markup, SpliceBodyTest, testing::ValuesIn(kBodyCases));

struct PageCase {
    const char* what;
    unsigned code_page;
    std::string source;
    std::string live;
    const char* language;
    std::string stored;
};

class SplicePageTest : public testing::TestWithParam<PageCase> {};

TEST_P(SplicePageTest, StoresTheSourceWithTheTranslatedText) {
    const PageCase& c = GetParam();
    const std::string language(c.language);
    const SplicedPage page =
        SpliceTranslation(c.source, AnsiCodePage::ForCodePage(c.code_page), Live(c.live),
                          std::u16string(language.begin(), language.end()));
    EXPECT_EQ(page.bytes, c.stored) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SplicePageTest,
    testing::Values(
        PageCase{
            "windows-1252 into a language it cannot hold", 1252,
            "<html><head><meta charset=\"windows-1252\"><title>Caf\xE9</title></head>"
            "<body><p title=\"Caf\xE9\">Caf\xE9 cr\xE8me</p></body></html>",
            "<html lang=\"ru\" class=\"translated-ltr\"><head><meta charset=\"windows-1252\">"
            "<title #1>\xD0\x9A\xD0\xB0\xD1\x84\xD0\xB5</title></head><body #2><p "
            "title=\"\xD0\x9A\xC3\xA9\" "
            "#3>{\xD0\x9A\xD0\xBE\xD1\x84\xD0\xB5 \xC3\xA9 \xF0\x9F\x98\x80}</p></body></html>",
            "ru",
            "<html lang=\"ru\"><head><meta charset=\"windows-1252\"><title>&#1050;&#1072;&#1092;"
            "&#1077;</title></head><body><p title=\"&#1050;\xE9\">&#1050;&#1086;&#1092;&#1077; "
            "\xE9 &#128512;</p></body></html>"},
        PageCase{"a page that is not UTF-8 in a UTF-8 code page is in windows-1252", 65001,
                 "<p>Caf\xE9</p>",
                 "<html><head></head><body><p #1>{Kaffee \xC3\xA9 \xE2\x82\xAC "
                 "\xD0\x96}</p></body></html>",
                 "de", "<html lang=\"de\"><p>Kaffee \xE9 \x80 &#1046;</p>"},
        PageCase{"a title the widget wrapped: the browser writes it as text", 65001,
                 "<title>Fish &amp; chips</title><p>x",
                 "<html><head><title #1><font style=\"vertical-align: inherit;\"><font "
                 "style=\"vertical-align: inherit;\">Poisson &amp; frites &lt;b&gt; "
                 "</font></font></title></head><body><p #2>x</p></body></html>",
                 "fr", "<html lang=\"fr\"><title>Poisson &amp; frites &lt;b&gt; </title><p>x"},
        PageCase{"head elements the browser moved into the body, behind the widget's snippet",
                 65001,
                 "<html><head><title>Hello</title><meta name=x content=y></head><body><p>Text</p>"
                 "</body></html>",
                 "<html #1 class=\"translated-ltr\"><head></head><body #5><div "
                 "id=\"google_translate_element\"><span>Select Language</span></div><script>w()"
                 "</script><title #3>Bonjour</title><meta name=\"x\" content=\"y\" #4><p "
                 "#6>{Texte}</p></body></html>",
                 "fr",
                 "<html lang=\"fr\"><head><title>Bonjour</title><meta name=x content=y></head>"
                 "<body><p>Texte</p></body></html>"},
        PageCase{"a UTF-8 page behind a byte order mark", 1252,
                 "\xEF\xBB\xBF<!DOCTYPE html><html lang=\"en\"><body><p>Hello</p></body></html>",
                 "<!DOCTYPE html><html lang=\"fr\" #1 class=\"translated-ltr\"><head></head><body "
                 "#2><p #3>{Bonjour \xC3\xA0 vous}</p></body></html>",
                 "fr",
                 "\xEF\xBB\xBF<!DOCTYPE html><html lang=\"fr\"><body><p>Bonjour \xC3\xA0 "
                 "vous</p></body></html>"},
        PageCase{"CR LF line breaks, also in the new text", 65001,
                 "<!DOCTYPE html>\r\n<html>\r\n<body>\r\n<p>Line one\r\nline two</p>\r\n</body>\r\n"
                 "</html>\r\n",
                 "<!DOCTYPE html><html #1 lang=\"de\"><head></head><body #2>\n<p #3>{Zeile "
                 "eins\nZeile zwei}</p>\n\n</body></html>",
                 "de",
                 "<!DOCTYPE html>\r\n<html lang=\"de\">\r\n<body>\r\n<p>Zeile eins\r\nZeile "
                 "zwei</p>\r\n</body>\r\n</html>\r\n"},
        PageCase{"a page without an html tag into a right-to-left language", 65001,
                 "<p>Hello</p>\n",
                 "<html class=\"translated-rtl\"><head></head><body><p #1>{\xD9\x85\xD8\xB1\xD8\xAD"
                 "\xD8\xA8\xD8\xA7}</p>\n</body></html>",
                 "ar",
                 "<html lang=\"ar\" dir=\"rtl\"><p>\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7</p>\n"},
        PageCase{"the root's lang, xml:lang and dir", 65001,
                 "<html dir=ltr xml:lang='en' lang=\"en\" class=no-js><body>Hi</body></html>",
                 "<html #1 dir=\"ltr\" xml:lang=\"en\" lang=\"en\" class=\"js\"><head></head><body "
                 "#2>{\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D}</body></html>",
                 "iw",
                 "<html dir=\"rtl\" xml:lang=\"he\" lang=\"he\" class=no-js><body>\xD7\xA9\xD7\x9C"
                 "\xD7\x95\xD7\x9D</body></html>"}));

struct MarkCase {
    const char* what;
    unsigned code_page;
    std::string source;
    std::string marked;
};

class MarkSourceElementsTest : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkSourceElementsTest, NumbersTheStartTagsOfTheSource) {
    const MarkCase& c = GetParam();
    EXPECT_EQ(MarkSourceElements(c.source, AnsiCodePage::ForCodePage(c.code_page)), Live(c.marked))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Markup, MarkSourceElementsTest,
    testing::Values(
        MarkCase{"the tags before the character set declaration stay unmarked", 65001,
                 "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>T</title></head><body>"
                 "<p class=a>x<br/>y<img src=a.png/></p></body></html>",
                 "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title #1>T</title></head>"
                 "<body #2><p #3 class=a>x<br #4/>y<img #5 src=a.png/></p></body></html>"},
        MarkCase{"a meta that names no character set declares none", 65001,
                 "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html\"><title>T"
                 "</title></head></html>",
                 "<html #1><head #2><meta #3 http-equiv=\"Content-Type\" content=\"text/html\">"
                 "<title #4>T</title></head></html>"},
        MarkCase{"tags the parser implies carry none, in a table too", 65001,
                 "<table><tr><td>a</table>", "<table #1><tr #2><td #3>a</table>"},
        MarkCase{"an end tag without a name before a tag is no part of it (found by fuzzing)",
                 65001, "<i>x</><p>y</></p>", "<i #1>x</><p #2>y</></p>"},
        MarkCase{"a number attribute the source writes itself is renamed, marked or not", 65001,
                 "<i data-quillmoor-n=\"4\"><meta charset=utf-8><p DATA-QUILLMOOR-N=9>x",
                 "<i data-quillmoor-_=\"4\"><meta charset=utf-8><p #1 DATA-QUILLMOOR-_=9>x"},
        MarkCase{
            "no tags inside scripts, comments and text areas", 65001,
            "<p>a</p><script>if (a<b) document.write(\"<p>x</p>\")</script><!-- <div> -->"
            "<textarea><b>no</b></textarea>",
            "<p #1>a</p><script #2>if (a<b) document.write(\"<p>x</p>\")</script><!-- <div> -->"
            "<textarea #3><b>no</b></textarea>"},
        MarkCase{"bytes of a legacy code page", 1252,
                 "<p title=\"Caf\xE9\">Caf\xE9</p><p>\xE9\xE9</p>",
                 "<p #1 title=\"Caf\xE9\">Caf\xE9</p><p #2>\xE9\xE9</p>"},
        MarkCase{"the copies the parser makes of a formatting element are not numbered", 65001,
                 "<p><b>bold<p>more</b>", "<p #1><b #2>bold<p #3>more</b>"},
        MarkCase{"upper case and a line break after the name", 65001,
                 "\xEF\xBB\xBF<DIV\nclass=x>a</DIV>", "\xEF\xBB\xBF<DIV #1\nclass=x>a</DIV>"}));

// A live document that the widget did not change gives the source back, but its language.
TEST(SourceSpliceTest, AnUntranslatedPageChangesOnlyItsLanguage) {
    const AnsiCodePage utf8 = AnsiCodePage::ForCodePage(65001);
    std::vector<std::string> sources;
    for (const BodyCase& c : kBodyCases) {
        sources.push_back(Page(c.source));
    }
    sources.push_back("\xEF\xBB\xBF<p>Hello<table>Moved<tr><td>Cell</table>\r\n<p>more");
    // Tag soup: text in front of the body, a title that holds a font end tag as text,
    // MathML around a noscript and a title.
    sources.push_back("&amp;<body></svg><frameset><text><html lang=en><body>Hello <font>x");
    sources.push_back("<table><math><title>T</br>caf\xC3\xA9 </font>\n</title></p></svg>");
    sources.push_back("<i></p><math><noscript><p>n</p></noscript><head><title>T</b><font>");
    // A title whose own text starts like the widget's wrappers (found by fuzzing: it was
    // taken for translated and written again without them).
    sources.push_back("<title><font style=\"a\">Hi </font><b n=\"7\">x</b>!</p>\n<img alt=c>");
    // End tags without a name in front of tags (found by fuzzing: the paragraph was taken
    // for an end tag, and the page was cut short after the italics).
    sources.push_back("<i>x</><p>></></p>after");
    // A font in front of the character set declaration, left without a number (found by
    // fuzzing: the live document's font, taken for the widget's, gave its text, the
    // source's none, and the run was written again).
    sources.push_back("<<font>><meta charset>");
    sources.push_back("x<font s>Hi <meta charset=\"utf-8\"><title>T</title><p>Hello <b>w</b>");
    for (const std::string& source : sources) {
        const std::string marked = MarkSourceElements(source, utf8);
        const SplicedPage page = SpliceTranslation(source, utf8, marked, u"fr");
        EXPECT_EQ(page.bytes, SpliceTranslation(source, utf8, "", u"fr").bytes) << source;
        EXPECT_EQ(page.translated_blocks, 0u) << source;
        EXPECT_EQ(page.script_made_texts, 0u) << source;
    }
}

// An element in front of the character set declaration, left without a number, that carries
// the number attribute itself (found by fuzzing: the live document took it for numbered, and
// its text was written again in front of it).
TEST(SourceSpliceTest, ANumberAttributeOfTheSourceItselfLeadsNowhere) {
    const AnsiCodePage utf8 = AnsiCodePage::ForCodePage(65001);
    const std::string source = "\"<y data-quillmoor-n=\"1\"><meta charset>n";
    const std::string marked = MarkSourceElements(source, utf8);
    EXPECT_EQ(SpliceTranslation(source, utf8, marked, u"fr").bytes, "<html lang=\"fr\">" + source);
}

// Numbers that lead nowhere, or twice to one element, or to an element of another run,
// write no markup of the source twice and none that is not the run's; their text is kept.
TEST(SourceSpliceTest, NumbersThatLeadAstrayWriteNoForeignMarkup) {
    const std::string source = Page("<p>One <b>bold</b></p>\n<p>Two</p>\n");
    const std::string live = LivePage(
        "<p #5>{Un} <b #6>{gras}</b><b #6>{encore}</b><i #999>{x}</i><i #7>{y}</i><i #z>{w}</i>"
        "</p>\n<p #7>{Deux} <b #6>{gras}</b></p>\n");
    const SplicedPage page =
        SpliceTranslation(source, AnsiCodePage::ForCodePage(65001), live, u"fr");
    EXPECT_EQ(page.bytes,
              Page("<p>Un <b>gras</b>encorexy</p>\n<p>Deux gras</p>\n", " lang=\"fr\""));
    EXPECT_EQ(page.script_made_texts, 1u);
}

// A live document without the page's text (scripts emptied it, or the parse failed) takes
// no text away from the source.
TEST(SourceSpliceTest, ARunWithoutLiveTextKeepsItsOwn) {
    const AnsiCodePage utf8 = AnsiCodePage::ForCodePage(65001);
    for (const char* live : {"", "<html><head></head><body></body></html>"}) {
        EXPECT_EQ(SpliceTranslation("Fish &amp; <b>chips</b>", utf8, live, u"fr").bytes,
                  "<html lang=\"fr\">Fish &amp; <b>chips</b>");
    }
    EXPECT_EQ(SpliceTranslation(Page("<p>Text</p>\n"), utf8, LivePage("<p #5></p>\n"), u"fr").bytes,
              Page("<p>Text</p>\n", " lang=\"fr\""));
}

// One parse of the source serves every language; each splice starts afresh.
TEST(SourceSpliceTest, OneSourcePageSplicesEachLanguage) {
    const std::string source = "<p>Hello <b>you</b></p>";
    const SiteSourcePage page(source, AnsiCodePage::ForCodePage(65001));
    EXPECT_EQ(page.Marked(), Live("<p #1>Hello <b #2>you</b></p>"));
    const SplicedPage french = page.Splice(
        Live("<html><head></head><body><p #1>{Bonjour} <b #2>{toi}</b></p></body></html>"), u"fr");
    const SplicedPage arabic =
        page.Splice(Live("<html><head></head><body><p #1><b #2>{\xD8\xA3\xD9\x86\xD8\xAA}</b> "
                         "{\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7}</p></body></html>"),
                    u"ar");
    EXPECT_EQ(french.bytes, "<html lang=\"fr\"><p>Bonjour <b>toi</b></p>");
    EXPECT_EQ(arabic.bytes,
              "<html lang=\"ar\" dir=\"rtl\"><p><b>\xD8\xA3\xD9\x86\xD8\xAA</b> "
              "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7</p>");
    EXPECT_EQ(french.translated_blocks, 1u);
    EXPECT_EQ(arabic.translated_blocks, 1u);
}

TEST(SourceSpliceTest, RefusesUtf16Pages) {
    const std::string utf16("\xFF\xFE<\0p\0>\0", 8);
    EXPECT_THROW(MarkSourceElements(utf16, AnsiCodePage::ForCodePage(65001)),
                 std::invalid_argument);
    EXPECT_THROW(SpliceTranslation(utf16, AnsiCodePage::ForCodePage(65001), "", u"fr"),
                 std::invalid_argument);
}

}  // namespace
}  // namespace quillmoor
