/*
 * Exercises the file-system layer on real files: the list of roots, file status, pattern search,
 * folder handling and copying. Tests that need files build them in a folder from scratchDir, call
 * the pf functions on them and mostly judge the outcome through std::filesystem or readFile, so
 * that the layer is not its own witness. The search and folder tests also change the current
 * directory, which belongs to the whole process, and put it back at their end for the tests that
 * follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/pf_fs.h"
#include "tests/support/test_paths.h"

namespace fs = std::filesystem;
using testpaths::readFile;
using testpaths::scratchDir;
using testpaths::writeFile;

namespace {

// A directory iterator gives entries in no fixed order, so the names are sorted to compare with a
// literal list. It leaves out "." and "..", so a full comparison also shows up stray files.
std::vector<std::string> names(const std::string &dir) {
    std::vector<std::string> list;
    for (auto &entry : fs::directory_iterator(dir)) list.push_back(entry.path().filename().string());
    std::sort(list.begin(), list.end());
    return list;
}

}  // namespace

TEST(PfRoots, MountsTableBecomesRoots) {
    // The doubled backslash puts the four characters \040 into the table, the octal escape for a
    // space in a mount path. The lines also hold a path with a trailing slash, a mount listed
    // twice, and two lines too short to be mounts.
    const std::string mounts =
        "proc /proc proc rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda2 / ext4 rw 0 0\n"
        "/dev/sda1 /boot/efi vfat rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sdb1 /run/media/ann/USB\\040STICK vfat rw 0 0\n"
        "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
        "tmpfs /tmp tmpfs rw 0 0\n"
        "server:/export /mnt/share/ nfs4 rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"
        "/dev/sda3 /home ext4 rw 0 0\n"
        "overlay /var/lib/x overlay rw 0 0\n"
        "broken line\n"
        "\n";
    // Roots keep the table's order, lose a trailing slash and appear once. The proc, sysfs, tmpfs,
    // squashfs and overlay lines give none, and the home folder comes last.
    EXPECT_EQ(pfRootsFromMounts(mounts, "/home/ann/"),
              (std::vector<std::string>{"/", "/boot/efi", "/run/media/ann/USB STICK", "/mnt/share", "/home",
                                        "/home/ann"}));
    EXPECT_EQ(pfRootsFromMounts("", ""), (std::vector<std::string>{"/"}));
    // "/" leads the list although the table lacks it, and a home folder that is already a mount is
    // not added again.
    EXPECT_EQ(pfRootsFromMounts("/dev/sda1 /home ext4 rw 0 0\n", "/home"), (std::vector<std::string>{"/", "/home"}));
}

TEST(PfRoots, LiveListStartsAtTheRootAndHoldsOnlyFolders) {
    std::vector<std::string> roots = pfFileSystemRoots();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0], "/");
    for (const auto &root : roots) EXPECT_TRUE(fs::is_directory(root)) << root;
    // A set drops duplicates, so equal sizes mean that no root is listed twice.
    EXPECT_EQ(std::set<std::string>(roots.begin(), roots.end()).size(), roots.size());
}

TEST(PfStatus, FilesFoldersAndMissing) {
    std::string dir = scratchDir();
    writeFile(dir + "/f", "12345");
    PfFileStatus status{};
    ASSERT_TRUE(pfFileStatus((dir + "/f").c_str(), &status));
    EXPECT_TRUE(status.isRegular);
    EXPECT_FALSE(status.isDirectory);
    EXPECT_EQ(status.size, 5u);
    // The year is a full calendar year; one counted from 1900 would stay far below 2000.
    EXPECT_GE(status.modified.year, 2000);
    ASSERT_TRUE(pfFileStatus(dir.c_str(), &status));
    EXPECT_TRUE(status.isDirectory);
    EXPECT_FALSE(pfFileStatus((dir + "/none").c_str(), &status));
    EXPECT_FALSE(pfFileStatus(nullptr, &status));
}

TEST(PfDirSearch, PatternsAndEnd) {
    std::string dir = scratchDir();
    writeFile(dir + "/Alpha.ZGF", "");
    writeFile(dir + "/beta.zgf", "");
    writeFile(dir + "/gamma", "");
    writeFile(dir + "/back\\slash.zgf", "");
    // The link's target does not exist. None of the expected sets holds dangling.zgf, so a search
    // has to pass over such an entry.
    fs::create_symlink(dir + "/nowhere", dir + "/dangling.zgf");
    PfDirSearch search;
    // The same search object serves every pattern, so each start has to work after an earlier run.
    // A failed start gives an empty set, and a search read to its end must have closed itself.
    auto found = [&](const std::string &pattern) {
        std::set<std::string> set;
        if (!search.start(pattern.c_str())) return set;
        PfDirEntry entry;
        while (search.next(&entry)) set.insert(entry.name);
        EXPECT_FALSE(search.isOpen());
        return set;
    };
    // Letter case does not count, so Alpha.ZGF matches. The backslash is an ordinary character of
    // a Linux file name, neither a separator nor an escape.
    EXPECT_EQ(found(dir + "/*.zgf"), (std::set<std::string>{"Alpha.ZGF", "beta.zgf", "back\\slash.zgf"}));
    // "*.*" stands for every name, with or without a dot: gamma is found, and so are the two dot
    // entries.
    EXPECT_EQ(found(dir + "/*.*"), (std::set<std::string>{".", "..", "Alpha.ZGF", "beta.zgf", "gamma",
                                                          "back\\slash.zgf"}));
    EXPECT_EQ(found(dir + "/back\\slash.*"), (std::set<std::string>{"back\\slash.zgf"}));
    EXPECT_EQ(found(dir + "/[ab]*"), (std::set<std::string>{"Alpha.ZGF", "beta.zgf", "back\\slash.zgf"}));
    EXPECT_FALSE(search.start((dir + "/none/*").c_str()));
    PfDirEntry entry;
    EXPECT_FALSE(search.next(&entry));

    // A pattern without a folder searches the current directory.
    fs::path saved = fs::current_path();
    fs::current_path(dir);
    EXPECT_EQ(found("g*"), (std::set<std::string>{"gamma"}));
    fs::current_path(saved);
}

TEST(PfDirs, CurrentMakeRemove) {
    fs::path saved = fs::current_path();
    // The path is made canonical because the system reports the current directory with symbolic
    // links resolved; otherwise the comparison below could fail on a linked temporary folder.
    std::string dir = fs::canonical(scratchDir()).string();
    ASSERT_TRUE(pfMakeDir((dir + "/d").c_str()));
    EXPECT_FALSE(pfMakeDir((dir + "/d").c_str()));
    ASSERT_TRUE(pfSetCurrentDir((dir + "/d").c_str()));
    std::string current;
    ASSERT_TRUE(pfCurrentDir(&current));
    EXPECT_EQ(current, dir + "/d");
    // Steps out of the folder before it is removed below.
    ASSERT_TRUE(pfSetCurrentDir(".."));
    EXPECT_FALSE(pfSetCurrentDir(""));
    EXPECT_TRUE(pfRemoveDir((dir + "/d").c_str()));
    EXPECT_FALSE(pfRemoveDir((dir + "/d").c_str()));
    writeFile(dir + "/f", "");
    EXPECT_FALSE(pfRemoveFile(dir.c_str()));
    EXPECT_TRUE(pfRemoveFile((dir + "/f").c_str()));
    uint64_t free = 0;
    EXPECT_TRUE(pfFreeBytes(dir.c_str(), &free));
    EXPECT_GT(free, 0u);
    EXPECT_FALSE(pfFreeBytes((dir + "/none").c_str(), &free));
    fs::current_path(saved);
}

TEST(PfCopy, CopiesWithModeAndReplaces) {
    std::string dir = scratchDir();
    std::string content(70000, '\0');
    // 31 is odd, so the bytes run through all 256 values, zero included, before they repeat. A
    // copy that stopped at a zero byte would be noticed.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
    writeFile(dir + "/src", content);
    // The source ends up with mode 0540, without write permission. The copy must take on that mode
    // and still receive all its content.
    fs::permissions(dir + "/src", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read);
    writeFile(dir + "/dst", "previous");
    ASSERT_EQ(pfCopyFile((dir + "/src").c_str(), (dir + "/dst").c_str()), PfCopyResult::Ok);
    EXPECT_EQ(readFile(dir + "/dst"), content);
    EXPECT_EQ(fs::status(dir + "/dst").permissions(), fs::status(dir + "/src").permissions());
    // Only the two files remain, so no temporary file is left beside the target.
    EXPECT_EQ(names(dir), (std::vector<std::string>{"dst", "src"}));
}

TEST(PfCopy, FailuresNameTheirSideAndLeaveNothing) {
    std::string dir = scratchDir();
    writeFile(dir + "/src", "data");
    writeFile(dir + "/dst", "keep");
    fs::create_directory(dir + "/folder");
    // 300 characters exceed the 255 bytes that common Linux file systems allow for one name, so
    // the target cannot be created although its folder exists.
    const std::string longName(300, 'x');
    struct Case {
        std::string source, target;
        PfCopyResult result;
    } cases[] = {
        {dir + "/none", dir + "/dst", PfCopyResult::SourceNotFound},
        {dir + "/none/x", dir + "/dst", PfCopyResult::SourceNotFound},
        {dir + "/folder", dir + "/dst", PfCopyResult::SourceNotFound},
        {dir + "/src", dir + "/nofolder/dst", PfCopyResult::TargetNotFound},
        {dir + "/src", dir + "/" + longName, PfCopyResult::TargetDenied},
        {dir + "/src", dir + "/folder", PfCopyResult::TargetDenied},
        {dir + "/src", "", PfCopyResult::TargetNotFound},
        {"", dir + "/dst", PfCopyResult::SourceNotFound},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        EXPECT_EQ(pfCopyFile(c.source.c_str(), c.target.c_str()), c.result);
    }
    // Neither a failed source nor a failed target may have emptied the existing file or left a
    // partial one, in the folder given as target either.
    EXPECT_EQ(readFile(dir + "/dst"), "keep");
    EXPECT_EQ(names(dir), (std::vector<std::string>{"dst", "folder", "src"}));
    EXPECT_TRUE(fs::is_empty(dir + "/folder"));
}

TEST(PfCopy, DevicesAreNoSource) {
    // A device would be read without end; only regular files are copied.
    if (!fs::exists("/dev/zero")) GTEST_SKIP();
    std::string dir = scratchDir();
    writeFile(dir + "/dst", "keep");
    // A device gets the same result as a missing source, and the target keeps its content.
    EXPECT_EQ(pfCopyFile("/dev/zero", (dir + "/dst").c_str()), PfCopyResult::SourceNotFound);
    EXPECT_EQ(readFile(dir + "/dst"), "keep");
}
