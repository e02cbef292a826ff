// The formula editor: a formula that does not compile keeps the editor open
// with its error shown; one that compiles is stored with its precision.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/worksheet/formula.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrapp.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrrsrc.h"
#include "layer/core/vyrwin.h"
#include "platform/pf_form.h"
#include "platform/pf_system.h"
#include "tests/support/boxes.h"
#include "tests/support/layer_fixture.h"
#include "tests/support/test_paths.h"

namespace {
int32_t deskCallback(VyrWindow *, int32_t, intptr_t, intptr_t) { return 1; }

VyrForm *top() { return vyrFormStackAt(0); }

struct Seen {
    bool errorShown = false;
    std::string errorText;
    std::string title;
};
Seen g_seen;

void lookAndTypeGood(void *);

// Each step posts the next one behind the click it makes, so that the click comes first.
void typeBadAndPressOk(void *) {
    vyrObjSetText(top(), 13, "2*-3");
    pfTestPostClick(top()->clientWindow, 18);
    pfTestPostCall(lookAndTypeGood, nullptr);
}

void lookAndTypeGood(void *) {
    char buffer[200];
    g_seen.errorShown = pfCtlVisible(top()->clientWindow, 14);
    vyrObjGetText(top(), 14, buffer, sizeof buffer);
    g_seen.errorText = buffer;
    vyrObjGetText(top(), 2, buffer, sizeof buffer);
    g_seen.title = buffer;
    vyrObjSetText(top(), 13, "SQRT(S2^2+S3^2)");
    vyrObjSetInt(top(), 16, 40);
    pfTestPostClick(top()->clientWindow, 17);
}

class FormulaEditorTest : public testsupport::LayerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LayerTest::SetUp());
        desk = vyrWinCreate(nullptr, 0, 0, 0, "", deskCallback);
    }
    void TearDown() override {
        vyrWinDelete(desk);
        LayerTest::TearDown();
    }
    VyrWindow *desk = nullptr;
};
}  // namespace

TEST_F(FormulaEditorTest, BadFormulaStaysGoodOneIsStored) {
    char formula[kFormulaEditSize] = "S1";
    int16_t precision = 3;
    pfTestPostCall(typeBadAndPressOk, nullptr);
    EXPECT_EQ(editFormula(formula, &precision, 4), 2);
    EXPECT_TRUE(g_seen.errorShown);
    EXPECT_EQ(g_seen.errorText, vyrGetString(formulaErrorMessage(3)));
    EXPECT_EQ(g_seen.title, std::string(vyrGetString(0x04D20050)) + "4 =");
    EXPECT_STREQ(formula, "SQRT(S2^2+S3^2)");
    EXPECT_EQ(precision, 14) << "precision is cut to 14";
}
