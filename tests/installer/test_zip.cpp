// Single-member zip extraction: files made by Info-ZIP zip, members made byte
// by byte with data descriptors and extended attributes, and members that lie.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/installer/ins_support.h"
#include "platform/pf_xattr.h"
#include "tests/support/test_paths.h"
#include "installer/zipextract.h"

namespace fs = std::filesystem;
using namespace instest;
using testpaths::readFile;
using testpaths::writeFile;

namespace {

// Compressible text with a little noise, long enough to cross the 32 KB
// buffers several times.
std::string sampleText(size_t size) {
    std::string s;
    // A fixed seed gives the same bytes on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 32 bits, which is well defined.
    uint32_t x = 12345;
    while (s.size() < size) {
        x = x * 1103515245u + 12345u;
        // The number comes from the upper half of x, since the low bits of such a generator repeat
        // after a short period.
        s += "line " + std::to_string(s.size()) + " value " + std::to_string((x >> 16) % 1000) + "\n";
    }
    // The last line usually runs past the wanted length, so it is cut to give exactly size bytes.
    // Cases that state sizes such as 90000 or 70001 rely on that.
    s.resize(size);
    return s;
}

// Bytes that deflate cannot shrink, so a member made from them stays about its full size or is
// stored. Each byte is the top eight bits of the generator's state, and the seed is fixed here
// too.
std::string noise(size_t size) {
    std::string s(size, '\0');
    uint32_t x = 99;
    for (auto &c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Reads the first member from memory and turns both byte vectors into strings. Either output may
// be null. Whatever the reader left in the vectors is copied even when it failed, so check the
// result before using them.
ZipResult unzipBytes(const std::string &zip, std::string *out = nullptr, std::string *attributes = nullptr) {
    std::vector<uint8_t> member, list;
    ZipResult r = unzipMemberFromMemory(reinterpret_cast<const uint8_t *>(zip.data()), zip.size(), &member, &list);
    if (out) out->assign(member.begin(), member.end());
    if (attributes) attributes->assign(list.begin(), list.end());
    return r;
}

// Whether user attributes can be set depends on the file system under the folder, so this tries it
// on a real file. The probe is removed again, to leave nothing behind that a folder listing would
// show.
bool xattrsWork(const std::string &dir) {
    writeFile(dir + "/probe", "x");
    bool ok = pfSetUserXattr((dir + "/probe").c_str(), "zelk.probe", "1", 1) == PfXattrResult::Ok;
    fs::remove(dir + "/probe");
    return ok;
}

class InfoZip : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing program gives this
    // one message and not a string of failed commands.
    void SetUp() override { ASSERT_TRUE(haveProgram("zip")) << "Info-ZIP zip is missing: run scripts/install-deps"; }
    std::string dir = testpaths::scratchDir();
};

}  // namespace

TEST_F(InfoZip, MembersOfEveryKindExtract) {
    // At 150000 and 70000 bytes the members span more than four and more than two buffers of 32
    // KB, so data crosses buffer ends in both the deflated and the stored rows.
    const std::string text = sampleText(150000);
    const std::string random = noise(70000);
    writeFile(dir + "/text.txt", text);
    writeFile(dir + "/random.bin", random);
    writeFile(dir + "/empty.txt", "");
    struct Case {
        const char *why;
        // When zip writes to a pipe it cannot go back to fill in the header, so CRC and sizes must
        // follow the data in a descriptor. Written to a file, the same input can have its header
        // completed afterwards. The rows with cat therefore take another path through the reader
        // than the row that writes straight to out.zip.
        const char *command;  // run in dir, writes out.zip
        const char *file;
    } cases[] = {
        {"stored", "zip -q -0 out.zip random.bin", "random.bin"},
        {"deflated", "zip -q -9 out.zip text.txt", "text.txt"},
        {"deflated without extra fields", "zip -q -X out.zip text.txt", "text.txt"},
        {"stored, empty", "zip -q out.zip empty.txt", "empty.txt"},
        {"stored with a data descriptor", "zip -q -0 -fd out.zip random.bin", "random.bin"},
        {"deflated with a data descriptor", "zip -q -fd out.zip text.txt", "text.txt"},
        {"from standard input into a file (zip64 sizes)", "zip -q - - < text.txt > out.zip", "text.txt"},
        {"from standard input into a pipe (zip64 descriptor)", "zip -q - - < text.txt | cat > out.zip", "text.txt"},
        {"from standard input into a pipe without zip64", "zip -q -fz- - - < text.txt | cat > out.zip", "text.txt"},
        {"noise from standard input (stored, zip64)", "zip -q - - < random.bin > out.zip", "random.bin"},
        {"two members: the first counts", "zip -q out.zip text.txt random.bin", "text.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // zip adds to an archive that already exists. Without this removal the member of an
        // earlier row would stay in front, and the first member is the one extracted.
        fs::remove(dir + "/out.zip");
        // With the old result gone, a row cannot pass on the file the row before it left.
        fs::remove(dir + "/dest");
        ASSERT_EQ(shell("cd " + dir + " && " + c.command), 0);
        EXPECT_EQ(unzipMember((dir + "/out.zip").c_str(), (dir + "/dest").c_str()), kZipOk);
        // Compared whole, without printing 150 KB when they differ.
        EXPECT_TRUE(readFile(dir + "/dest") == readFile(dir + "/" + c.file)) << "the extracted file differs";
        // The same archive is read again from memory, so both entry points must agree on each row.
        std::string out;
        EXPECT_EQ(unzipBytes(readFile(dir + "/out.zip"), &out), kZipOk);
        EXPECT_TRUE(out == readFile(dir + "/" + c.file)) << "the member read from memory differs";
    }
    // Nothing but the fixtures and the last result is left in the folder.
    EXPECT_EQ(names(dir), (std::vector<std::string>{"dest", "empty.txt", "out.zip", "random.bin", "text.txt"}));
}

TEST_F(InfoZip, DestinationModeFollowsTheZipFileOnlyInReadOnly) {
    writeFile(dir + "/a.txt", "abc");
    ASSERT_EQ(shell("cd " + dir + " && zip -q a.zip a.txt"), 0);
    const fs::perms writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // These bits must be absent from the result whatever the zip file carries. The 07755 and 07555
    // rows set all of them except the write bits, which are judged apart.
    const fs::perms strayBits = fs::perms::set_uid | fs::perms::set_gid | fs::perms::sticky_bit |
                                fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    struct Case {
        fs::perms zipMode;
        bool readOnly;
    } cases[] = {
        {fs::perms(0644), false},
        {fs::perms(0444), true},
        {fs::perms(07755), false},  // set-id, sticky and execute bits never pass over
        {fs::perms(07555), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.zipMode));
        fs::permissions(dir + "/a.zip", c.zipMode);
        // Each row needs a newly made destination, since the mode under test is the one given at
        // creation.
        fs::remove(dir + "/out");
        ASSERT_EQ(unzipMember((dir + "/a.zip").c_str(), (dir + "/out").c_str()), kZipOk);
        const fs::perms got = fs::status(dir + "/out").permissions();
        // One comparison serves both kinds of row: the owner's write bit is missing exactly when
        // readOnly is set. A mode of 0444 must give no owner write, and 07755 must keep it.
        EXPECT_EQ((got & fs::perms::owner_write) == fs::perms::none, c.readOnly);
        // Only a read-only result is checked for group and other write bits. For a writable one
        // just the owner's bit is laid down.
        if (c.readOnly) {
            EXPECT_EQ(got & writeBits, fs::perms::none);
        }
        EXPECT_EQ(got & strayBits, fs::perms::none);
        EXPECT_EQ(readFile(dir + "/out"), "abc");
    }
}

TEST(ZipMember, DescriptorsAreReadWhereverTheSizesAre) {
    const std::string text = sampleText(90000);
    const std::string small = "tiny member";
    // A deflate stream marks its own end, so its descriptor is easy to find. A stored member
    // without sizes in the header has no such mark, and its end must be found by looking for a
    // descriptor that fits. In the last row a signature stands after only 2 of 19 data bytes. The
    // fields behind it do not match the data so far, so reading must go on to the real descriptor.
    struct Case {
        const char *why;
        ZipMember m;
        std::string expect;
    } cases[] = {
        {"deflated, header sizes zero", {.method = 8, .data = text, .descriptor = true}, text},
        {"deflated, descriptor without signature",
         {.method = 8, .data = text, .descriptor = true, .descriptorSignature = false},
         text},
        {"stored, sizes in the header", {.method = 0, .data = text, .compressedSize = 90000, .size = 90000, .descriptor = true},
         text},
        {"stored, sizes only in the descriptor", {.method = 0, .data = text, .descriptor = true}, text},
        {"stored, empty, sizes only in the descriptor", {.method = 0, .data = "", .descriptor = true}, ""},
        {"stored, with a descriptor signature inside the data",
         {.method = 0, .data = "ab" + le32(0x08074B50) + "cd" + small, .descriptor = true},
         "ab" + le32(0x08074B50) + "cd" + small},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::string out;
        // Another member behind this one is never looked at.
        std::string zip = zipBytes(c.m) + zipBytes(ZipMember{.method = 0, .data = "second"});
        EXPECT_EQ(unzipBytes(zip, &out), kZipOk);
        EXPECT_TRUE(out == c.expect) << "the member differs";
    }
}

TEST(ZipMember, AttributesAreReadStoredOrDeflated) {
    // The length 8 is given because the value holds a NUL as its fourth byte. Built from the plain
    // literal, the string would end after three bytes.
    const std::string list = attributeList({{".TYPE", std::string("\xDE\xFF\x02\x00Zelk", 8)}, {".LONGNAME", "A long name"}});
    // The method here is that of the attribute list inside its block. The member itself is
    // deflated in both rounds, so the two methods are shown to be independent.
    for (uint16_t method : {0, 8}) {
        SCOPED_TRACE(method);
        std::string out, attributes;
        ZipMember m{.method = 8, .data = "payload", .extra = attributeBlock(list, method)};
        ASSERT_EQ(unzipBytes(zipBytes(m), &out, &attributes), kZipOk);
        EXPECT_EQ(out, "payload");
        // The list comes back unpacked and byte for byte as it was built, for either method.
        // Splitting it into names and values is a separate step, done by zipParseAttributes.
        EXPECT_EQ(attributes, list);
        std::vector<ZipAttribute> entries;
        ASSERT_TRUE(zipParseAttributes(reinterpret_cast<const uint8_t *>(attributes.data()), attributes.size(), &entries));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, ".TYPE");
        EXPECT_EQ(entries[0].value, std::string("\xDE\xFF\x02\x00Zelk", 8));
        EXPECT_EQ(entries[1].name, ".LONGNAME");
        EXPECT_EQ(entries[1].value, "A long name");
    }
    // Behind other blocks of the extra field, as Info-ZIP on this system puts its own.
    std::string out, attributes;
    // The block in front takes 2 bytes of id, 2 of length and 5 of data, so the reader must step
    // over 9 bytes to reach the attributes.
    ZipMember behind{.method = 0, .data = "x", .extra = le16(0x5455) + le16(5) + std::string(5, '\1') + attributeBlock(list, 0)};
    EXPECT_EQ(unzipBytes(zipBytes(behind), &out, &attributes), kZipOk);
    EXPECT_EQ(attributes, list);
}

