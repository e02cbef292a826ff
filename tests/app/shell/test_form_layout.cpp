// Every dialog of both resource libraries built offscreen and measured: each
// visible control within its form, no two visible controls on top of each
// other unless a group box holds the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "tests/support/boxes.h"
#include "tests/support/test_paths.h"

namespace {

struct BlockEntry {
    std::string name;
    int trees;
};

// The tree blocks named in a library's directory, read with every length checked.
std::vector<BlockEntry> treeBlocks(const std::string &path) {
    const std::string bytes = testpaths::readFile(path);
    auto byte = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
    std::vector<BlockEntry> out;
    if (bytes.size() < 6) return out;
    const int count = static_cast<int16_t>(byte(4) | byte(5) << 8);
    for (int i = 0; i < count; ++i) {
        const size_t p = 6 + 32 * static_cast<size_t>(i);
        if (p + 32 > bytes.size()) break;
        std::string name;
        for (size_t k = 0; k < 10 && bytes[p + k]; ++k) name += bytes[p + k];
        const int trees = static_cast<int16_t>(byte(p + 30) | byte(p + 31) << 8);
        if (name != "ZSTR") out.push_back({name, trees});
    }
    return out;
}

// Trees shown inside another window, without a title bar or border of their own.
struct Embedded {
    const char *library, *block;
    int tree;
};
const Embedded kEmbedded[] = {
    {"INSTALL.LIB", "RSCMAIN", 0},
    {"INSTALL.LIB", "RSCMAIN", 1},
    {"LAYOUT.LIB", "LAYOUT", 2},
    {"ZELK.LIB", "RSCGTOOL", 0},  // the drawing window's tool palette and info bar
    {"ZELK.LIB", "RSCGTOOL", 1},
};

// Objects the program hides before it shows their form.
struct HiddenAtRun {
    const char *library, *block;
    int tree;
    std::vector<int> objects;
};
const HiddenAtRun kHiddenAtRun[] = {
    {"ZELK.LIB", "RSCLOGO", 0, {2, 3}},  // the logo's images, painted by object 4
};

bool hiddenAtRun(const std::string &library, const std::string &block, int tree, int object) {
    for (const auto &h : kHiddenAtRun)
        if (library == h.library && block == h.block && tree == h.tree &&
            std::find(h.objects.begin(), h.objects.end(), object) != h.objects.end())
            return true;
    return false;
}

bool isEmbedded(const std::string &library, const std::string &block, int tree) {
    for (const auto &e : kEmbedded)
        if (library == e.library && block == e.block && tree == e.tree) return true;
    return false;
}

// Menus are trees too, laid out for the menu bar, never built as forms.
bool isMenu(const VyrObject *tree) {
    for (int16_t i = 0; i >= 0; i = vyrTreeNext(tree, i))
        if (vyrObjType(tree[i].type) == kObjTypeTitle) return true;
    return false;
}

bool overlap(const PfRect &a, const PfRect &b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}
bool contains(const PfRect &outer, const PfRect &inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}
std::string rectText(const PfRect &r) {
    char s[64];
    std::snprintf(s, sizeof s, "(%d,%d %dx%d)", r.x, r.y, r.w, r.h);
    return s;
}

// One fault of a tree: the objects it concerns and what is wrong.
struct Fault {
    std::vector<int> objects;
    std::string what;
};

// Builds tree n of the open library's block as the program would and measures
// its controls. A tree that cannot be built is a fault as well.
std::vector<Fault> layoutFaults(const std::string &library, const std::string &block, int16_t n) {
    std::vector<Fault> faults;
    VyrObject *tree = vyrRsrcTree(block.c_str(), n);
    if (!tree) return {{{}, "the tree cannot be taken from the library"}};
    const bool menu = isMenu(tree);
    vyrRsrcRelease(block.c_str());
    if (menu) return faults;

    VyrForm form{};
    if (!vyrFormLoad(&form, block.c_str(), n, nullptr)) return {{{}, "the form cannot be built"}};
    const int border = vyrFormBorder(&form), title = vyrFormTitleHeight(&form);
    // Built with frame edges; an embedded page measures its whole root box.
    PfRect area{0, 0, form.tree[0].w - 2 * border, form.tree[0].h - title - 2 * border};
    int dx = 0, dy = 0;
    if (isEmbedded(library, block, n)) {
        area = PfRect{0, 0, form.tree[0].w, form.tree[0].h};
        dx = border;
        dy = title + border;
    }
    struct Shown {
        int id;
        PfRect rect;
        bool group;
    };
    std::vector<Shown> shown;
    for (int16_t i = 1; i <= form.highestObject; ++i) {
        if (!pfCtlExists(form.clientWindow, i) || (form.tree[i].flags & kObjFlagHidden) ||
            hiddenAtRun(library, block, n, i))
            continue;
        PfRect r = pfCtlRect(form.clientWindow, i);  // a drop-down list: its closed field
        r.x += dx;
        r.y += dy;
        shown.push_back({i, r, pfCtlKind(form.clientWindow, i) == PfControlKind::GroupBox});
    }
    for (const auto &s : shown)
        if (!contains(area, s.rect))
            faults.push_back({{s.id}, "lies outside its form " + rectText(s.rect) + " in " + rectText(area)});
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b) {
            const Shown &p = shown[a], &q = shown[b];
            if (!overlap(p.rect, q.rect)) continue;
            if ((p.group && contains(p.rect, q.rect)) || (q.group && contains(q.rect, p.rect))) continue;
            faults.push_back({{p.id, q.id}, "overlap " + rectText(p.rect) + " " + rectText(q.rect)});
        }
    vyrFormFree(&form);
    return faults;
}

