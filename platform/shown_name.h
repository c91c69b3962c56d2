// File names as the user is shown them: one line of valid UTF-8 whatever the name holds.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillmoor {

// The name as one line of UTF-8 for messages and reports. What a line of text cannot carry
// is written as an escape: a byte that is not part of a UTF-8 sequence as \xFF, an unpaired
// surrogate as \uD800, a line feed, carriage return and tab as \n, \r and \t, and every other
// control character as \x01 (C0 and DEL) or \u0085 (C1). The rest is as it is; a backslash
// too, so a plain name reads as it always did.
std::string ShownName(std::u16string_view name);
// The same for the bytes of a name taken to be UTF-8, as names are outside Windows.
std::string ShownName(std::string_view name);
// The same for a path in the system's own form.
std::string ShownSystemName(const std::filesystem::path& path);

// True when the name is text that the program can hold and give back to the system unchanged:
// well-formed UTF-8 outside Windows, UTF-16 without unpaired surrogates on Windows. A file
// whose name is not cannot be named through the program's UTF-16 paths.
bool IsTextName(const std::filesystem::path& name);

}  // namespace quillmoor
