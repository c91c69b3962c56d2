// The site page of a large source: SpliceTranslation parses a source page of about 1 MiB
// and its translated live document (the widget's two font wrappers around each text) and
// splices the translation into the source; MarkSourceElements numbers the source's
// elements for the browser. The goal for the splice is under 20 ms. ParseSource and
// ParseLive time the markup parser alone on either document.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/ansi_code_page.h"
#include "site/markup_tree.h"
#include "site/source_splice.h"

namespace quillmoor {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct PagePair {
    std::string source;
    std::string live;
};

std::string Number(unsigned number) {
    return " data-quillmoor-n=\"" + std::to_string(number) + "\"";
}

std::string Wrapped(const std::string& text) {
    return "<font style=\"vertical-align: inherit;\"><font style=\"vertical-align: inherit;\">" +
           text + "</font></font>";
}

// A documentation page of about bytes bytes: paragraphs with links and emphasis, code
// blocks, a table every so often; the live document translates every text.
PagePair MakePages(std::size_t bytes) {
    PagePair pages;
    pages.source = "<!DOCTYPE html>\n<html>\n<head>\n<title>Manual</title>\n</head>\n<body>\n";
    pages.live = "<!DOCTYPE html><html" + Number(1) +
                 " lang=\"de\" class=\"translated-ltr\"><head" + Number(2) + ">\n<title" +
                 Number(3) + ">Handbuch</title>\n</head>\n<body" + Number(4) + ">\n";
    unsigned number = 5;
    for (unsigned i = 0; pages.source.size() < bytes; ++i) {
        pages.source += "<p class=\"text\">Lorem ipsum dolor sit amet, <a href=\"page" +
                        std::to_string(i) +
                        ".html\" title=\"Next page\">consectetur</a> adipiscing elit, sed do "
                        "<em>eiusmod</em> tempor caf\xC3\xA9 &amp; cr\xC3\xA8me.</p>\n";
        pages.live += "<p" + Number(number) + " class=\"text\">" +
                      Wrapped("Der Schmerz selbst ist wichtig,") + " <a" + Number(number + 1) +
                      " href=\"page" + std::to_string(i) +
                      ".html\" title=\"N\xC3\xA4\x63hste Seite\">" + Wrapped("sagte er") + "</a> " +
                      Wrapped("und tat es") + " <em" + Number(number + 2) + ">" + Wrapped("gern") +
                      "</em> " + Wrapped("Kaffee &amp; Sahne.") + "</p>\n";
        number += 3;
        if (i % 10 == 9) {
            pages.source +=
                "<pre><code>int main() {\n    return 0;\n}\n</code></pre>\n<table><tr><td>Cell "
                "one</td><td>Cell two</td></tr></table>\n";
            pages.live += "<pre" + Number(number) + "><code" + Number(number + 1) +
                          ">int main() {\n    return 0;\n}\n</code></pre>\n<table" +
                          Number(number + 2) + "><tbody><tr" + Number(number + 3) + "><td" +
                          Number(number + 4) + ">" + Wrapped("Zelle eins") + "</td><td" +
                          Number(number + 5) + ">" + Wrapped("Zelle zwei") +
                          "</td></tr></tbody></table>\n";
            number += 6;
        }
    }
    pages.source += "</body>\n</html>\n";
    pages.live += "\n\n</body></html>";
    return pages;
}

void BM_SpliceTranslation(benchmark::State& state) {
    const PagePair pages = MakePages(kMiB);
    const AnsiCodePage& utf8 = AnsiCodePage::ForCodePage(65001);
    std::size_t stored = 0;
    for (auto _ : state) {
        const SplicedPage page = SpliceTranslation(pages.source, utf8, pages.live, u"de");
        stored = page.bytes.size();
        benchmark::DoNotOptimize(stored);
    }
    state.counters["source_bytes"] = static_cast<double>(pages.source.size());
    state.counters["live_bytes"] = static_cast<double>(pages.live.size());
    state.counters["stored_bytes"] = static_cast<double>(stored);
}
BENCHMARK(BM_SpliceTranslation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MarkSourceElements(benchmark::State& state) {
    const PagePair pages = MakePages(kMiB);
    const AnsiCodePage& utf8 = AnsiCodePage::ForCodePage(65001);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MarkSourceElements(pages.source, utf8));
    }
}
BENCHMARK(BM_MarkSourceElements)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The parser alone, on the source and on the live document: the floor of the splice.
void BM_ParseSource(benchmark::State& state) {
    const PagePair pages = MakePages(kMiB);
    for (auto _ : state) {
        const MarkupTree tree(pages.source);
        benchmark::DoNotOptimize(tree.Root());
    }
}
BENCHMARK(BM_ParseSource)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ParseLive(benchmark::State& state) {
    const PagePair pages = MakePages(kMiB);
    for (auto _ : state) {
        const MarkupTree tree(pages.live);
        benchmark::DoNotOptimize(tree.Root());
    }
}
BENCHMARK(BM_ParseLive)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace quillmoor

BENCHMARK_MAIN();
