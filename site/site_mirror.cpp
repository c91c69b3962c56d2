#include "site/site_mirror.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "pipeline/page_text.h"
#include "platform/file_system.h"
#include "platform/shown_name.h"

namespace fs = std::filesystem;

namespace quillmoor {
namespace {

// The name, in the folder of a file to be refreshed, of the file that is to replace it. Not
// derived from the file's name, which may be as long as the system allows already.
constexpr std::u16string_view kRefreshName = u".quillmoor-mirror";

// A failure about a path that may hold names that are not text.
FileSystemError Failure(std::string_view attempt, const fs::path& path, std::string_view reason) {
    return FileSystemError::ForShownPath(attempt, ShownSystemName(path), reason);
}

// True when path is folder or lies below it (both in their canonical form).
bool LiesIn(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (p == path.end() || *p != *f) {
            return false;
        }
    }
    return true;
}

class Mirror {
  public:
    Mirror(const std::u16string& site, const std::u16string& tree,
           const MirrorExclusions& exclusions, MirrorPlacing placing)
        : tree_(tree), exclusions_(exclusions), placing_(placing) {
        std::error_code error;
        site_ = fs::canonical(fs::path(site), error);
        if (error || !fs::is_directory(site_, error)) {
            throw FileSystemError("Cannot list the folder", site,
                                  error ? error.message() : "it is not a folder");
        }
        left_out_folders_.push_back(fs::weakly_canonical(tree_, error));
        for (const std::u16string& folder : exclusions.folders) {
            left_out_folders_.push_back(fs::weakly_canonical(fs::path(folder), error));
        }
        folder_mark_ = fs::path(exclusions.folder_mark);
    }

    MirrorReport Run() {
        std::error_code error;
        fs::directory_iterator listed(site_, error);
        if (error) {
            throw Failure("Cannot list the folder", site_, error.message());
        }
        std::vector<fs::path> chain = {site_};
        try {
            Walk(site_, fs::path(), chain);
        } catch (const FileSystemError& failure) {
            report_.failure = failure.what();
        }
        return std::move(report_);
    }

  private:
    void PassOver(const fs::path& relative, std::string why, bool incomplete = false) {
        report_.passed_over.push_back({relative.generic_u16string(), std::move(why), incomplete});
    }

    // Why an entry that is neither a file nor a folder is not mirrored.
    static std::string NoFileWhy(const fs::file_status& status) {
        if (fs::is_fifo(status)) {
            return "a named pipe (FIFO), not a file";
        }
        if (fs::is_block_file(status) || fs::is_character_file(status)) {
            return "a device, not a file";
        }
        if (fs::is_socket(status)) {
            return "a socket, not a file";
        }
        return "neither a file nor a folder";
    }

    // Mirrors what folder (the site's folder at relative, whose canonical path ends chain)
    // holds. A folder that cannot be read is passed over.
    void Walk(const fs::path& folder, const fs::path& relative, std::vector<fs::path>& chain) {
        std::error_code error;
        fs::directory_iterator at(folder, error);
        bool tree_folder_made = false;
        for (; !error && at != fs::directory_iterator(); at.increment(error)) {
            const fs::directory_entry& entry = *at;
            const fs::path name = entry.path().filename();
            if (!IsTextName(name)) {
                // No path of the program can name it, nor a page or the manifest list it.
                report_.names_not_text.push_back(
                    (relative.empty() ? std::string()
                                      : ShownName(relative.generic_u16string()) + "/") +
                    ShownSystemName(name));
                continue;
            }
            const fs::path entry_relative = relative / name;
            std::error_code entry_error;
            const fs::file_status link_status = entry.symlink_status(entry_error);
            if (entry_error) {
                // A path longer than the system takes, for one.
                PassOver(entry_relative, "the system cannot reach it: " + entry_error.message(),
                         true);
                continue;
            }
            fs::path real = entry.path();
            fs::file_status status = link_status;
            if (fs::is_symlink(link_status)) {
                real = fs::canonical(entry.path(), entry_error);
                if (entry_error) {
                    PassOver(entry_relative, fs::exists(entry.path(), entry_error)
                                                 ? "a link that cannot be followed"
                                                 : "a link that leads nowhere");
                    continue;
                }
                if (!LiesIn(real, site_)) {
                    PassOver(entry_relative, "a link that leads out of the folder");
                    continue;
                }
                status = fs::status(real, entry_error);
            }
            if (fs::is_directory(status)) {
                // The folders walked are canonical, so are their entries but links.
                const fs::path& canonical = real;
                if (IsLeftOutFolder(canonical) || HoldsFolderMark(canonical)) {
                    continue;
                }
                if (std::find(chain.begin(), chain.end(), canonical) != chain.end()) {
                    // It would never end.
                    PassOver(entry_relative, "a link back into a folder it lies in");
                    continue;
                }
                chain.push_back(canonical);
                Walk(canonical, entry_relative, chain);
                chain.pop_back();
            } else if (fs::is_regular_file(status)) {
                if (IsLeftOutFile(entry.path(), entry_relative)) {
                    ++report_.left_out;
                    continue;
                }
                const fs::path destination = tree_ / entry_relative;
                if (!tree_folder_made) {
                    fs::create_directories(destination.parent_path(), entry_error);
                    if (entry_error) {
                        throw Failure("Cannot create the folder", destination.parent_path(),
                                      entry_error.message());
                    }
                    tree_folder_made = true;
                }
                MirrorFile(real, destination);
                report_.mirrored.push_back(entry_relative.generic_u16string());
            } else {
                PassOver(entry_relative, NoFileWhy(status));
            }
        }
        if (error) {
            // What it holds, or the rest of it, is not in the tree.
            PassOver(relative, "the folder cannot be read: " + error.message(), true);
        }
    }

