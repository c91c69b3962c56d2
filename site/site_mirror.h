// Mirroring the files of a site that are not translated (style sheets, scripts, images,
// fonts, ...) into the tree of one language, so that the tree is a whole site of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmoor {

// How a file gets into the language tree.
enum class MirrorPlacing {
    // A file of its own: a copy-on-write clone where the file system offers one (it shares
    // the blocks until either file is written), else a plain copy. Writing to it leaves the
    // source alone.
    kCopy,
    // A hard link where the system allows one, else a copy: no room taken, but the tree's
    // file is the source's, so that writing to it writes the source and every other tree.
    kHardLinkWhereAllowed,
};

// What of the site is not mirrored, besides the program's temporary pages (files named
// "*-temp*" that hold the widget snippet, see IsTempPage) and the language tree itself.
struct MirrorExclusions {
    // True for the path of a file that is left out (the pages being translated), relative
    // to the site's folder with "/" between folders, e.g. "about/team.html". Unset: none.
    std::function<bool(std::u16string_view relative_path)> is_left_out;
    // Folders left out with everything in them, e.g. the output folder when it lies inside
    // the site.
    std::vector<std::u16string> folders;
    // A file name that marks a folder as left out with everything in it where the folder
    // holds a file of that name (another run's output folder inside the site); empty: none.
    std::u16string folder_mark;
};

// An entry of the site that was not mirrored, and why.
struct MirrorPassedOver {
    // Relative to the site, "/" between folders.
    std::u16string path;
    // Why, for the user: "a link that leads out of the folder", "a named pipe (FIFO), not a
    // file", "the folder cannot be read: Permission denied", ...
    std::string why;
    // Whether the site may have files there that the tree now lacks (a folder that could
    // not be read or named): the tree is incomplete.
    bool incomplete = false;

    bool operator==(const MirrorPassedOver&) const = default;
};

// What a mirroring did.
struct MirrorReport {
    std::size_t linked = 0;    // files hard-linked into the tree (new or refreshed)
    std::size_t copied = 0;    // files copied into the tree (new or refreshed)
    std::size_t cloned = 0;    // of those copied, the copy-on-write clones
    std::size_t left = 0;      // files that were in the tree with the same content already
    std::size_t left_out = 0;  // files left out by the exclusions and temporary pages
    // The site's entries that were not mirrored: symbolic links that lead out of the site,
    // are broken or lead back into a folder they lie in, entries that are neither files nor
    // folders (devices, pipes, sockets), folders that cannot be read and entries whose path
    // the system refuses (too long, too deep), in the order in which they were met.
    std::vector<MirrorPassedOver> passed_over;
    // The site's entries whose names are not text (see IsTextName), with everything in them:
    // not mirrored, as no path of the program names them. Shown as ShownName shows them,
    // relative to the site, "/" between folders, in the order in which they were met.
    std::vector<std::string> names_not_text;
    // Every file that the tree holds from the site after the mirroring (placed or left),
    // relative to the site, "/" between folders, in the order in which they were met.
    std::vector<std::u16string> mirrored;
    // Why the mirroring stopped before its end, naming the file and the cause (a full disk,
    // a folder where a file goes); empty when it went through. The counts are those of
    // what was done until then.
    std::string failure;

    // Whether the tree holds everything of the site that it should.
    bool Complete() const;
};

// Makes every file of the folder site, but those excluded, exist at the same relative path
// below the folder tree (created with its parents as needed):
//  - a file of the tree that has the same size and modification time as the site's (as a
//    copy made here has) is left as it is, and so is one that is the site's file (a hard
//    link) unless placing is kCopy: then it is replaced by a copy;
//  - a missing file is copied (with the source's modification time; see kCopy), or
//    hard-linked where placing is kHardLinkWhereAllowed and the system links (not across
//    drives, nor on a file system without hard links, nor without permission);
//  - a changed one is refreshed: linked or copied to a temporary name beside it, which then
//    replaces it, so that the tree's path always holds a whole file.
// A symbolic link in the site is followed when it leads to a file or folder inside the
// site; else it is passed over. An entry whose name is not text is passed over too (see
// MirrorReport::names_not_text), and so is a subfolder that cannot be read. Nothing outside
// tree is ever written, and the files of the tree that the site does not have stay. Throws
// FileSystemError when the site cannot be listed; a file that cannot be placed in the tree
// (a folder where a file goes, a full disk) ends the mirroring with MirrorReport::failure.
MirrorReport MirrorSiteFiles(const std::u16string& site, const std::u16string& tree,
                             const MirrorExclusions& exclusions,
                             MirrorPlacing placing = MirrorPlacing::kCopy);

}  // namespace quillmoor
