// Automatic line titles, which the worksheet makes when they are read: the
// same texts, widths and files as titles written as texts, also after lines
// move and the setting changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/worksheet/tabledoc.h"
#include "app/worksheet/tablefile.h"
#include "app/worksheet/tablesettings.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_system.h"
#include "platform/pf_window.h"
#include "resources/zelk_ids.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {

// Stands in as the handler for table windows that have none. On evDestroy it frees the document
// and then clears clientRecord, so the window no longer points at freed memory. It answers 1 to
// evQueryClose and evDestroy and 0 to the rest.
int32_t freeOnDestroy(VyrWindow *w, int32_t event, intptr_t, intptr_t) {
    if (event == evDestroy) {
        freeTableDocument(tableDocOf(w));
        w->clientRecord = nullptr;
    }
    return event == evQueryClose || event == evDestroy ? 1 : 0;
}

class AutoTitles : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        // Kept before a test changes the global setting; TearDown puts it back.
        saved_ = autoTitlesSetting;
        dir_ = testpaths::scratchDir();
    }
    void TearDown() override {
        // The windows go first, while the layer that the base class takes down is still there for
        // them.
        close();
        autoTitlesSetting = saved_;
        LayerTest::TearDown();
    }
    VyrWindow *sheet() {
        VyrWindow *w = newTableDocument(0x20, 2, 2);
        EXPECT_NE(w, nullptr);
        // A handler already on the window is left alone; freeOnDestroy is set only where there is
        // none.
        if (w && !w->callback) vyrWinSetHandler(w, freeOnDestroy);
        return w;
    }
    static void close() {
        // The index moves on only past windows of other classes. Deleting a table window must take
        // it out of the list at once, so that the same index then finds the next one; otherwise
        // the loop would not end.
        for (int16_t i = 0; VyrWindow *w = vyrWinGet(i);) {
            if (w->classId != kTableWindowClass) {
                ++i;
                continue;
            }
            if (TableDoc *doc = tableDocOf(w)) doc->modified = 0;
            if (!w->callback && !w->overrideCallback) vyrWinSetHandler(w, freeOnDestroy);
            vyrWinDelete(w);
        }
        pfProcessEvents();
    }
    // The text an automatic title must read as: the word from the string resources, a space and
    // the number.
    static std::string title(StringId word, int32_t n) { return std::string(vyrGetString(word)) + " " + std::to_string(n); }

    // Lines 1 to kLines of three columns, over more than one page of titles;
    // some lines hold only a column 0 text or nothing.
    static constexpr int32_t kLines = 4200;
    static void fill(VyrWindow *w, bool titlesAsTexts) {
        for (int32_t l = 1; l <= kLines; ++l) {
            if (l % 97 == 0) continue;
            if (l % 89 == 0) {
                ASSERT_EQ(setCell(w, l, 0, "own", 0), 1);
                continue;
            }
            for (int32_t c = 1; c <= 3; ++c) {
                const std::string text = std::to_string(l * 31 % 1000) + "." + std::to_string(c);
                // The value goes in before its titles, so a title is written only for a line or
                // column that holds data. The check for an empty title cell keeps each from being
                // written twice.
                ASSERT_EQ(setCell(w, l, c, text.c_str(), 0), 1);
                // What the setting would have written, as texts.
                if (titlesAsTexts && !*getCell(w, l, 0)) {
                    ASSERT_EQ(setCell(w, l, 0, title(kStrLineTitleWord, l).c_str(), 0), 1);
                }
                if (titlesAsTexts && !*getCell(w, 0, c)) {
                    ASSERT_EQ(setCell(w, 0, c, title(kStrColumnTitleWord, c).c_str(), 0), 1);
                }
            }
        }
    }

    std::string dir_;
    // TearDown runs even when SetUp stops early, and this is then the value it writes to the
    // setting.
    int16_t saved_ = 1;
};

