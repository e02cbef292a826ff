// The built distribution folder installed through the pages into a scratch
// target, updated, and removed, with HOME and the XDG folders in scratch:
// every file and the desktop entry arrive, and the removal leaves nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "tests/installer/ins_support.h"
#include "tests/installer/test_pages_support.h"

namespace fs = std::filesystem;
using namespace pagetest;
using testpaths::readFile;
using testpaths::writeFile;

namespace {

std::string distDir() { return fs::weakly_canonical(testpaths::binDir() + "/../dist").string(); }

// Runs the program's pages once: `press` is the choice button; the target is
// typed when given; the loop ends when the run (or the page) makes it quit.
void runPages(int16_t press, const std::string &typedTarget) {
    static InstallContext *context = nullptr;
    static int16_t button = 0;
    static std::string target;
    button = press;
    target = typedTarget;
    steps().clear();
    steps().push_back([] {
        pfTestPostClick(context->choiceForm.clientWindow, button);
        queueStep(1);
    });
    steps().push_back([] {
        // A removal that asks nothing more has quit already.
        if (!context->optionsForm.clientWindow) return;
        if (!target.empty()) vyrObjSetText(&context->optionsForm, kOptTarget, target.c_str());
        pfTestPostClick(context->optionsForm.clientWindow, kOptStart);
    });
    VyrWindow *w = openInstaller();
    ASSERT_NE(w, nullptr);
    context = installerContext(w);
    queueStep(0);
    vyrAppRun();
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(distDir() + "/ZELK.INS")) GTEST_SKIP() << "no distribution folder at " << distDir();
        Boxes::get().reset();
        scratch = testpaths::scratchDir() + "/e2e";
        fs::create_directories(scratch + "/home");
        fs::create_directories(scratch + "/outside");
        writeFile(scratch + "/outside/untouched.txt", "mine");
        home = std::make_unique<EnvVar>("HOME", scratch + "/home");
        config = std::make_unique<EnvVar>("XDG_CONFIG_HOME", scratch + "/config");
        data = std::make_unique<EnvVar>("XDG_DATA_HOME", scratch + "/data");
        desktop = std::make_unique<EnvVar>("XDG_DESKTOP_DIR", scratch + "/desktop");
        target = scratch + "/opt/zelk";
    }
    std::string scratch, target;
    std::unique_ptr<EnvVar> home, config, data, desktop;
};

// A zipped member as Info-ZIP's own reader gives it.
std::string unzipped(const std::string &zip, const std::string &scratch) {
    const std::string out = scratch + "/unzipped";
    if (instest::shell("unzip -p '" + zip + "' > '" + out + "'") != 0) return "<unzip failed>";
    return readFile(out);
}

std::map<std::string, std::string> expectedFiles(const std::string &scratch) {
    const std::string d = distDir();
    return {{"zelk", readFile(d + "/zelk")},
            {"README.TXT", readFile(d + "/README.TXT")},
            {"ZELK.LIB", unzipped(d + "/ZELK.LI_", scratch)},
            {"ZELKOS2.HLP", unzipped(d + "/ZELKOS2.HL_", scratch)},
            {"ZELKPS.INI", readFile(d + "/ZELKPS.INI")},
            {"PSFMAP.TXT", readFile(d + "/PSFMAP.TXT")},
            {"ZCOLTYPE.TXT", readFile(d + "/ZCOLTYPE.TXT")},
            // The palette and the fit's formula library: without them an installed
            // program has the built-in colours only and no formulas to fit.
            {"ZELK.PAL", readFile(d + "/ZELK.PAL")},
            {"ZFORMSYS.TXT", readFile(d + "/ZFORMSYS.TXT")}};
}

