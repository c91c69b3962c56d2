#include "pipeline/source_names.h"

#include "pipeline/content_digest.h"
#include "platform/utf.h"

namespace quillmoor {
namespace {

// Room kept in a temporary page's name for the number WriteTempPage puts before the
// extension when the name is taken by another file ("-100" at most).
constexpr std::size_t kNumberRoom = 4;

// The temporary page's name for a source of base name base and extension ext (see
// SourceNames::TempPagePath).
std::u16string TempPageName(const std::u16string& base, std::u16string_view tag,
                            const std::u16string& ext, PathStyle style) {
    const std::u16string ending = u"-temp" + std::u16string(tag) + ext;
    std::u16string name = base + ending;
    if (NameLength(name, style) + kNumberRoom <= kMaxNameLength) {
        return name;
    }
    // The digest is taken over the UTF-16 units, so that a Windows name with a lone surrogate
    // has one of its own too.
    std::string units;
    for (const char16_t unit : base) {
        units += static_cast<char>(unit & 0xFF);
        units += static_cast<char>(unit >> 8);
    }
    const std::u16string tail = u"~" + Utf8ToUtf16(Sha256Hex(units).substr(0, 8)) + ending;
    const std::size_t tail_length = NameLength(tail, style);
    if (tail_length + kNumberRoom >= kMaxNameLength) {
        // Only an extension as long as a name could do this: writing the page fails and says so.
        return name;
    }
    const std::size_t room = kMaxNameLength - kNumberRoom - tail_length;
    // The most whole characters of base (a surrogate pair is not split) that fit in room.
    std::size_t cut = 0;
    std::size_t length = 0;
    while (cut < base.size()) {
        const bool pair = cut + 1 < base.size() && base[cut] >= 0xD800 && base[cut] <= 0xDBFF &&
                          base[cut + 1] >= 0xDC00 && base[cut + 1] <= 0xDFFF;
        const std::size_t units_taken = pair ? 2 : 1;
        const std::size_t more =
            NameLength(std::u16string_view(base).substr(cut, units_taken), style);
        if (length + more > room) {
            break;
        }
        length += more;
        cut += units_taken;
    }
    return base.substr(0, cut) + tail;
}

}  // namespace

std::size_t NameLength(std::u16string_view name, PathStyle style) {
    return style == PathStyle::kWindows ? name.size() : Utf16ToUtf8(name).size();
}

SourceNames::SourceNames(std::u16string_view path_text, std::u16string_view file_text,
                         PathStyle style)
    : style_(style),
      source_path_(std::u16string(path_text) + std::u16string(file_text)),
      source_dir_(DirectoryOf(source_path_, style)),
      source_file_name_(FileNameOf(source_path_, style)),
      source_ext_(ExtensionOf(source_path_, style)),
      source_base_name_(BaseNameOf(source_path_, style)),
      temp_page_path_(
          JoinPath(source_dir_, TempPageName(source_base_name_, u"", source_ext_, style), style)),
      resource_dir_(JoinPath(source_dir_, source_base_name_ + u"_files", style)) {}

void SourceNames::SetTempPageTag(std::u16string_view tag) {
    temp_page_path_ =
        JoinPath(source_dir_, TempPageName(source_base_name_, tag, source_ext_, style_), style_);
}

std::u16string ResultRootFor(std::u16string_view program_folder, PathStyle style) {
    const char16_t separator = SeparatorOf(style);
    std::u16string root(program_folder);
    if (!root.empty() && root.back() != separator) {
        root += separator;
    }
    root += u"result";
    root += separator;
    return root;
}

}  // namespace quillmoor
