// Column-type definitions: the grammar, the assignment to runs of columns,
// data-set numbering, and the file of remembered definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/worksheet/coltype.h"
#include "app/worksheet/tabledoc.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrrsrc.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {
// The parser's results in a form that can be compared whole with an expected list.
struct Parsed {
    int ok;
    std::vector<int16_t> roles;
    int16_t repeat;
};

Parsed parse(const std::string &text) {
    int16_t roles[kColumnTypeRolesMax], count, repeat;
    int ok = parseColumnTypeDefinition(roles, &count, &repeat, text.c_str());
    // The count is used only after a successful parse; a refused text gives an empty list.
    return {ok, std::vector<int16_t>(roles, roles + (ok ? count : 0)), repeat};
}

class ColumnTypeTest : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        doc = allocTableDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(resizeTable(doc, 5, 8), 1);  // columns 1 to 7
    }
    void TearDown() override {
        freeTableDocument(doc);
        LayerTest::TearDown();
    }
    // The roles of both end columns and those between, each followed by a comma: an X and a Y give
    // "2,1,".
    std::string roles(int32_t from, int32_t to) {
        std::string s;
        for (int32_t c = from; c <= to; ++c) s += std::to_string(columnRole(doc->columns[c])) + ",";
        return s;
    }
    // The parser's repeat index goes straight on as the place where repetition starts. A
    // definition that does not parse fails the test and leaves the columns as they were.
    void assign(const std::string &text, int16_t forward = 1, int16_t selected = 0) {
        int16_t r[kColumnTypeRolesMax], n, start;
        ASSERT_EQ(parseColumnTypeDefinition(r, &n, &start, text.c_str()), 1) << text;
        assignColumnTypes(doc, r, n, start, forward, selected);
    }
    TableDoc *doc = nullptr;
};
}  // namespace

TEST(ColumnTypeGrammar, Cases) {
    struct Case {
        std::string text;
        int ok;
        std::vector<int16_t> roles;
        // Index of the first role that repeats, set by the slash: in "X,Y/Z" it is 2, so only Z
        // repeats. Without a slash it is 0 and the whole definition does.
        int16_t repeat;
    } cases[] = {
        {"x , dev+ , r y", 1, {2, 5, 7}, 0},
        {"ABW", 1, {4}, 0},
        {"dev-", 1, {6}, 0},
        {"L Z", 1, {3}, 0},
        {"X/Y,DEV", 1, {2, 1, 4}, 1},
        {"X,Y/Z", 1, {2, 1, 3}, 2},
        {"X,", 1, {2}, 0},
        {"", 1, {}, 0},
        {"AB", 0, {}, 0},
        {"Q", 0, {}, 0},
        {"X;Y", 0, {}, 0},
        {std::string(127, ' '), 1, {}, 0},
        {std::string(128, ' '), 0, {}, 0},
    };
    for (const auto &c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.ok, c.ok) << "[" << c.text << "]";
        // For a refused text only the refusal counts; the other results are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(p.roles, c.roles) << c.text;
        EXPECT_EQ(p.repeat, c.repeat) << c.text;
    }
}

TEST_F(ColumnTypeTest, RepeatsUseOnlyWholeParts) {
    assign("X,Y");
    EXPECT_EQ(roles(1, 5), "2,1,2,1,2,") << "on seven columns";
    ASSERT_EQ(resizeTable(doc, 5, 6), 1);  // five columns
    assign("X,Y");
    // Two pairs fill four columns and a third does not fit in the one left, so column 5 gets 0
    // instead of a lone X.
    EXPECT_EQ(roles(1, 5), "2,1,2,1,0,");
    ASSERT_EQ(resizeTable(doc, 5, 7), 1);  // six columns
    assign("X/Y,DEV");
    // X stands once, then the pair Y,DEV fits twice in the remaining five columns; column 6 is
    // left over and gets 0.
    EXPECT_EQ(roles(1, 6), "2,1,4,1,4,0,");
    assign("X/Y");
    EXPECT_EQ(roles(1, 6), "2,1,1,1,1,1,");
    assign("RY");
    EXPECT_EQ(roles(1, 6), "7,7,7,7,7,7,");
    assign("");
    // An empty definition parses to no roles, and assigning it clears the roles set just before.
    EXPECT_EQ(roles(1, 6), "0,0,0,0,0,0,");
}

