// Folder creation at the longest LocalAppData the environment holds (32,767
// characters, 16,383 folders deep): the calls it makes, and that it holds no
// copy of the path while it asks them.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "client/profile.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr std::size_t longestValue = 32767;

// A disk holding one chain of folders, the leading part of `path` that is
// `existing` bytes long, where a folder longer than `longestFolder` bytes
// cannot be made. It checks that every question is a leading part of the
// path itself, not a copy, and counts them.
class ChainFolders : public FolderSystem {
public:
    ChainFolders(std::string_view path, std::size_t existing, std::size_t longestFolder)
        : path_(path), existing_(existing), longestFolder_(longestFolder) {}

    PathKind kindOf(std::string_view part) override {
        ++questions;
        check(part);
        return part.size() <= existing_ ? PathKind::Folder : PathKind::Missing;
    }

    bool createFolder(std::string_view part) override {
        ++creations;
        check(part);
        if (part.size() > longestFolder_ || part.size() <= existing_) return false;
        // Its parent must be there: nothing but one element past the chain's end.
        if (part.find('\\', existing_ + 1) != std::string_view::npos) {
            ++orphans;
            return false;
        }
        existing_ = part.size();
        return true;
    }

    std::size_t questions = 0, creations = 0, orphans = 0, copies = 0;
    std::size_t existing() const { return existing_; }

private:
    void check(std::string_view part) {
        if (part.data() != path_.data() || part.size() > path_.size()) ++copies;
    }

    std::string_view path_;
    std::size_t existing_;
    std::size_t longestFolder_;
};

// "C:", then "\d" to the longest value, the last folder "dd".
std::string longestPath() {
    std::string path = "C:";
    while (path.size() + 2 <= longestValue) path += "\\d";
    path.resize(longestValue, 'd');
    return path;
}

struct Creation {
    bool made = false;
    std::size_t extraBytes = 0;
    double seconds = 0;
};

Creation ensureMeasured(ChainFolders& disk, std::string_view path) {
    const std::size_t before = bytesHeld();
    resetPeakBytesHeld();
    const auto start = std::chrono::steady_clock::now();
    Creation run;
    run.made = ensureFolder(disk, path);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.extraBytes = peakBytesHeld() - before;
    return run;
}

}  // namespace

TEST(FolderCreationAtTheLimit, MakesEveryLevelOnceWithoutCopies) {
    const std::string path = longestPath();
    ASSERT_EQ(path.size(), longestValue);
    const std::size_t levels = (path.size() - 2) / 2;

    ChainFolders disk(path, 2, path.size());  // only the drive
    const Creation run = ensureMeasured(disk, path);
    EXPECT_TRUE(run.made);
    EXPECT_EQ(disk.existing(), path.size());
    EXPECT_EQ(disk.questions, levels);  // each missing level once, the drive never
    EXPECT_EQ(disk.creations, levels);
    EXPECT_EQ(disk.orphans, 0u);
    EXPECT_EQ(disk.copies, 0u);
    EXPECT_EQ(run.extraBytes, 0u);
    EXPECT_LT(run.seconds, 1.0);
}

TEST(FolderCreationAtTheLimit, StopsAtTheFirstLevelThatFails) {
    const std::string path = longestPath();
    // As under Wine, where a folder past 4096 bytes of its Linux path cannot be made.
    ChainFolders disk(path, 2, 4000);
    const Creation run = ensureMeasured(disk, path);
    EXPECT_FALSE(run.made);
    EXPECT_EQ(disk.existing(), 4000u);
    const std::size_t levels = (path.size() - 2) / 2;
    EXPECT_EQ(disk.questions, levels + 1);  // and once more about the level that failed
    EXPECT_EQ(disk.creations, 2000u);       // 1999 made, then the refusal
    EXPECT_EQ(disk.copies, 0u);
    EXPECT_EQ(run.extraBytes, 0u);
}

TEST(FolderCreationAtTheLimit, AsksOnlyUpToTheDeepestExistingFolder) {
    const std::string path = longestPath();
    ChainFolders disk(path, 30000, path.size());
    const Creation run = ensureMeasured(disk, path);
    EXPECT_TRUE(run.made);
    EXPECT_EQ(disk.questions, (path.size() - 30000) / 2 + 1);
    EXPECT_EQ(disk.creations, (path.size() - 30000) / 2);
    EXPECT_EQ(disk.copies, 0u);
    EXPECT_EQ(run.extraBytes, 0u);
}
