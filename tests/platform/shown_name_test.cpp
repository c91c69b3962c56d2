#include "platform/shown_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/example.h"

namespace quillmoor {
namespace {

using test_support::Example;

TEST(ShownName, BytesThatAreNotTextAndControlCharactersAreEscaped) {
    const Example<std::string, std::string> cases[] = {
        {"plain", "page.html", "page.html"},
        {"UTF-8 kept", "caf\xC3\xA9 \xF0\x9F\x98\x80.html", "caf\xC3\xA9 \xF0\x9F\x98\x80.html"},
        {"backslash kept", "a\\b", "a\\b"},
        {"invalid byte", "bad\xFF.html", "bad\\xFF.html"},
        {"Latin-1 name", "caf\xE9.html", "caf\\xE9.html"},
        {"sequence cut short", "a\xE4\xB8", "a\\xE4\\xB8"},
        {"encoded surrogate", "\xED\xA0\x80x", "\\xED\\xA0\\x80x"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"line feed, return, tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"other C0 and DEL", std::string("\x01x\x7F", 3), "\\x01x\\x7F"},
        {"NUL", std::string("a\0b", 3), "a\\x00b"},
        {"C1 control", "a\xC2\x85z", "a\\u0085z"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(ShownName(std::string_view(example.input)), example.expected) << example.name;
    }
}

TEST(ShownName, UnpairedSurrogatesAreEscaped) {
    const Example<std::u16string, std::string> cases[] = {
        {"pair", u"\U0001F600.html", "\xF0\x9F\x98\x80.html"},
        {"lone high", std::u16string{u'a', char16_t(0xD800), u'b'}, "a\\uD800b"},
        {"lone low", std::u16string{char16_t(0xDC01)}, "\\uDC01"},
        {"high at the end", std::u16string{u'x', char16_t(0xDBFF)}, "x\\uDBFF"},
        {"reversed pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\\uDC00\\uD800"},
        {"line feed", u"a\nb", "a\\nb"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(ShownName(std::u16string_view(example.input)), example.expected) << example.name;
    }
}

#ifndef _WIN32
TEST(IsTextName, OnlyWellFormedUtf8NamesAreText) {
    EXPECT_TRUE(IsTextName(std::filesystem::path("caf\xC3\xA9.html")));
    EXPECT_TRUE(IsTextName(std::filesystem::path("new\nline.html")));
    EXPECT_FALSE(IsTextName(std::filesystem::path("bad\xFF.html")));
    EXPECT_EQ(ShownSystemName(std::filesystem::path("d\xFF/x")), "d\\xFF/x");
}
#endif

}  // namespace
}  // namespace quillmoor
