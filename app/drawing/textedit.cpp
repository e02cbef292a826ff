// The in-place text editor and the text tool.
#include "app/drawing/textedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/drawing/docwindow.h"
#include "app/drawing/drawcoord.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/palette.h"
#include "app/drawing/drawwin.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/hittest.h"
#include "app/drawing/lineedit.h"
#include "app/drawing/mousemodes.h"
#include "app/drawing/objcreate.h"
#include "app/drawing/objgeom.h"
#include "app/drawing/pathtools.h"
#include "app/drawing/selection.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrhelp.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrmenu.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrwin.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

namespace {
// What onKey opens for the help key and textEditHandler for evHelp.
constexpr int16_t kTextEditHelpPanel = 10602;
constexpr int16_t kAltKey = 8;
// Counted in bytes and with the markers included, so "x^2" uses three of them.
constexpr size_t kTextLimit = 255;  // what a text object keeps
enum : int16_t {
    kKeyEnter = 1, kKeyHelp = 2, kKeyLeft = 5, kKeyRight = 6, kKeyInsert = 9, kKeyDelete = 10, kKeyBackspace = 11,
    kKeyHome = 12, kKeyEnd = 13,
};

// Sums of coordinates are taken in 32 bits and held at the 16-bit limits here, since a wrapped
// value would put the caret or a box at the opposite end of the page.
int16_t clampUnits(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }
bool isMarker(char c) { return c == '_' || c == '^'; }

// State of the one line being edited. object is null until a new text has been stored, and
// existing is 1 only while object is an opened text that storeText must rewrite rather than add
// to. caretIndex is a byte position in text, from 0 to its size. redrawBox gathers what blankFrom
// has painted since the line began; it serves both as the area to repaint and as the area where a
// click moves the caret.
struct TextEditor {
    DrawingDoc *doc = nullptr;
    GraphicObject *object = nullptr;
    VyrRect redrawBox{0, 0, 0, 0};
    int16_t lineHeight = 0;
    VyrPoint caret[2]{};
    bool caretShown = false;
    int16_t caretIndex = 0;
    int16_t existing = 0;
    VyrPoint anchor{};
    int16_t angle = 0;
    VyrRotation rotation{};
    std::string text;
    int16_t ascent = 0, descent = 0, slant = 0;
    // A typed marker waits here until its character arrives; the kind is 1 for '^' and 0 for '_'.
    int16_t markupPending = 0, markupKind = 0;
    VyrEventCallback savedHandler = nullptr;
};
// Null while no editor is open. openTextEditor refuses a second one, so the handler can rely on
// this single instance.
std::unique_ptr<TextEditor> g_text;

VyrVgc *screen(const TextEditor &e) { return e.doc->screenVgc; }

// Brings any index into the text and off the place between a marker and its character. In "x_2" an
// index of 2 becomes 1, because '_' stands just before it, while 3 stays 3.
int16_t fixCaretIndex(const TextEditor &e, int32_t k) {
    k = std::clamp<int32_t>(k, 0, static_cast<int32_t>(e.text.size()));
    if (k > 0 && isMarker(e.text[static_cast<size_t>(k - 1)])) --k;
    return static_cast<int16_t>(k);
}

// Must run before measure: it puts the font into the screen's attributes, and the ascent, descent
// and slant read back here are those of that font. A stored or opened object decides the look;
// without one the document's current attributes do.
void textAttributes(TextEditor &e) {
    VyrVgc *v = screen(e);
    if (e.object) {
        textAttributesToVgc(v, e.object);
    } else {
        const DrawAttr &a = e.doc->attrs;
        v->text.rgb = a.textColour;
        v->text.font = a.textFont;
        v->text.size = a.textSize;
        v->text.style = a.textStyle;
        v->text.angle = a.textAngle;
    }
    int16_t m[5] = {};
    vyrVgcFontMetrics(v, m);
    e.ascent = m[2];
    e.descent = m[3];
    e.slant = m[4];
}

// Width and bearings of s; an empty s is one unit wide with the bearings of "X".
void measure(TextEditor &e, const std::string &s, int16_t x, int16_t y, VyrRect *box, int16_t *left, int16_t *right) {
    int16_t w = 0;
    // An empty C string gives no bearings to work with, so a letter is measured in its place and
    // only the width is replaced afterwards.
    vyrVgcTextWidth(screen(e), s.empty() ? "X" : s.c_str(), &w, left, right);
    if (s.empty()) w = 1;
    *box = {x, clampUnits(int32_t{y} - e.ascent + 1), w, clampUnits(int32_t{e.ascent} + 2 * e.descent)};
    // Kept as a side effect: slantShift and nextLine use the height of the latest measurement, so
    // they need a call of measure before them.
    e.lineHeight = box->h;
}

// How far the top of the line leans against its bottom, with the slant in degrees. A slant of 12
// at a line height of 100 gives 21; the callers move the top by +10 and the bottom by -10.
int16_t slantShift(const TextEditor &e) {
    return e.slant ? static_cast<int16_t>(vyrRound(std::sin(e.slant * M_PI / 180.0) * e.lineHeight)) : 0;
}

// Boxes and caret are laid out as if the line were level and are turned here as the last step, so
// every width can be added along x.
void rotate(const TextEditor &e, VyrPoint *p, int n) {
    if (e.angle == 0) return;
    for (int i = 0; i < n; ++i) vyrRotPoint(&p[i].x, &p[i].y, &e.rotation);
}

// The same call draws the caret and wipes it, which is why caretShown flips each time. The points
// in caret must not change while it is shown, or the old line would stay on the screen.
void drawCaret(TextEditor &e) {
    drawGhostLine(screen(e), 2, e.caret);
    e.caretShown = !e.caretShown;
}

void removeCaret(TextEditor &e) {
    if (e.caretShown) drawCaret(e);
}

void placeCaret(TextEditor &e) {
    // The old caret has to go before its points are overwritten below.
    removeCaret(e);
    VyrRect box;
    int16_t l = 0, r = 0;
    measure(e, e.text.substr(0, static_cast<size_t>(e.caretIndex)), e.anchor.x, e.anchor.y, &box, &l, &r);
    // The caret stands on the last unit of the text before it: with the anchor at 100 and 40 units
    // of text it is at 139. At index 0 it stands on the anchor itself.
    const int16_t x = clampUnits(int32_t{box.x} + (e.caretIndex > 0 ? box.w : 1) - 1);
    const int16_t s = slantShift(e);
    e.caret[0] = {clampUnits(x + s / 2), box.y};
    e.caret[1] = {clampUnits(x - s / 2), clampUnits(int32_t{box.y} + box.h - 1)};
    rotate(e, e.caret, 2);
    drawCaret(e);
}

// Paints white over the line from position k to its end, measuring the text as it is now. A caller
// that lengthens the text therefore blanks after the change, and one that shortens it blanks
// before.
void blankFrom(TextEditor &e, int32_t k) {
    textAttributes(e);
    const int16_t from = fixCaretIndex(e, std::max<int32_t>(0, k));
    VyrRect box;
    int16_t l = 0, r = 0;
    if (from > 0) {
        measure(e, e.text.substr(0, static_cast<size_t>(from)), e.anchor.x, e.anchor.y, &box, &l, &r);
        // The rest of the line begins where the text before it ends, so the width of that first
        // part gives its x.
        const auto x = clampUnits(int32_t{e.anchor.x} + box.w - 1);
        measure(e, e.text.substr(static_cast<size_t>(from)), x, e.anchor.y, &box, &l, &r);
    } else {
        measure(e, e.text, e.anchor.x, e.anchor.y, &box, &l, &r);
    }
    // Only negative bearings, where a glyph reaches outside its width, have an effect; others
    // cancel out. A left bearing of -3 moves x by -6 and adds 6 to the width, so the right edge
    // stays put.
    box.x = clampUnits(int32_t{box.x} + l - std::abs(l));
    box.w = clampUnits(int32_t{box.w} - r - l + std::abs(r) + std::abs(l));
    VyrPoint p[5];
    vyrRectToPolygon(&box, p);
    const int16_t s = slantShift(e);
    // Points 0 and 1 are the upper corners and 4 closes the outline on 0, so these three lean one
    // way and the lower two the other, as the caret does.
    for (int i : {0, 1, 4}) p[i].x = clampUnits(p[i].x + s / 2);
    for (int i : {2, 3}) p[i].x = clampUnits(p[i].x - s / 2);
    rotate(e, p, 5);
    VyrVgc *v = screen(e);
    // Mix and fill belong to the shared screen and are put back after the polygon.
    const int16_t mix = v->mix;
    const VyrFillAttr fill = v->fill;
    v->mix = kVyrMixReplace;
    v->fill = vyrFillWhite;
    v->fill.perimeter = 0;
    vyrVgcPolygon(v, 5, p);
    v->mix = mix;
    v->fill = fill;
    const VyrRect bounds = pointsBox(p, 5);
    vyrRectUnion(&e.redrawBox, &bounds);
}

void drawFrom(TextEditor &e, int32_t k) {
    const int16_t from = fixCaretIndex(e, std::max<int32_t>(0, k));
    if (static_cast<size_t>(from) < e.text.size()) {
        VyrVgc *v = screen(e);
        const int16_t mix = v->mix;
        // A transparent mix keeps the redrawn characters from wiping parts of their neighbours.
        v->mix = kVyrMixTransparent;
        vyrVgcTextMarkedFrom(v, e.anchor.x, e.anchor.y, e.text.c_str(), from);
        v->mix = mix;
    }
    // By now the caret is wiped or painted over. Left set, the flag would make placeCaret draw the
    // old line once more and so bring it back.
    e.caretShown = false;
    placeCaret(e);
}

void fullRedraw(TextEditor &e) {
    blankFrom(e, 0);
    drawFrom(e, 0);
}

int16_t caretFromPoint(TextEditor &e, int16_t x, int16_t y) {
    // The point is turned back by the negative angle, so that it can be compared with widths
    // measured on a level line.
    if (e.angle) {
        VyrRotation back{};
        vyrRotInit(e.anchor.x, e.anchor.y, static_cast<int16_t>(-e.angle), &back);
        vyrRotPoint(&x, &y, &back);
    }
    size_t i = 0;
    VyrRect box;
    int16_t l = 0, r = 0;
    while (i < e.text.size()) {
        ++i;
        measure(e, e.text.substr(0, i), e.anchor.x, e.anchor.y, &box, &l, &r);
        // Stops at the first prefix that reaches past x, and the caret goes before its last
        // character. With the anchor at 100, prefixes 10, 20 and 30 wide and x at 115, the second
        // ends at 119, so the result is 1. An empty text gives -1, which fixCaretIndex raises to
        // 0.
        if (int32_t{e.anchor.x} + box.w - 1 > x) break;
    }
    return fixCaretIndex(e, static_cast<int32_t>(i) - 1);
}

// The buffer becomes the object; an existing text that cannot grow keeps its old text.
int16_t storeText(TextEditor &e, bool repaint) {
    DrawingDoc *doc = e.doc;
    VyrRect box = e.redrawBox;
    int16_t made = 0;
    if (e.existing && e.object) {
        if (e.text.empty()) {
            // The bounds are taken before the object is deleted, while they can still be read.
            vyrRectUnion(&box, &e.object->bounds);
            deleteObject(doc, e.object);
            e.object = nullptr;
        } else if (e.text == objectText(e.object)) {
            // Looking at a text changes nothing: no question about saving on closing.
            textAttributesToVgc(doc->screenVgc, e.object);
            doc->lastCreated = e.object;
            made = 1;
            vyrRectUnion(&box, &e.object->bounds);
        } else {
            const auto length = static_cast<int32_t>(e.text.size());
            // The payload holds the terminator and has an even length: 3 characters take 4 bytes,
            // 4 take 6. The resize below fills the added bytes with zeros.
            const int32_t payload = length % 2 ? length + 1 : length + 2;
            std::string bytes = e.text;
            bytes.resize(static_cast<size_t>(payload), '\0');
            GraphicObject *o = e.object;
            if (resizeObjectRecord(doc, &o, bytes.data(), payload)) {
                // The record may have moved, so the new pointer is kept before anything else uses
                // the object.
                e.object = o;
                updateObjectBounds(doc, o);
                textAttributesToVgc(doc->screenVgc, o);
                doc->lastCreated = o;
                doc->modified = 1;
                made = 1;
            } else {
                vyrAlertBeep(kAlertNoMemory);
            }
            vyrRectUnion(&box, &e.object->bounds);
        }
        // From here on object only lends its attributes; the next line becomes an object of its
        // own.
        e.existing = 0;
    } else if (!e.text.empty()) {
        if (GraphicObject *o = createTextObject(doc->window, e.anchor.x, e.anchor.y, e.text.c_str())) {
            e.object = o;
            setSelected(doc, o, 1);
            doc->modified = 1;
            vyrRectUnion(&box, &o->bounds);
            textAttributesToVgc(doc->screenVgc, o);
            made = 1;
        } else {
            finishGroupEdit(doc);  // ends the batch and says that memory ran out
        }
    }
    // The box joins what was painted during editing with the object's bounds, so traces of the old
    // and the new text are both repainted.
    if (repaint && box.w > 0 && box.h > 0) invalidateObjectRect(doc, &box);
    return made;
}

void typeCharacter(TextEditor &e, int c) {
    // A zero would end the text early wherever it is read as a C string.
    if (c == 0 || c == 255) return;
    // The marker is not inserted yet. A second marker just replaces the first, so two in a row
    // leave one.
    if (c == '_' || c == '^') {
        e.markupPending = 1;
        e.markupKind = c == '^' ? 1 : 0;
        return;
    }
    // Room for the character and its marker within what the object keeps.
    const size_t need = e.markupPending ? 2 : 1;
    // With 254 bytes in use a plain character still fits, but a marked one would need 256 and is
    // dropped.
    if (e.text.size() + need > kTextLimit) return;
    removeCaret(e);
    const int16_t before = e.caretIndex;
    e.text.insert(static_cast<size_t>(e.caretIndex), 1, static_cast<char>(c));
    if (e.markupPending) {
        // Inserted at the same index, the marker pushes the character to the right: "x" with the
        // caret at 1, then '^' and '2', gives "x^2" and the caret at 3.
        e.text.insert(static_cast<size_t>(e.caretIndex), 1, e.markupKind ? '^' : '_');
        ++e.caretIndex;
        e.markupPending = 0;
    }
    ++e.caretIndex;
    blankFrom(e, before - 1);
    // Drawing starts further left than blanking, because the blanked box can reach over the
    // characters before it.
    drawFrom(e, before - 3);
}

void deleteAtCaret(TextEditor &e) {
    e.markupPending = 0;
    if (static_cast<size_t>(e.caretIndex) >= e.text.size()) return;
    removeCaret(e);
    // Blanked while the text still has its old length; after the erase the end of the line would
    // be left standing.
    blankFrom(e, e.caretIndex - 1);
    const auto at = static_cast<size_t>(e.caretIndex);
    // A marker goes together with its character: with the caret at 1, "x^2" becomes "x". A marker
    // that ends the text goes alone.
    const size_t count = isMarker(e.text[at]) && at + 1 < e.text.size() ? 2 : 1;
    e.text.erase(at, count);
    drawFrom(e, e.caretIndex - 2);
}

void nextLine(TextEditor &e) {
    removeCaret(e);
    // Stores at the present anchor, so this has to come before the anchor moves down.
    storeText(e, true);
    clipToVisiblePage(e.doc);
    const VyrPoint previous = e.anchor;
    // Lines are 1.2 line heights apart, so a height of 100 moves the anchor by 120 before
    // snapping.
    e.anchor.y = clampUnits(int32_t{e.anchor.y} + static_cast<int32_t>(e.lineHeight * 1.2));
    int16_t step = 0;
    getSnapStep(e.doc, &step, nullptr);
    if (step != 0) snapToGrid(e.doc, &e.anchor.x, &e.anchor.y, previous.x, previous.y);
    e.text.clear();
    e.caretIndex = 0;
    e.redrawBox = {0, 0, 0, 0};
    e.existing = 0;
}

// True means the key is used up; on false the handler passes it to the window's own callback.
bool onKey(TextEditor &e, const VyrKeyEvent *k) {
    if (k->kind == 3) return true;
    if (k->kind == 1) {
        if (k->code >= 32) typeCharacter(e, k->code & 0xFF);
        return true;
    }
    switch (k->code) {
    case kKeyLeft:
    case kKeyBackspace: {
        // Backspace is a step left followed by a delete at the new place. In "x^2" the step goes
        // from 3 over both '2' and '^' to 1. At the start of the line neither key does anything.
        e.markupPending = 0;
        if (e.caretIndex <= 0) return true;
        --e.caretIndex;
        if (e.caretIndex > 0 && isMarker(e.text[static_cast<size_t>(e.caretIndex - 1)])) --e.caretIndex;
        placeCaret(e);
        if (k->code == kKeyBackspace) deleteAtCaret(e);
        return true;
    }
    case kKeyRight:
        e.markupPending = 0;
        if (static_cast<size_t>(e.caretIndex) < e.text.size()) {
            if (isMarker(e.text[static_cast<size_t>(e.caretIndex)]) &&
                static_cast<size_t>(e.caretIndex) + 1 < e.text.size())
                ++e.caretIndex;
            ++e.caretIndex;
            placeCaret(e);
        }
        return true;
    case kKeyHome:
    case kKeyEnd:
        e.markupPending = 0;
        e.caretIndex = k->code == kKeyHome ? 0 : static_cast<int16_t>(e.text.size());
        placeCaret(e);
        return true;
    case kKeyDelete: deleteAtCaret(e); return true;
    case kKeyInsert:
        // Without Alt the key is left to the window.
        if (!(k->shift & kAltKey)) return false;
        {
            const int c = vyrCharTable(e.object ? textFont(e.object) : e.doc->attrs.textFont);
            clipToVisiblePage(e.doc);
            if (c > 0) typeCharacter(e, c);
        }
        return true;
    case kKeyEnter:
        // A marker still waiting belongs to the finished line and must not mark the first
        // character of the next.
        e.markupPending = 0;
        nextLine(e);
        placeCaret(e);
        return true;
    case kKeyHelp: vyrHelpShow(kTextEditHelpPanel); return true;
    default: return false;
    }
}

// Stores the text, takes the document's attributes back to the defaults and
// ends the mode; the text object that remains, if any.
GraphicObject *closeTextEditor() {
    // Taking the editor out of g_text first makes it count as closed while the text is stored; a
    // second call finds nothing and returns null.
    std::unique_ptr<TextEditor> e = std::move(g_text);
    if (!e) return nullptr;
    removeCaret(*e);
    storeText(*e, true);
    loadPageDefaults(e->doc);
    VyrWindow *w = e->doc->window;
    vyrWinSetHandler(w, e->savedHandler);
    // This can be the line before, when the last one was left empty after Enter.
    return e->object;
}

bool insideRedrawBox(const TextEditor &e, int16_t x, int16_t y) {
    const VyrRect &b = e.redrawBox;
    return b.w > 0 && b.h > 0 && x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
}

// Sits in front of the window's own callback while the editor is open; own hands an event on to
// it. Events for other windows go straight through.
int32_t textEditHandler(VyrWindow *w, int32_t event, intptr_t p1, intptr_t p2) {
    TextEditor *e = g_text.get();
    auto own = [&]() { return w->callback ? w->callback(w, event, p1, p2) : 0; };
    if (!e || e->doc->window != w) return own();
    switch (event) {
    case evPaint: {
        // The window paints first, since its drawing would otherwise cover the line being edited.
        const int32_t r = own();
        drawInRepaintedPart(e->doc, reinterpret_cast<const VyrRect *>(p1), [](DrawingDoc *) { fullRedraw(*g_text); });
        return r;
    }
    case evButton: {
        clipToVisiblePage(e->doc);
        const auto *m = reinterpret_cast<const VyrMouseEvent *>(p1);
        if (!m || m->button != 1 || !m->pressed) return 1;
        int16_t x = 0, y = 0;
        vyrVgcMap(e->doc->screenVgc, 1, m->x, m->y, &x, &y);
        if (insideRedrawBox(*e, x, y)) {
            e->caretIndex = caretFromPoint(*e, x, y);
            placeCaret(*e);
            return 1;
        }
        // The editor is freed here, so e must not be used afterwards. The click is then sent
        // again, so that it acts on the window as if no editor had been open.
        closeTextEditor();
        redispatchClick(w, m);
        return 1;
    }
    case evMouseMove: vyrMouseShape(kPointerText); return 1;
    case evKey: {
        clipToVisiblePage(e->doc);
        const auto *k = reinterpret_cast<const VyrKeyEvent *>(p1);
        if (k && onKey(*e, k)) return 1;
        return own();
    }
    case evHelp: vyrHelpShow(kTextEditHelpPanel); return 1;
    case evQueryMenuState: {
        const auto command = static_cast<int16_t>(p1);
        return command == cmdPositionSize ? 0 : editorMenuState(w, command);
    }
    default: {
        int32_t result = 0;
        // The call may end the mode through closeTextEditor; own is still usable then, since it
        // needs only the window.
        return editorModeEnd(w, e->doc, event, p1, p2, closeTextEditor, &result) ? result : own();
    }
    }
}

int16_t textEditSlot(DrawingDoc *doc, GraphicObject *o, int16_t x, int16_t y) { return openTextEditor(doc, o, x, y); }
void textToolSlot(DrawingDoc *doc, int16_t x, int16_t y, int16_t t) { startTextTool(doc, x, y, t); }
}  // namespace