TEST(ZipMember, AttributesReachTheFileUnderTheUserPrefix) {
    const std::string dir = testpaths::scratchDir();
    if (!xattrsWork(dir)) GTEST_SKIP() << "this file system keeps no user attributes";
    // The second value has a NUL in its middle and a stated length of 3. It shows that values
    // travel by length and are not cut at the first zero byte.
    const std::string list = attributeList({{".TYPE", "Plain Text"}, {".SUBJECT", std::string("a\0b", 3)}});
    writeFile(dir + "/a.zip", zipBytes(ZipMember{.method = 8, .data = "body", .extra = attributeBlock(list, 8)}));
    ASSERT_EQ(unzipMember((dir + "/a.zip").c_str(), (dir + "/a.txt").c_str()), kZipOk);
    std::string value;
    ASSERT_TRUE(pfGetUserXattr((dir + "/a.txt").c_str(), std::string(kZipAttributePrefix) + ".TYPE", &value));
    EXPECT_EQ(value, "Plain Text");
    ASSERT_TRUE(pfGetUserXattr((dir + "/a.txt").c_str(), std::string(kZipAttributePrefix) + ".SUBJECT", &value));
    EXPECT_EQ(value, std::string("a\0b", 3));
    EXPECT_FALSE(pfGetUserXattr((dir + "/a.txt").c_str(), ".TYPE", &value)) << "only under the prefix";
    // Values or names the file system will not take leave the file good.
    const std::string big = attributeList({{".ICON", std::string(30000, 'i')}, {std::string(250, 'N'), "v"}});
    writeFile(dir + "/big.zip", zipBytes(ZipMember{.method = 0, .data = "body", .extra = attributeBlock(big, 8)}));
    EXPECT_EQ(unzipMember((dir + "/big.zip").c_str(), (dir + "/big.txt").c_str()), kZipOk);
    EXPECT_EQ(readFile(dir + "/big.txt"), "body");
    // A read-only result still carries them.
    fs::permissions(dir + "/a.zip", fs::perms(0444));
    // An ordinary user needs write permission on a file to set its user attributes. The extraction
    // must therefore set them before the result turns read-only; in the opposite order they would
    // be lost.
    ASSERT_EQ(unzipMember((dir + "/a.zip").c_str(), (dir + "/b.txt").c_str()), kZipOk);
    EXPECT_TRUE(pfGetUserXattr((dir + "/b.txt").c_str(), std::string(kZipAttributePrefix) + ".TYPE", &value));
}

