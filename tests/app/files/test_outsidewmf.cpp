// Windows metafiles that outside programs made of a drawing written for the
// case (LibreOffice Draw and Inkscape, from the same SVG picture), read as
// pictures: every shape, its colours and the text come through. A test
// whose program is missing is skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/drawing/drawdoc.h"
#include "app/drawing/graphic.h"
#include "app/drawing/selection.h"
#include "layer/core/vyrrect.h"
#include "app/files/drawfile_services.h"
#include "tests/app/drawing/drawwin_fixture.h"
#include "tests/support/picture_objects.h"

namespace {

// Millimetres: a red bar, a blue ring, a green zigzag and a black word.
const char kSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="100mm" viewBox="0 0 200 100">
  <rect x="10" y="10" width="60" height="30" fill="#ff0000" stroke="none"/>
  <ellipse cx="120" cy="30" rx="30" ry="15" fill="none" stroke="#0000ff" stroke-width="1"/>
  <polyline points="10,60 50,90 90,60" fill="none" stroke="#00c000" stroke-width="1"/>
  <text x="110" y="80" font-family="Liberation Sans" font-size="10" fill="#000000">Outside</text>
</svg>
)";

bool have(const char *program) { return std::ifstream(program).good(); }

class OutsideWmf : public drawwintest::DrawingWindow {
protected:
    std::string svg() {
        const std::string p = testpaths::scratchDir() + "/shapes.svg";
        testpaths::writeFile(p, kSvg);
        return p;
    }
    static bool is(VyrRgb c, int r, int g, int b) { return c.red == r && c.green == g && c.blue == b; }

    // Every shape of the picture in its colour, size and place. The
    // programs may draw a line as the filled outline of its stroke, in
    // pieces, and a text as the outlines of its letters: a shape is all that
    // comes in its colour.
    void expectThePicture(const std::string &wmf, bool textAsText) {
        ASSERT_TRUE(std::ifstream(wmf).good()) << wmf;
        ASSERT_EQ(importPicture(window_, wmf.c_str(), kFileTypeWmf, 0), 1);
        struct Shape {
            int r, g, b;
            VyrRect box{};
            int pieces = 0;
        };
        Shape bar{255, 0, 0}, ring{0, 0, 255}, zigzag{0, 192, 0}, word{0, 0, 0};
        std::string text;
        for (const GraphicObject *o : testsupport::pictureShapes(doc_)) {
            if (o->type == kObjText) text += objectText(o);
            for (Shape *s : {&bar, &ring, &zigzag, &word}) {
                const bool painted = (objFillKind(o) == 1 && is(o->fillRgb, s->r, s->g, s->b)) ||
                                     (objOutlineMode(o) == 1 && is(o->lineRgb, s->r, s->g, s->b)) ||
                                     (o->type == kObjText && is(o->lineRgb, s->r, s->g, s->b));
                if (!painted) continue;
                if (s->pieces++ == 0) s->box = o->bounds;
                else vyrRectUnion(&s->box, &o->bounds);
            }
        }
        for (const Shape *s : {&bar, &ring, &zigzag, &word}) ASSERT_GT(s->pieces, 0) << s->r << " " << s->g << " " << s->b;
        if (textAsText) EXPECT_EQ(text, "Outside");
        else EXPECT_GE(word.pieces, 7) << "a letter's outline each";
        // 60 by 30 mm, 60 by 30 mm, 80 by 30 mm: 60 page units a millimetre,
        // the lines' width around them.
        EXPECT_NEAR(bar.box.w, 3600, 80);
        EXPECT_NEAR(bar.box.h, 1800, 80);
        EXPECT_NEAR(ring.box.w, 3600, 130);
        EXPECT_NEAR(ring.box.h, 1800, 130);
        EXPECT_NEAR(zigzag.box.w, 4800, 130);
        EXPECT_NEAR(zigzag.box.h, 1800, 130);
        // In their places: the ring right of the bar, the zigzag below it, the word below the ring.
        EXPECT_NEAR(ring.box.x - bar.box.x, 4800, 130);
        EXPECT_NEAR(zigzag.box.y - bar.box.y, 3000, 130);
        EXPECT_NEAR(word.box.x - bar.box.x, 6000, 200);
        EXPECT_GT(word.box.y, ring.box.y + ring.box.h);
    }
};

TEST_F(OutsideWmf, ADrawingLibreOfficeConvertedIsReadWithEveryShape) {
    if (!have("/usr/bin/soffice")) GTEST_SKIP() << "libreoffice-draw-nogui (scripts/install-deps)";
    const std::string dir = testpaths::scratchDir();
    const std::string source = svg();
    // A profile of its own, never the user's.
    const std::string command = "cd '" + dir + "' && HOME='" + dir + "' timeout 240 /usr/bin/soffice -env:UserInstallation=file://" +
                                dir + "/lo --headless --convert-to wmf --outdir '" + dir + "/lo-out' '" + source +
                                "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    expectThePicture(dir + "/lo-out/shapes.wmf", true);
}

TEST_F(OutsideWmf, ADrawingInkscapeExportedIsReadWithEveryShape) {
    if (!have("/usr/bin/inkscape")) GTEST_SKIP() << "inkscape (scripts/install-deps)";
    const std::string dir = testpaths::scratchDir();
    const std::string source = svg();
    const std::string command = "cd '" + dir + "' && HOME='" + dir + "' timeout 240 /usr/bin/inkscape '" + source +
                                "' --export-type=wmf --export-filename='" + dir + "/ink.wmf' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    expectThePicture(dir + "/ink.wmf", false);
}

}  // namespace