int16_t openTextEditor(DrawingDoc *doc, GraphicObject *object, int16_t x, int16_t y) {
    if (!doc || !doc->window || !doc->screenVgc || g_text) return 0;
    if (doc->currentTool != kToolText) chooseTool(doc->window, kToolText);
    clipToVisiblePage(doc);
    std::unique_ptr<TextEditor> e;
    try {
        e = std::make_unique<TextEditor>();
        e->doc = doc;
        if (object) {
            // The document takes over the look of the opened text. If that text is emptied and
            // deleted, textAttributes falls back on these values for the next line.
            DrawAttr &a = doc->attrs;
            a.textColour = {object->lineRgb.red, object->lineRgb.green, object->lineRgb.blue, 0};
            a.textFont = textFont(object);
            a.textSize = textSize(object);
            // A text object keeps its style in the green byte of fillRgb and its colour in
            // lineRgb.
            a.textStyle = object->fillRgb.green;
            a.textAngle = textAngle(object);
            e->object = object;
            e->existing = 1;
            e->anchor = {object->anchorX, object->anchorY};
            e->angle = textAngle(object);
            e->text.assign(objectText(object), strnlen(objectText(object), kTextLimit));
        } else {
            vyrVgcMap(doc->screenVgc, 1, x, y, &e->anchor.x, &e->anchor.y);
            snapToGrid(doc, &e->anchor.x, &e->anchor.y, doc->page.x, doc->page.y);
            e->angle = doc->attrs.textAngle;
        }
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    vyrRotInit(e->anchor.x, e->anchor.y, e->angle, &e->rotation);
    // Needed before caretFromPoint and fullRedraw, as both measure with the font loaded here.
    textAttributes(*e);
    if (object) {
        int16_t px = 0, py = 0;
        vyrVgcMap(doc->screenVgc, 1, x, y, &px, &py);
        e->caretIndex = caretFromPoint(*e, px, py);
    }
    // Read before the new handler is set, or closeTextEditor would put back the editor's own.
    e->savedHandler = doc->window->overrideCallback;
    g_text = std::move(e);
    fullRedraw(*g_text);
    vyrMouseShape(kPointerText);
    vyrWinSetHandler(doc->window, textEditHandler);
    vyrWinUpdateMenu(doc->window);
    return 1;
}

void startTextTool(DrawingDoc *doc, int16_t x, int16_t y, int16_t) {
    if (!doc || !doc->screenVgc) return;
    int16_t px = 0, py = 0;
    vyrVgcMap(doc->screenVgc, 1, x, y, &px, &py);
    GraphicObject *o = findObjectAt(doc, px, py, 0);
    // A locked text is not opened; the click starts a new text there, as it does on any other
    // object or on empty ground.
    openTextEditor(doc, o && o->type == kObjText && !(o->flags & kObjLocked) ? o : nullptr, x, y);
}

int textEditorOpen(const VyrWindow *window) { return g_text && g_text->doc->window == window; }
const char *textEditorBuffer() { return g_text ? g_text->text.c_str() : nullptr; }
int16_t textEditorCaret() { return g_text ? g_text->caretIndex : -1; }

void initTextEditSlots(GraphicClass *c) {
    c[kObjText].edit = textEditSlot;
    c[kObjText].startTool = textToolSlot;
}