TEST(ZipMember, HostileMembersFailWithTheirCodeAndWriteNothing) {
    const std::string text = sampleText(70000);
    // Kept for its size: several cases cut the archive, or state a compressed length, relative to
    // the true end of the stream.
    const std::string deflated = deflateRaw(text);
    const std::string list = attributeList({{".TYPE", "x"}});
    std::string garbage(200, '\x55');
    // With a value of 40000 bytes the list is longer than the 32 KB window. It deflates to very
    // little, so the stated length and not the block's size has to trigger the refusal.
    std::string bigList = attributeList({{".BIG", std::string(40000, 'v')}});
    std::string deflatedList = deflateRaw(list);

    struct Case {
        const char *why;
        // The cuts count 30 bytes of fixed header and 10 of name before the data. Cutting 9 bytes
        // after the deflated data leaves the descriptor's signature, its CRC and one byte of a
        // size. The handmade attribute lists state a total of 16: 4 for that length, 4 for the
        // next offset, 4 for flags and lengths, and 4 for name and value. A value length of 255 or
        // a next offset of 400 therefore points outside the list.
        std::string zip;
        // The code depends on what is wrong. A kind of file or member that is not handled, such as
        // method 12 or encryption, gives kZipNotZip. Fields that contradict each other or the data
        // give kZipDamaged, and so does a header cut short. Data or a descriptor that stops too
        // early gives kZipInputEnded.
        ZipResult expect;
    } cases[] = {
        {"an empty file", "", kZipNotZip},
        {"a gzip file", "\x1F\x8B\x08\x00" + std::string(40, '\0'), kZipNotZip},
        {"only PK", "PK", kZipDamaged},
        {"an end record, no member", "PK\x05\x06" + std::string(18, '\0'), kZipDamaged},
        {"a header cut short", zipBytes(ZipMember{.data = text}).substr(0, 20), kZipDamaged},
        {"name and extra past the first 32 KB", zipBytes(ZipMember{.name = std::string(40000, 'n'), .method = 0, .data = "x"}),
         kZipDamaged},
        {"name longer than the file", zipBytes(ZipMember{.method = 0, .data = "x"}).substr(0, 30) + "ab", kZipDamaged},
        {"method 12", zipBytes(ZipMember{.method = 12, .data = "x"}), kZipNotZip},
        {"method 0x0108, deflated in its low byte", zipBytes(ZipMember{.method = 0x0108, .data = "x"}), kZipNotZip},
        {"an encrypted member", zipBytes(ZipMember{.flags = 1, .method = 0, .data = "x"}), kZipNotZip},
        {"stored, sizes that differ", zipBytes(ZipMember{.method = 0, .data = "abcdef", .compressedSize = 6, .size = 7}),
         kZipDamaged},
        {"stored, size beyond the file", zipBytes(ZipMember{.method = 0, .data = "abc", .compressedSize = 1000000, .size = 1000000}),
         kZipInputEnded},
        {"deflated, compressed size beyond the file", zipBytes(ZipMember{.data = text, .compressedSize = 0x7FFFFFFF}),
         kZipInputEnded},
        {"deflated, stated size too small", zipBytes(ZipMember{.data = text, .size = 100}), kZipDamaged},
        {"deflated, stated size too large", zipBytes(ZipMember{.data = text, .size = 70001}), kZipDamaged},
        {"deflated, stream longer than its compressed size",
         zipBytes(ZipMember{.data = text, .compressedSize = static_cast<int64_t>(deflated.size()) - 10}), kZipDamaged},
        {"deflated, compressed size beyond the stream's end",
         zipBytes(ZipMember{.data = text, .compressedSize = static_cast<int64_t>(deflated.size()) + 4}) + "tail", kZipDamaged},
        {"a truncated deflate stream", zipBytes(ZipMember{.data = text, .descriptor = true}).substr(0, 40 + deflated.size() / 2),
         kZipInputEnded},
        {"invalid deflate data", zipBytes(ZipMember{.data = text, .rawPayload = true, .payload = garbage, .compressedSize = 200}),
         kZipDamaged},
        {"a bad CRC", zipBytes(ZipMember{.data = text, .crc = 0x12345678}), kZipDamaged},
        {"a bad CRC, stored", zipBytes(ZipMember{.method = 0, .data = "abc", .crc = 1}), kZipDamaged},
        {"a descriptor with a bad CRC", zipBytes(ZipMember{.data = text, .descriptor = true, .descriptorCrc = 7}), kZipDamaged},
        {"a descriptor with a bad size", zipBytes(ZipMember{.data = text, .descriptor = true, .descriptorSize = 3}), kZipDamaged},
        {"a descriptor cut short", zipBytes(ZipMember{.data = text, .descriptor = true}).substr(0, 30 + 10 + deflated.size() + 9),
         kZipInputEnded},
        {"stored with no descriptor to be found", zipBytes(ZipMember{.method = 0, .data = text, .descriptor = true}).substr(0, 30 + 10 + 5000),
         kZipInputEnded},
        {"attributes: a bad CRC", zipBytes(ZipMember{.data = "x", .extra = attributeBlock(list, 0, 99)}), kZipDamaged},
        {"attributes: a bad CRC, deflated", zipBytes(ZipMember{.data = "x", .extra = attributeBlock(list, 8, 99)}), kZipDamaged},
        {"attributes: length 0", zipBytes(ZipMember{.data = "x", .extra = attributeBlock(list, 0, -1, 0)}), kZipDamaged},
        {"attributes: longer than the window", zipBytes(ZipMember{.data = "x", .extra = attributeBlock(bigList, 8)}), kZipDamaged},
        {"attributes: stored list shorter than stated",
         zipBytes(ZipMember{.data = "x", .extra = attributeBlock(list, 0, -1, static_cast<int64_t>(list.size()) + 5)}), kZipDamaged},
        {"attributes: deflated list longer than stated",
         zipBytes(ZipMember{.data = "x", .extra = attributeBlock(list, 8, -1, static_cast<int64_t>(list.size()) - 2)}), kZipDamaged},
        {"attributes: method 12", zipBytes(ZipMember{.data = "x", .extra = attributeBlock(list, 12)}), kZipNotZip},
        {"attributes: block overruns the extra field", zipBytes(ZipMember{.data = "x", .extra = attributeBlock(list, 0, -1, -1, 3)}),
         kZipDamaged},
        {"attributes: block too short for its header", zipBytes(ZipMember{.data = "x", .extra = le16(9) + le16(6) + std::string(6, '\0')}),
         kZipDamaged},
        {"attributes: deflated data cut in the block",
         zipBytes(ZipMember{.data = "x", .extra = le16(9) + le16(10 + 3) + le32(static_cast<uint32_t>(list.size())) + le16(8) +
                                                  le32(crcOf(list)) + deflatedList.substr(0, 3)}),
         kZipDamaged},
        {"attributes: total length beyond the list",
         zipBytes(ZipMember{.data = "x", .extra = attributeBlock(le32(200) + list.substr(4), 0)}), kZipDamaged},
        {"attributes: name without its terminator",
         zipBytes(ZipMember{.data = "x", .extra = attributeBlock(le32(16) + le32(0) + std::string("\0\x03\x00\x00", 4) + "ABC" + "D", 0)}),
         kZipDamaged},
        {"attributes: value beyond the list",
         zipBytes(ZipMember{.data = "x", .extra = attributeBlock(le32(16) + le32(0) + std::string("\0\x01\xFF\x00", 4) + "A" + std::string(3, '\0'), 0)}),
         kZipDamaged},
        {"attributes: next entry beyond the list",
         zipBytes(ZipMember{.data = "x", .extra = attributeBlock(le32(16) + le32(400) + std::string("\0\x01\x01\x00", 4) + "A" + std::string(1, '\0') + "v" + std::string(1, '\0'), 0)}),
         kZipDamaged},
        {"attributes: an empty name",
         zipBytes(ZipMember{.data = "x", .extra = attributeBlock(le32(16) + le32(0) + std::string("\0\x00\x01\x00", 4) + std::string(1, '\0') + "v" + std::string(2, '\0'), 0)}),
         kZipDamaged},
    };

    const std::string dir = testpaths::scratchDir();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Reading from memory and extracting to disk must report the same code for the same bytes,
        // so each row has one expected value for all three calls.
        EXPECT_EQ(unzipBytes(c.zip), c.expect);
        // On disk: the destination that was there stays as it was, and no
        // temporary file is left beside it.
        writeFile(dir + "/bad.zip", c.zip);
        // CRC and size faults show only after data has been unpacked. An existing file can keep
        // its content only if the output goes elsewhere until the member has proved good.
        writeFile(dir + "/dest", "keep me");
        EXPECT_EQ(unzipMember((dir + "/bad.zip").c_str(), (dir + "/dest").c_str()), c.expect);
        EXPECT_EQ(readFile(dir + "/dest"), "keep me");
        EXPECT_EQ(names(dir), (std::vector<std::string>{"bad.zip", "dest"}));
        // The second round starts without a destination: a failure must not leave a partial or
        // empty file where there was none.
        fs::remove(dir + "/dest");
        EXPECT_EQ(unzipMember((dir + "/bad.zip").c_str(), (dir + "/dest").c_str()), c.expect);
        EXPECT_EQ(names(dir), (std::vector<std::string>{"bad.zip"}));
    }
}