TEST_F(ColumnTypeTest, BackwardOverASelectedRange) {
    doc->editPos = -1;
    doc->anchorColumn = 4;
    doc->extentColumn = 6;
    // Backward, the first role goes to the last selected column: X to 6, then Y to 5 and 4. Data
    // sets are numbered in that same order, so column 5 is the first and column 4 the second.
    // Columns outside the selection keep their 0.
    assign("X,Y,Y", 0, 1);
    EXPECT_EQ(roles(4, 6), "1,1,2,");
    EXPECT_EQ(doc->columns[5].dataSet, 1);
    EXPECT_EQ(doc->columns[4].dataSet, 2);
    EXPECT_EQ(roles(1, 3), "0,0,0,");
}

TEST_F(ColumnTypeTest, LeavingADataSetRenumbersTheLaterOnes) {
    for (int c = 1; c <= 3; ++c) setDocColumnType(doc, c, 1);
    EXPECT_EQ(doc->columns[3].dataSet, 3);
    // Column 2 gives up number 2 and column 3 moves down from 3 to 2, which keeps the numbers
    // without gaps.
    setDocColumnType(doc, 2, 0);
    EXPECT_EQ(doc->columns[1].dataSet, 1);
    EXPECT_EQ(doc->columns[2].dataSet, 0);
    EXPECT_EQ(doc->columns[3].dataSet, 2);
    setDocColumnType(doc, 2, 7);  // right Y joins the one Y sequence
    // A column that joins gets the next number after the highest, whatever its position: columns 1
    // and 3 hold 1 and 2, so column 2 becomes 3.
    EXPECT_EQ(doc->columns[2].dataSet, 3);
    EXPECT_EQ(doc->columns[2].side & 1, 1);
}

TEST_F(ColumnTypeTest, FileKeepsDefinitionsOnceAndSkipsLongLines) {
    std::string dir = testpaths::scratchDir();
    std::string path = dir + "/ZCOLTYPE.TXT";
    // An empty line, a blank one, a repeat of the first definition and a line of 200 characters
    // must all drop out, leaving two definitions in file order.
    testpaths::writeFile(path, "X,Y\r\n\r\n   \r\nX,Y\r\n" + std::string(200, 'Y') + "\r\nX/Y,DEV\r\n");
    VyrArray list;
    vyrArrayInit(&list, sizeof(char *));
    ASSERT_EQ(readColumnTypeFile(&list, path.c_str()), 1);
    ASSERT_EQ(list.count, 2);
    EXPECT_STREQ(static_cast<const char *>(vyrArrayPtr(&list, 0)), "X,Y");
    EXPECT_STREQ(static_cast<const char *>(vyrArrayPtr(&list, 1)), "X/Y,DEV");
    ASSERT_EQ(addColumnTypeDefinition(&list, "X,Y"), 1) << "adding by hand appends even a known one";
    ASSERT_EQ(writeColumnTypeFile(&list, path.c_str()), 1);
    EXPECT_EQ(testpaths::readFile(path), "X,Y\r\nX/Y,DEV\r\nX,Y\r\n");
    freeColumnTypeList(&list);
    // Freed and set up anew, so the count of 0 below comes from reading the missing file, which
    // counts as success with nothing in it.
    vyrArrayInit(&list, sizeof(char *));
    EXPECT_EQ(readColumnTypeFile(&list, (dir + "/missing.txt").c_str()), 1);
    EXPECT_EQ(list.count, 0);
}