    bool HoldsFolderMark(const fs::path& folder) const {
        std::error_code error;
        return !folder_mark_.empty() && fs::exists(folder / folder_mark_, error);
    }

    bool IsLeftOutFolder(const fs::path& canonical) const {
        return std::find(left_out_folders_.begin(), left_out_folders_.end(), canonical) !=
               left_out_folders_.end();
    }

    bool IsLeftOutFile(const fs::path& path, const fs::path& relative) const {
        if (exclusions_.is_left_out && exclusions_.is_left_out(relative.generic_u16string())) {
            return true;
        }
        // Only a name with "-temp" in it is read to see whether the program wrote it. (A
        // folder reached through a link may have a name that is not text: no temporary page
        // of the program lies there.)
        if (!IsTextName(path)) {
            return false;
        }
        const std::u16string name = path.filename().u16string();
        return name.find(u"-temp") != std::u16string::npos && IsTempPage(path.u16string());
    }

    void MirrorFile(const fs::path& source, const fs::path& destination) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(destination, error);
        if (!fs::exists(status)) {
            Place(source, destination);
            return;
        }
        if (fs::is_directory(status)) {
            throw Failure("Cannot mirror the file", destination, "a folder is in its place");
        }
        if (fs::is_regular_file(status) && IsSameContent(source, destination)) {
            ++report_.left;
            return;
        }
        // Otherwise the file differs, or it is the source itself (a hard link of an earlier
        // run) where the tree is to hold copies.
        const fs::path refreshed = destination.parent_path() / std::u16string(kRefreshName);
        fs::remove(refreshed, error);  // left by a run that was cut short
        Place(source, refreshed);
        fs::rename(refreshed, destination, error);
        if (error) {
            fs::remove(refreshed, error);
            throw Failure("Cannot replace the file", destination, error.message());
        }
    }

    // Whether the tree's file is a copy that has the site's file's size and time, or the
    // site's file itself where the tree may hold hard links.
    bool IsSameContent(const fs::path& source, const fs::path& destination) const {
        std::error_code error;
        if (fs::equivalent(source, destination, error)) {
            return placing_ == MirrorPlacing::kHardLinkWhereAllowed;
        }
        const std::uintmax_t size = fs::file_size(source, error);
        if (error || fs::file_size(destination, error) != size || error) {
            return false;
        }
        const fs::file_time_type time = fs::last_write_time(source, error);
        return !error && fs::last_write_time(destination, error) == time && !error;
    }

    // Links or copies source to path, where nothing is.
    void Place(const fs::path& source, const fs::path& path) {
        std::error_code error;
        if (placing_ == MirrorPlacing::kHardLinkWhereAllowed) {
            fs::create_hard_link(source, path, error);
            if (!error) {
                ++report_.linked;
                return;
            }
        }
        const fs::file_time_type time = fs::last_write_time(source, error);
        if (error) {
            throw Failure("Cannot copy the file", source, error.message());
        }
        if (IsTextName(source) && IsTextName(path)) {
            try {
                if (CopyFileOver(source.u16string(), path.u16string())) {
                    ++report_.cloned;
                }
            } catch (const FileSystemError&) {
                std::error_code ignored;
                fs::remove(path, ignored);
                throw;
            }
        } else {
            // A name on the way that no path of the program holds (a link's target, say).
            fs::copy_file(source, path, error);
        }
        if (!error) {
            fs::last_write_time(path, time, error);
        }
        if (error) {
            std::error_code ignored;
            fs::remove(path, ignored);
            throw Failure("Cannot copy the file", source, error.message());
        }
        ++report_.copied;
    }

    fs::path site_;
    fs::path tree_;
    const MirrorExclusions& exclusions_;
    MirrorPlacing placing_;
    std::vector<fs::path> left_out_folders_;
    fs::path folder_mark_;
    MirrorReport report_;
};

}  // namespace

bool MirrorReport::Complete() const {
    return failure.empty() && names_not_text.empty() &&
           std::none_of(passed_over.begin(), passed_over.end(),
                        [](const MirrorPassedOver& passed) { return passed.incomplete; });
}

MirrorReport MirrorSiteFiles(const std::u16string& site, const std::u16string& tree,
                             const MirrorExclusions& exclusions, MirrorPlacing placing) {
    return Mirror(site, tree, exclusions, placing).Run();
}

}  // namespace quillmoor