TEST(ZipMember, FilesThatCannotBeUsed) {
    const std::string dir = testpaths::scratchDir();
    writeFile(dir + "/a.zip", zipBytes(ZipMember{.data = "abc"}));
    fs::create_directory(dir + "/folder");
    fs::create_directory(dir + "/folder.zip");
    EXPECT_EQ(unzipMember((dir + "/missing.zip").c_str(), (dir + "/out").c_str()), kZipCannotOpen);
    // Opening a folder for reading can succeed on Linux and only the read then fails. The expected
    // code says that the folder counts as a file that cannot be opened, not as a damaged zip.
    EXPECT_EQ(unzipMember((dir + "/folder.zip").c_str(), (dir + "/out").c_str()), kZipCannotOpen);
    EXPECT_EQ(unzipMember((dir + "/a.zip").c_str(), (dir + "/nowhere/out").c_str()), kZipCannotCreate);
    // The zip file is good in this case and the one before it, so the fault lies with the
    // destination alone. The folder standing there must survive, and the listing at the end shows
    // that no temporary file remains.
    EXPECT_EQ(unzipMember((dir + "/a.zip").c_str(), (dir + "/folder").c_str()), kZipCannotCreate);
    EXPECT_TRUE(fs::is_directory(dir + "/folder"));
    EXPECT_EQ(names(dir), (std::vector<std::string>{"a.zip", "folder", "folder.zip"}));
}

TEST(ZipMember, ALinkAtTheDestinationIsReplacedNotFollowed) {
    const std::string dir = testpaths::scratchDir();
    writeFile(dir + "/outside.txt", "outside");
    // Opening the link for writing would change outside.txt. The checks below want the link itself
    // to give way to a plain file, with its former target untouched.
    fs::create_symlink(dir + "/outside.txt", dir + "/link");
    writeFile(dir + "/a.zip", zipBytes(ZipMember{.data = "inside"}));
    ASSERT_EQ(unzipMember((dir + "/a.zip").c_str(), (dir + "/link").c_str()), kZipOk);
    EXPECT_EQ(readFile(dir + "/outside.txt"), "outside");
    EXPECT_FALSE(fs::is_symlink(dir + "/link"));
    EXPECT_EQ(readFile(dir + "/link"), "inside");
}
