// The fixed catalogue of the target languages: display names and the translation widget's
// language codes, aligned by index. One index identifies a language everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// The display names, in catalogue order (the captions of the language check boxes).
const std::vector<std::u16string>& LanguageNames();

// The widget's language codes, in the same order (also the names of the result folders).
const std::vector<std::u16string>& LanguageCodes();

// The component name of the check box of the language at index: "Checkbox" followed by
// the language's name without blanks and parentheses. Throws std::out_of_range for an
// index outside the catalogue.
std::u16string CheckboxComponentName(std::size_t index);

// The language tag that pages and search engines know for the widget's language code: the
// code itself, but he for the widget's older iw (Hebrew) and jv for jw (Javanese).
std::u16string LanguageTagOf(std::u16string_view language_code);

// Whether the widget's language code names a language written from right to left: ar, fa,
// he (and the widget's older iw), ps, sd, ug, ur, yi.
bool IsRightToLeftLanguage(std::u16string_view language_code);

}  // namespace quillmoor
