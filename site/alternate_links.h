// The alternate links of a translated site's pages: each version of a page names the others
// by their language and address, so that search engines and readers find them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// One version of a page for the alternate links: the hreflang value and the address.
struct AlternateVersion {
    std::u16string hreflang;
    std::string address;  // absolute, UTF-8
};

// The addresses of the versions of the page at page_path (inside the site, "/" between
// folders, UTF-8) of a site published at base_url (its trailing slashes dropped), whose
// language trees lie below it in folders named by the codes: the source as x-default at
// base_url/page_path, then each of language_codes (in the order given, hreflang from
// LanguageTagOf) at base_url/code/page_path. The characters of page_path that an address
// cannot hold as they are (blanks, non-ASCII, "%", "#", "?") are percent-encoded as UTF-8.
std::vector<AlternateVersion> AlternateVersionsOf(
    std::string_view base_url, std::string_view page_path,
    const std::vector<std::u16string>& language_codes);

// page with its alternate links set to versions: each <link rel="alternate" hreflang="..."
// href="..."> line that an earlier call wrote is taken out, and one such line per version
// (none for an empty versions) goes in just before the first </head>. A page without
// </head> is given back unchanged.
std::u16string WithAlternateLinks(std::u16string page,
                                  const std::vector<AlternateVersion>& versions);

// The versions as one text, a line "hreflang address" each: what a worker is handed with its
// page, and, as a digest, what the manifest keeps of the links a page was given.
std::string AlternateLinesOf(const std::vector<AlternateVersion>& versions);

// The versions of AlternateLinesOf's text; nothing for one that it did not make.
std::optional<std::vector<AlternateVersion>> AlternateVersionsOfLines(std::string_view lines);

// WithAlternateLinks on a page's bytes in whatever encoding keeps ASCII as ASCII (the lines
// are ASCII: the addresses are percent-encoded); the other bytes stay as they are.
std::string WithAlternateLinksInBytes(std::string_view page,
                                      const std::vector<AlternateVersion>& versions);

}  // namespace quillmoor