TEST_F(AutoTitles, ReadAsTheTextsTheyStandForAndKeepTheirNumberWhenLinesMove) {
    autoTitlesSetting = 1;
    VyrWindow *w = sheet();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(fill(w, false));
    TableDoc *doc = tableDocOf(w);
    struct Case {
        int32_t line;
        std::string text;
    } cases[] = {
        {1, title(kStrLineTitleWord, 1)},       {96, title(kStrLineTitleWord, 96)},
        {97, ""},                               {89, "own"},
        {4096, title(kStrLineTitleWord, 4096)}, {kLines, title(kStrLineTitleWord, kLines)},
    };
    for (const Case &c : cases) EXPECT_EQ(getCell(w, c.line, 0), c.text) << "line " << c.line;
    EXPECT_EQ(getCell(w, 0, 2), title(kStrColumnTitleWord, 2));

    // A title moved with its line keeps its text, as a written one does, and
    // the setting switched off takes none away.
    ASSERT_EQ(tableInsertLine(doc, 2, -1), 1);
    EXPECT_EQ(getCell(w, 3, 0), title(kStrLineTitleWord, 2));
    EXPECT_EQ(getCell(w, 4097, 0), title(kStrLineTitleWord, 4096));
    EXPECT_STREQ(getCell(w, 2, 0), "");
    ASSERT_EQ(tableDeleteLine(doc, 1, -1), 1);
    EXPECT_STREQ(getCell(w, 1, 0), "");
    EXPECT_EQ(getCell(w, 2, 0), title(kStrLineTitleWord, 2));
    autoTitlesSetting = 0;
    EXPECT_EQ(getCell(w, 4096, 0), title(kStrLineTitleWord, 4096));
    // Written over, it becomes the new text; cleared, it is gone.
    ASSERT_EQ(setCell(w, 5, 0, "mine", 0), 1);
    EXPECT_STREQ(getCell(w, 5, 0), "mine");
    ASSERT_EQ(clearCell(w, 6, 0), 1);
    EXPECT_STREQ(getCell(w, 6, 0), "");
}

TEST_F(AutoTitles, GiveTheWidthsAndTheFileThatWrittenTitlesGive) {
    autoTitlesSetting = 1;
    VyrWindow *made = sheet();
    ASSERT_NE(made, nullptr);
    ASSERT_NO_FATAL_FAILURE(fill(made, false));
    const std::string madePath = dir_ + "/made.ztf";
    ASSERT_EQ(saveTable(made, madePath.c_str()), 1);
    const TableDoc *a = tableDocOf(made);
    // Width and edge are copied out because close() frees the document behind `a`. They and the
    // file are taken before this test reads any title through getCell, so they do not depend on
    // that reading.
    const int16_t madeWidth = a->columns[0].minWidth;
    const int32_t madeEdge = a->columns[0].rightEdge;
    EXPECT_GT(madeWidth, 0);
    std::vector<std::string> madeTitles;
    for (int32_t l = 0; l <= kLines; ++l) madeTitles.emplace_back(getCell(made, l, 0));
    close();

    // With the setting off the title cells read empty, which is what makes fill write them as
    // texts.
    autoTitlesSetting = 0;
    VyrWindow *written = sheet();
    ASSERT_NE(written, nullptr);
    ASSERT_NO_FATAL_FAILURE(fill(written, true));
    const TableDoc *b = tableDocOf(written);
    for (int32_t l = 0; l <= kLines; ++l) ASSERT_EQ(getCell(written, l, 0), madeTitles[static_cast<size_t>(l)]) << l;
    EXPECT_EQ(b->columns[0].minWidth, madeWidth);
    EXPECT_EQ(b->columns[0].rightEdge, madeEdge);
    const std::string writtenPath = dir_ + "/written.ztf";
    ASSERT_EQ(saveTable(written, writtenPath.c_str()), 1);
    const std::string bytes = testpaths::readFile(madePath);
    // Two empty reads would compare equal and prove nothing.
    ASSERT_FALSE(bytes.empty());
    // Compared as a truth value, so a failure does not print both files.
    EXPECT_TRUE(bytes == testpaths::readFile(writtenPath)) << "the files differ";
}

}  // namespace
