/*
 * Checks the rules that turn a suggested download name into a file on disk and its size into text.
 * A name is first made harmless to the folder, then numbered if it is already taken. The folder
 * comes from the user-dirs file, whose location is worked out from the home and configuration
 * paths. The functions are given plain strings and a predicate here, so no test touches the real
 * file system.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/webkit/download_rules.h"

TEST(DownloadRules, SafeFileName) {
    const std::string longStem(300, 'a');
    // The limit of 255 bytes would fall inside the second "é", so that character is dropped whole
    // and 254 bytes remain.
    const std::string longUtf8 = std::string(252, 'a') + "\xc3\xa9\xc3\xa9";  // 256 bytes, "é" at 252..255
    const struct {
        std::string suggested;
        std::string safe;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../.bashrc", "bashrc"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\evil.exe", "evil.exe"},
        {"folder/", "download"},
        {"..", "download"},
        {"...", "download"},
        {"", "download"},
        {"   ", "download"},
        {" . hidden", "hidden"},
        {"a\nb\tc\x7f"
         "d.txt",
         "abcd.txt"},
        {"trailing. . ", "trailing"},
        {"caf\xc3\xa9 menu.html", "caf\xc3\xa9 menu.html"},
        {longStem + ".tar.gz", std::string(252, 'a') + ".gz"},
        {longUtf8, std::string(252, 'a') + "\xc3\xa9"},
    };
    // The rules seen here: only the part after the last slash or backslash counts, leading dots
    // and spaces, trailing ones and control characters go, and a name left empty becomes
    // "download". A long stem is shortened in front of its last extension: 252 + ".gz" makes 255.
    for (const auto& c : cases) {
        const std::string safe = safeFileName(c.suggested);
        EXPECT_EQ(safe, c.safe) << c.suggested;
        EXPECT_LE(safe.size(), 255u);
    }
}

TEST(DownloadRules, NumberedAndUniqueNames) {
    EXPECT_EQ(numberedName("report.pdf", 1), "report (1).pdf");
    EXPECT_EQ(numberedName("notes", 2), "notes (2)");
    EXPECT_EQ(numberedName("archive.tar.gz", 1), "archive.tar (1).gz");
    const std::string longName = std::string(251, 'a') + ".pdf";
    // The stem gives way to the number: 246 + 5 for " (12)" + 4 for ".pdf" is 255 again.
    EXPECT_EQ(numberedName(longName, 12), std::string(246, 'a') + " (12).pdf");

    std::set<std::string> folder;
    // Captures the set by reference, so assigning a new folder below changes what counts as taken.
    auto taken = [&folder](const std::string& name) { return folder.count(name) > 0; };
    EXPECT_EQ(uniqueName("report.pdf", taken), "report.pdf");
    folder = {"report.pdf", "report (1).pdf", "report (3).pdf"};
    // The lowest free number is used, so the gap at 2 is filled although 3 exists.
    EXPECT_EQ(uniqueName("report.pdf", taken), "report (2).pdf");
    // An empty name must come back empty even when the predicate calls everything taken, where a
    // search for a free number would never end.
    EXPECT_EQ(uniqueName("", [](const std::string&) { return true; }), "");
}

TEST(DownloadRules, UserDirsFile) {
    EXPECT_EQ(userDirsFile("/home/ann", "/cfg"), "/cfg/user-dirs.dirs");
    EXPECT_EQ(userDirsFile("/home/ann", ""), "/home/ann/.config/user-dirs.dirs");
    // A relative configuration path is ignored in favour of .config under the home, and the home's
    // trailing slash is not doubled.
    EXPECT_EQ(userDirsFile("/home/ann/", "relative/cfg"), "/home/ann/.config/user-dirs.dirs");
    EXPECT_EQ(userDirsFile("", ""), "");
    EXPECT_EQ(userDirsFile("relative", ""), "");
}

TEST(DownloadRules, DownloadsFolder) {
    const struct {
        const char* text;
        const char* home;
        const char* folder;
    } cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n", "/home/ann", "/home/ann/Fetched"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\\\"x\"\n",
         "/home/ann", "/home/ann/T\"x"},
        {"XDG_DOWNLOAD_DIR=\"/data/incoming/\"", "/home/ann", "/data/incoming"},
        {"  XDG_DOWNLOAD_DIR = \"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"\n", "/home/ann", "/home/ann/b"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", "/home/ann", "/home/ann/Downloads"},  // turned off: never HOME
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", "/home/ann/", "/home/ann/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"/home/ann\"\n", "/home/ann", "/home/ann/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"Downloads\"\n", "/home/ann", "/home/ann/Downloads"},  // neither absolute nor $HOME
        {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"\n", "/home/ann", "/home/ann/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/unclosed\n", "/home/ann", "/home/ann/Downloads"},
        {"# XDG_DOWNLOAD_DIR=\"$HOME/commented\"\n", "/home/ann", "/home/ann/Downloads"},
        {"XDG_DOWNLOAD_DIRS=\"$HOME/other\"\n", "/home/ann", "/home/ann/Downloads"},
        {"", "/home/ann", "/home/ann/Downloads"},
        {"XDG_DOWNLOAD_DIR=\"/data\"\n", "", ""},
    };
    // The last valid line wins, and a value that is unusable or names the home itself falls back
    // to Downloads under it. Without a home the result is empty, even for an absolute folder.
    for (const auto& c : cases) EXPECT_EQ(downloadsFolder(c.text, c.home), c.folder) << c.text;
}

TEST(DownloadRules, ByteCountText) {
    EXPECT_EQ(byteCountText(0), "0 bytes");
    EXPECT_EQ(byteCountText(1), "1 byte");
    EXPECT_EQ(byteCountText(999), "999 bytes");
    EXPECT_EQ(byteCountText(1500), "1.5 kB");
    // 999.96 kB would round to "1000.0 kB", so the unit moves up instead.
    EXPECT_EQ(byteCountText(999960), "1.0 MB");
    EXPECT_EQ(byteCountText(12345678), "12.3 MB");
    EXPECT_EQ(byteCountText(2000000000ULL), "2.0 GB");
}