std::string row(const std::string &library, const std::string &block, int tree, const Fault &f) {
    std::string objects;
    for (int o : f.objects) objects += (objects.empty() ? "" : ", ") + std::to_string(o);
    return "| " + library + " | " + block + " | " + std::to_string(tree) + " | " + objects + " | " + f.what + " |";
}

class FormLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(vyrAppInit("Zelk"), 1);
    }
    void TearDown() override {
        vyrRsrcClose();
        vyrAppExit();
    }
    // Every fault of every form of the library, one table row each; the
    // blocks it went through in *checked.
    std::vector<std::string> check(const std::string &path, const std::string &library,
                                   std::vector<std::string> *checked = nullptr) {
        std::vector<std::string> rows;
        EXPECT_EQ(vyrRsrcOpen(path.c_str()), 1) << path;
        const auto blocks = treeBlocks(path);
        EXPECT_FALSE(blocks.empty()) << path;
        for (const auto &b : blocks) {
            if (checked) checked->push_back(b.name);
            for (int n = 0; n < b.trees; ++n)
                for (const Fault &f : layoutFaults(library, b.name, static_cast<int16_t>(n)))
                    rows.push_back(row(library, b.name, n, f));
        }
        vyrRsrcClose();
        return rows;
    }
    void expectSound(const std::string &library, const std::vector<std::string> &mustHold) {
        std::vector<std::string> checked;
        const auto rows = check(testpaths::binDir() + "/" + library, library, &checked);
        for (const auto &name : mustHold)
            EXPECT_NE(std::find(checked.begin(), checked.end(), name), checked.end()) << name << " was not checked";
        std::string table;
        for (const auto &r : rows) table += r + "\n";
        EXPECT_TRUE(rows.empty()) << "| library | block | tree | objects | fault |\n" << table;
    }
    testsupport::BoxRecorder boxRecorder_;
};

TEST_F(FormLayout, TheCheckFindsEachKindOfFaultAndPassesSoundForms) {
    const std::string path = testpaths::scratchDir() + "/LAYOUT.LIB";
    const std::string cmd = testpaths::binDir() + "/../tools/zelkrsc -o " + path + " " + testpaths::dataDir() +
                            "/form_layout/layout.rsc";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_EQ(vyrRsrcOpen(path.c_str()), 1);
    struct Case {
        int16_t tree;
        std::vector<std::vector<int>> faults;  // the objects of each fault, in the order found
    } cases[] = {
        {0, {}},
        {1, {{4}, {5}, {6}, {2, 3}, {7, 8}, {9, 10}}},
        {2, {}},
    };
    for (const auto &c : cases) {
        const auto faults = layoutFaults("LAYOUT.LIB", "LAYOUT", c.tree);
        std::vector<std::vector<int>> found;
        std::string rows;
        for (const auto &f : faults) {
            found.push_back(f.objects);
            rows += row("LAYOUT.LIB", "LAYOUT", c.tree, f) + "\n";
        }
        EXPECT_EQ(found, c.faults) << "tree " << c.tree << "\n" << rows;
    }
    // The embedded page measured as a window of its own loses its top row to
    // the title.
    std::vector<std::vector<int>> asOwnWindow;
    for (const auto &f : layoutFaults("ZELK.LIB", "LAYOUT", 2)) asOwnWindow.push_back(f.objects);
    EXPECT_EQ(asOwnWindow, (std::vector<std::vector<int>>{{1}}));
}