TEST_F(EndToEnd, InstallUpdateRemove) {
    const auto distBefore = instest::snapshot(distDir());
    const auto outsideBefore = instest::snapshot(scratch + "/outside");
    // The target's parents do not exist: the question is answered Create.
    {
        Session s;
        ASSERT_TRUE(s.start(distDir()));
        runPages(kChoiceNew, target);
    }
    ASSERT_TRUE(Boxes::get().saw("has been installed")) << ::testing::PrintToString(Boxes::get().seen());
    for (const auto &[name, bytes] : expectedFiles(scratch)) {
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(readFile(target + "/" + name) == bytes) << name << " differs from the distribution";
    }
    EXPECT_TRUE((fs::status(target + "/zelk").permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_FALSE(fs::exists(target + "/INSTALL.HLP")) << "the help copy goes at program end";
    const std::string log = readFile(target + "/ZELK.LOG");
    for (const char *line : {"cp y /zelk zelk\r\n", "cp y /ZELK.LI_ ZELK.LIB\r\n", "cp y /README.TXT README.TXT\r\n",
                             "mo x zelk Zelk <ZELK_FOLDER> <ZELK_PROGRAM>"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
    EXPECT_EQ(log.substr(log.size() - 4), "ed\r\n");
    const std::string apps = scratch + "/data/applications";
    std::vector<std::string> entries = instest::names(apps);
    ASSERT_EQ(entries.size(), 1u) << ::testing::PrintToString(entries);
    const std::string entry = apps + "/" + entries[0];
    EXPECT_NE(readFile(entry).find(target + "/zelk"), std::string::npos);
    if (instest::haveProgram("desktop-file-validate")) {
        EXPECT_EQ(instest::shell("desktop-file-validate '" + entry + "'"), 0) << readFile(entry);
    }
    EXPECT_NE(readFile(scratch + "/config/zelk/installations").find(target + "\n"), std::string::npos);

    // The update finds the installation by itself and replaces a changed file.
    writeFile(target + "/ZELKPS.INI", "changed by the user");
    const size_t logLines = std::count(log.begin(), log.end(), '\n');
    Boxes::get().reset();
    {
        Session s;
        ASSERT_TRUE(s.start(distDir()));
        runPages(kChoiceUpdate, "");
    }
    ASSERT_TRUE(Boxes::get().saw("has been updated")) << ::testing::PrintToString(Boxes::get().seen());
    EXPECT_EQ(readFile(target + "/ZELKPS.INI"), readFile(distDir() + "/ZELKPS.INI"));
    const std::string log2 = readFile(target + "/ZELK.LOG");
    EXPECT_EQ(static_cast<size_t>(std::count(log2.begin(), log2.end(), '\n')), logLines)
        << "an update logs nothing the first run logged\n" << log2;

    // The removal: found, agreed to, and nothing of it is left.
    Boxes::get().reset();
    Boxes::get().answer("Do you want to remove it", 1);
    Boxes::get().answer("has been removed", 0);
    {
        Session s;
        ASSERT_TRUE(s.start(distDir()));
        runPages(kChoiceRemove, "");
    }
    EXPECT_TRUE(Boxes::get().saw("has been removed")) << ::testing::PrintToString(Boxes::get().seen());
    EXPECT_FALSE(Boxes::get().saw("cannot be")) << ::testing::PrintToString(Boxes::get().seen());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(instest::names(apps).empty()) << ::testing::PrintToString(instest::names(apps));
    if (fs::exists(scratch + "/data/mime/packages")) {
        EXPECT_TRUE(instest::names(scratch + "/data/mime/packages").empty());
    }
    EXPECT_EQ(readFile(scratch + "/config/zelk/installations").find(target), std::string::npos);
    EXPECT_EQ(instest::snapshot(distDir()), distBefore);
    EXPECT_EQ(instest::snapshot(scratch + "/outside"), outsideBefore);
}

// A removal says what it did: kept when the user said so, and only in part
// when files it did not install keep the folder.
TEST_F(EndToEnd, ARemovalSaysWhatItDid) {
    {
        Session s;
        ASSERT_TRUE(s.start(distDir()));
        runPages(kChoiceNew, target);
    }
    ASSERT_TRUE(Boxes::get().saw("has been installed")) << ::testing::PrintToString(Boxes::get().seen());
    const auto installed = instest::snapshot(target);

    // Remove, answered `agree`; the box that ends the removal (`said`) is
    // answered Exit, and no box says Zelk has been removed.
    auto remove = [&](int agree, const std::string &said) {
        Boxes::get().reset();
        Boxes::get().answer("Do you want to remove it", agree);
        Boxes::get().answer(said, 0);
        {
            Session s;
            ASSERT_TRUE(s.start(distDir()));
            runPages(kChoiceRemove, "");
        }
        EXPECT_TRUE(Boxes::get().saw(said)) << ::testing::PrintToString(Boxes::get().seen());
        EXPECT_FALSE(Boxes::get().saw("has been removed")) << ::testing::PrintToString(Boxes::get().seen());
    };
    remove(0, "Nothing was removed: Zelk stays in " + target);
    EXPECT_EQ(instest::snapshot(target), installed);

    writeFile(target + "/mine.txt", "the user's own");
    remove(1, "Zelk was removed only in part: " + target);
    EXPECT_EQ(readFile(target + "/mine.txt"), "the user's own");
    EXPECT_FALSE(fs::exists(target + "/ZELK.LOG"));
}

}  // namespace

namespace {
// The installer's first page names the version the installed program's About
// box shows, not another.
TEST_F(EndToEnd, TheScriptNamesTheProgramsOwnVersion) {
    std::istringstream script(readFile(distDir() + "/ZELK.INS"));
    std::string line, version;
    while (std::getline(script, line))
        if (line.rfind("vv ", 0) == 0) version = line.substr(3);
    while (!version.empty() && (version.back() == '\r' || version.back() == ' ')) version.pop_back();
    EXPECT_EQ("Zelk Version " + version, "Zelk Version 3.20c");
}
}  // namespace