TEST_F(FormLayout, EveryFormOfTheProgramFits) {
    expectSound("ZELK.LIB", {"RSCVYR", "RSCFSEL", "RSCPREF", "RSCPANEL", "RSCTABLE", "RSCLOGO", "KG"});
}

TEST_F(FormLayout, EveryFormOfTheInstallerFits) { expectSound("INSTALL.LIB", {"RSCVYR", "RSCMAIN"}); }

// Run by the screen test on an X display with a window manager: every form of
// the program shown in turn, its frame as the X server reports it inside the
// screen with its title bar; a screenshot of each where ZELK_SCREEN_SHOTS names a folder.
std::string run(const std::string &command) {
    std::string out;
    if (FILE *p = popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

int field(const std::string &text, const std::string &label) {
    const size_t at = text.find(label);
    return at == std::string::npos ? -99999 : std::atoi(text.c_str() + at + label.size());
}

TEST_F(FormLayout, EveryFormLiesOnTheScreenWithItsTitleBar) {
    if (pfWindowSystemName() != "xcb") GTEST_SKIP() << "runs under the screen test, on an X display";
    const char *shots = std::getenv("ZELK_SCREEN_SHOTS");
    const std::string path = testpaths::binDir() + "/ZELK.LIB";
    ASSERT_EQ(vyrRsrcOpen(path.c_str()), 1);
    const PfRect screen = pfScreenRect();
    int shown = 0;
    for (const auto &b : treeBlocks(path)) {
        for (int16_t n = 0; n < b.trees; ++n) {
            VyrObject *tree = vyrRsrcTree(b.name.c_str(), n);
            const bool menu = !tree || isMenu(tree);
            vyrRsrcRelease(b.name.c_str());
            if (menu || isEmbedded("ZELK.LIB", b.name, n)) continue;
            VyrForm form{};
            ASSERT_TRUE(vyrFormLoad(&form, b.name.c_str(), n, nullptr)) << b.name << " " << n;
            ASSERT_TRUE(vyrFormOpen(&form));
            for (int i = 0; i < 8; ++i) {
                pfProcessEvents();
                usleep(40000);
            }
            const std::string id = std::to_string(pfWindowSystemId(form.frameWindow));
            const std::string info = run("xwininfo -id " + id);
            std::string ext = run("xprop -id " + id + " _NET_FRAME_EXTENTS");
            int l = 0, r = 0, t = 0, bo = 0;
            const size_t eq = ext.find('=');
            if (eq != std::string::npos) std::sscanf(ext.c_str() + eq + 1, " %d, %d, %d, %d", &l, &r, &t, &bo);
            const int x = field(info, "Absolute upper-left X:") - l, y = field(info, "Absolute upper-left Y:") - t;
            const int w = field(info, "Width:") + l + r, h = field(info, "Height:") + t + bo;
            const std::string what = b.name + " tree " + std::to_string(n) + ": frame " + std::to_string(x) + "," +
                                     std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h);
            EXPECT_GT(t, 0) << what << " has no title bar";
            EXPECT_GE(x, screen.x) << what;
            EXPECT_GE(y, screen.y) << what;
            EXPECT_LE(x + w, screen.x + screen.w) << what;
            EXPECT_LE(y + h, screen.y + screen.h) << what;
            if (shots) run("import -window root '" + std::string(shots) + "/form-" + b.name + "-" + std::to_string(n) + ".png'");
            ++shown;
            vyrFormClose(&form);
            vyrFormFree(&form);
        }
    }
    vyrRsrcClose();
    EXPECT_GT(shown, 10);
}

}  // namespace
