// Font list, text attributes dialog and the text command.
#include "app/drawing/textattr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "app/drawing/attrselect.h"
#include "app/drawing/drawdoc.h"
#include "app/drawing/fillcolour.h"
#include "app/drawing/graphic.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrcontrol.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrrsrc.h"
#include "layer/graphics/vyrfont.h"
#include "layer/graphics/vyrtext.h"
#include "layer/graphics/vyrvgc.h"
#include "resources/zelk_ids.h"

// Sorted by name, with sorted styles in each family. Positions in it serve as list rows in the
// dialog, so they hold only until the list is built again; fontIndex is the number that can be
// stored in an object.
std::vector<FontFamily> fontList;

namespace {
// Searched in this order.
constexpr const char *kStyleWords[] = {"Alt",     "Black",     "Bold",       "Book",   "Compact",     "Compressed",
                                       "Condensed", "Demi",    "Export",     "Extended", "Extra Bold", "Gothic",
                                       "Heavy",   "Italic",    "Light",      "Medium", "Nord",        "Oblique",
                                       "Poster",  "Regular",   "Roman",      "Semibold", "Small Cap", "Swash",
                                       "Titling Caps", "Thin", "Ultra"};
// The position here is also the row in the size list, which textCallback uses to get from a chosen
// row to its size.
constexpr int16_t kSizes[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48};
constexpr int16_t kSizeCount = static_cast<int16_t>(sizeof kSizes / sizeof kSizes[0]);
constexpr int kPreviewMax = 20;  // 19 characters and the terminator
// The one style bit this dialog handles. Defaults keep it in textStyle, text objects in
// fillRgb.green, and the other bits must survive a change.
constexpr int16_t kStyleBit = kVyrTextUnderline;

// Loaded when the dialog first opens and kept after that; an empty first character means not
// loaded yet.
char g_preview[kPreviewMax] = "";

// Objects of "RSCTEXT" tree 0.
enum : int16_t {
    kTxtPreview = 2, kTxtUseFont = 3, kTxtUseSize = 4, kTxtFamilies = 5, kTxtStyles = 6, kTxtSizes = 7,
    kTxtSizeField = 8, kTxtOk = 10, kTxtColour = 13, kTxtSelect = 14, kTxtStyleBox = 15, kTxtNote = 16
};

// Cuts a long name to max - 1 characters and always ends it with a zero. max must be at least 1,
// or the subtraction would wrap.
void copyName(char *out, const char *in, size_t max) {
    const size_t n = std::min(std::strlen(in), max - 1);
    std::memcpy(out, in, n);
    out[n] = '\0';
}

struct TextDialog {
    VyrForm form;  // first: the callback finds the record through its form
    VyrList families, styles, sizes;
    // styleFlag is 1 for on, 0 for off, -1 for differing values and -2 when the caller has no use
    // for a style.
    int16_t font, size, styleFlag;
    int16_t family;  // position in the font list
    VyrRgb colour;
    bool hasColour;
    int16_t colourChanged;
    // Set while the program itself fills lists and fields. textCallback then returns at once, so
    // such changes are not taken for the user's choices.
    bool filling;
};

// Text that is not a number reads as 0 and so becomes the smallest size allowed.
int16_t fieldSize(VyrForm *form) {
    char text[16] = "";
    vyrObjGetText(form, kTxtSizeField, text, sizeof text);
    return clampTextSize(std::atoi(text));
}

void showSizeField(TextDialog *d) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", d->size);
    d->filling = true;
    vyrObjSetText(&d->form, kTxtSizeField, text);
    d->filling = false;
}

// Shows the styles of d->family, which must be a valid position in fontList and already set. Rows
// are inserted in the order of the vector, so a row is also an index into styles. A negative
// select leaves no row chosen; false means an insertion failed.
bool fillStyles(TextDialog *d, int16_t select) {
    d->filling = true;
    vyrListLock(&d->styles, 0);
    vyrListClear(&d->styles);
    const auto &styles = fontList[static_cast<size_t>(d->family)].styles;
    bool filled = true;
    for (size_t i = 0; filled && i < styles.size(); ++i)
        filled = vyrListInsert(&d->styles, static_cast<int16_t>(i), styles[i].name) != 0;
    if (filled && select >= 0) vyrListSelect(&d->styles, select, 1);
    vyrListLock(&d->styles, 1);
    d->filling = false;
    return filled;
}

void drawPreview(VyrVgc *vgc, VyrObject *o, int16_t x, int16_t y, void *data, const VyrRect *) {
    auto *d = static_cast<TextDialog *>(data);
    if (!vgc || !o || !d) return;
    // The far corner is inclusive: a box at x 10 with w 100 ends at 109.
    const auto x2 = static_cast<int16_t>(x + o->w - 1), y2 = static_cast<int16_t>(y + o->h - 1);
    vgc->mix = kVyrMixReplace;
    vgc->fill = vyrFillWhite;
    vgc->fill.perimeter = 0;
    const VyrBox inside{x, y, x2, y2};
    vyrVgcBar(vgc, &inside);
    vgc->line = vyrLineSolid;
    vgc->line.rgb = vyrRgbBlack;
    const VyrPoint edge[5] = {{x, y}, {x2, y}, {x2, y2}, {x, y2}, {x, y}};
    vyrVgcPolyline(vgc, 5, edge);
    vgc->text = vyrTextDefault;
    vgc->text.font = d->font;
    vgc->text.size = d->size;
    // Only a definite 1 underlines the sample; differing values (-1) and an unused style (-2) are
    // shown plain.
    vgc->text.style = d->styleFlag == 1 ? kStyleBit : 0;
    vgc->text.rgb = VyrRgb4{d->colour.red, d->colour.green, d->colour.blue, 0};
    vgc->mix = kVyrMixTransparent;
    const VyrRect clip{x, y, o->w, o->h};
    // Keeps a sample in a large size from drawing over the neighbouring controls.
    vyrVgcSetClip(vgc, &clip);
    // The baseline 6 pixels up from the bottom, or higher where the font's
    // descenders would reach the frame.
    int16_t metrics[5] = {};
    vyrVgcFontMetrics(vgc, metrics);
    // A metric of -9 puts the baseline 11 pixels up, while -3 would give 5 and is raised to 6. The
    // metrics must be read after font and size are set in the context.
    const int16_t up = static_cast<int16_t>(std::max<int32_t>(6, std::abs(int32_t{metrics[3]}) + 2));
    vyrVgcText(vgc, static_cast<int16_t>(x + 2), static_cast<int16_t>(y2 - up), g_preview);
}

int16_t textCallback(VyrForm *form, int16_t object) {
    auto *d = reinterpret_cast<TextDialog *>(form);
    if (d->filling) return -1;
    switch (object) {
    case kTxtFamilies: {
        const int16_t row = vyrListGetSel(&d->families);
        // Choosing the current family again changes nothing, so the chosen style stays.
        if (row < 0 || row >= static_cast<int16_t>(fontList.size()) || row == d->family) return -1;
        char current[kFontStyleNameMax] = "";
        int16_t fam = 0, sty = 0;
        // Finds the name of the current style in order to keep it across families. If the old font
        // is Bold and the new family has a Bold, that row is taken; otherwise row 0 is.
        if (findFontInList(d->font, &fam, &sty)) copyName(current, fontList[fam].styles[sty].name, sizeof current);
        d->family = row;
        const auto &styles = fontList[static_cast<size_t>(row)].styles;
        int16_t keep = 0;
        for (size_t i = 0; i < styles.size(); ++i)
            if (std::strcmp(styles[i].name, current) == 0) keep = static_cast<int16_t>(i);
        if (!styles.empty()) d->font = styles[static_cast<size_t>(keep)].fontIndex;
        fillStyles(d, keep);
        break;
    }
    case kTxtStyles: {
        const int16_t row = vyrListGetSel(&d->styles);
        const auto &styles = fontList[static_cast<size_t>(d->family)].styles;
        if (row < 0 || row >= static_cast<int16_t>(styles.size())) return -1;
        d->font = styles[static_cast<size_t>(row)].fontIndex;
        break;
    }
    case kTxtSizes: {
        const int16_t row = vyrListGetSel(&d->sizes);
        if (row < 0 || row >= kSizeCount) return -1;
        d->size = kSizes[row];
        // The field has to follow the list, because the size is taken from the field when the
        // dialog closes.
        showSizeField(d);
        break;
    }
    case kTxtSizeField: d->size = fieldSize(form); break;
    case kTxtUseSize:
        // Without its own size the dialog falls back on the default one. This changes only
        // d->size; the field keeps what was typed, ready for the box to be ticked again.
        d->size = vyrObjIsSelected(form, kTxtUseSize) ? fieldSize(form) : clampTextSize(drawingDefaults.textSize);
        return -1;
    case kTxtColour:
        // colourChanged records an accepted choice, so the caller can tell a new colour from the
        // one it passed in.
        if (d->hasColour && colorDialog(&d->colour)) d->colourChanged = 1;
        break;
    case kTxtStyleBox: d->styleFlag = vyrObjGetTriState(form, kTxtStyleBox); break;
    default: return object;
    }
    vyrObjRedraw(form, kTxtPreview);
    return -1;
}

// Goes by the class's flag and not by one object type, so applyTextAttributes covers each class
// marked as text.
bool isText(const GraphicObject *o) {
    const GraphicClass *c = classOf(o);
    return c && c->isText;
}
int16_t styleFlagOf(const GraphicObject *t) { return (t->fillRgb.green & kStyleBit) ? 1 : 0; }
}  // namespace

int16_t clampTextSize(int32_t size) { return static_cast<int16_t>(std::clamp<int32_t>(size, kTextSizeMin, kTextSizeMax)); }

// Splits a face name by its family name if it starts with that, then by a known style word, and
// otherwise takes it whole with the style Normal. The outputs must hold kFontFamilyNameMax and
// kFontStyleNameMax characters.
void splitFontName(const VyrFontEntry *e, char *family, char *style) {
    char face[kVyrFontNameMax], fam[kVyrFontNameMax];
    copyName(face, e->faceName, sizeof face);
    copyName(fam, e->familyName, sizeof fam);
    const size_t faceLength = std::strlen(face), familyLength = std::strlen(fam);
    if (familyLength > 0 && faceLength >= familyLength && std::strncmp(face, fam, familyLength) == 0) {
        copyName(family, fam, kFontFamilyNameMax);
        // Skips the separator after the family: with the family Serif, the face Serif Bold gives
        // Bold. A face equal to its family, or only one character longer, gives Normal.
        copyName(style, faceLength > familyLength + 1 ? face + familyLength + 1 : "Normal", kFontStyleNameMax);
        return;
    }
    // The search starts at the first blank, so the first word always stays in the family. The
    // order of kStyleWords decides, not the place in the name: in Serif Bold Italic, Bold is tried
    // before Italic, which gives the family Serif and the style Bold Italic.
    if (const char *blank = std::strchr(face, ' ')) {
        for (const char *word : kStyleWords)
            if (const char *at = std::strstr(blank, word)) {
                const size_t n = static_cast<size_t>(at - face);
                // The blank before the word is dropped.
                const size_t keep = n > 0 && face[n - 1] == ' ' ? n - 1 : n;
                copyName(family, std::string(face, keep).c_str(), kFontFamilyNameMax);
                copyName(style, at, kFontStyleNameMax);
                return;
            }
    }
    copyName(family, face, kFontFamilyNameMax);
    copyName(style, "Normal", kFontStyleNameMax);
}

// Asks the layer for fonts from index 0 until it reports none, groups them by family and sorts at
// the end. Returns 0 with an empty list when memory runs out.
int buildFontList() {
    VyrWaitPointer wait;
    fontList.clear();
    try {
        VyrFontEntry e{};
        for (int16_t i = 0; i >= 0 && vyrFontGet(i, &e) == 0; ++i) {
            char family[kFontFamilyNameMax], style[kFontStyleNameMax];
            splitFontName(&e, family, style);
            auto f = std::find_if(fontList.begin(), fontList.end(),
                                  [&](const FontFamily &x) { return std::strcmp(x.name, family) == 0; });
            if (f == fontList.end()) {
                fontList.emplace_back();
                // emplace_back may move the elements and make the old iterator invalid, so it is
                // taken afresh.
                f = fontList.end() - 1;
                copyName(f->name, family, sizeof f->name);
            }
            // The first font with a given family and style wins.
            if (std::none_of(f->styles.begin(), f->styles.end(),
                             [&](const FontStyle &s) { return std::strcmp(s.name, style) == 0; })) {
                FontStyle s{};
                copyName(s.name, style, sizeof s.name);
                s.fontIndex = i;
                f->styles.push_back(s);
            }
            // Stops before the increment would leave the range of the 16-bit index.
            if (i == INT16_MAX) break;
        }
    } catch (const std::bad_alloc &) {
        // A half-built list is dropped, so that it is not mistaken for a complete one;
        // textAttributesDialog tries again when it finds the list empty.
        fontList.clear();
        vyrAlertBeep(kAlertNoMemory);
        return 0;
    }
    auto byName = [](const auto &a, const auto &b) { return std::strcmp(a.name, b.name) < 0; };
    // Sorted only now, when no more fonts are added. Each fontIndex moves with its style, so the
    // link to the layer's font is kept. The comparison is by character code, which puts capitals
    // before small letters.
    std::sort(fontList.begin(), fontList.end(), byName);
    for (FontFamily &f : fontList) std::sort(f.styles.begin(), f.styles.end(), byName);
    return 1;
}

// Finds the family and style rows of a font index; either output may be null. Returns 0 and leaves
// the outputs alone if the font is absent, as happens to one whose family and style name were
// already taken by an earlier font.
int findFontInList(int16_t font, int16_t *family, int16_t *style) {
    for (size_t i = 0; i < fontList.size(); ++i)
        for (size_t j = 0; j < fontList[i].styles.size(); ++j)
            if (fontList[i].styles[j].fontIndex == font) {
                if (family) *family = static_cast<int16_t>(i);
                if (style) *style = static_cast<int16_t>(j);
                return 1;
            }
    return 0;
}

// In font and size, -1 stands for no common value on the way in and for leave alone on the way
// out. Returns 0 when cancelled or failed, 1 for OK and 2 for the select button; the caller's
// values are written only for 1 and 2.
int16_t textAttributesDialog(int16_t *font, int16_t *size, int16_t *styleFlag, VyrRgb *colour, int16_t *colourChanged) {
    if (!font || !size || !styleFlag) return 0;
    // Built at start-up from the layer's list, which the first screen context makes.
    if (fontList.empty() && screenEnumFonts()) buildFontList();
    if (fontList.empty()) {
        vyrAlert(kAlertNoFontList, 0);
        return 0;
    }
    if (!g_preview[0]) vyrGetStringCopy(kStrTextPreview, g_preview, kPreviewMax);
    TextDialog d{};
    // A missing common value still needs something to show, so the default is used; the boxes for
    // own font and size are then left unticked further down.
    d.font = *font == -1 ? drawingDefaults.textFont : *font;
    d.size = clampTextSize(*size == -1 ? drawingDefaults.textSize : *size);
    d.styleFlag = *styleFlag;
    d.hasColour = colour != nullptr;
    d.colour = colour ? *colour : VyrRgb{0, 0, 0};
    int16_t fam = 0, sty = 0;
    const bool listed = findFontInList(d.font, &fam, &sty) != 0;
    char note[160] = "";
    // A font that is not in the list is replaced by font 0 for display, and the note names it. If
    // font 0 is not listed either, the rows stay at 0.
    if (!listed) {
        d.font = 0;
        findFontInList(0, &fam, &sty);
        char face[kVyrFontNameMax] = "";
        vyrFontName(0, face);
        std::snprintf(note, sizeof note, vyrGetString(kStrFontShownInstead), face);
    }
    d.family = fam;
    // Set before loading, so callbacks during the set-up return before they touch lists that are
    // not attached yet.
    d.filling = true;
    if (!vyrFormLoad(&d.form, "RSCTEXT", 0, textCallback)) return 0;
    // The three-state box carries the default flag of its kind; OK is the form's default.
    d.form.defaultObject = kTxtOk;
    vyrObjSetUserDraw(&d.form, kTxtPreview, drawPreview, nullptr, &d);
    bool filled = vyrListAttach(&d.families, &d.form, kTxtFamilies) && vyrListAttach(&d.styles, &d.form, kTxtStyles) &&
                  vyrListAttach(&d.sizes, &d.form, kTxtSizes);
    for (size_t i = 0; filled && i < fontList.size(); ++i)
        filled = vyrListInsert(&d.families, static_cast<int16_t>(i), fontList[i].name) != 0;
    // Stays -1 for a size outside the presets, such as 13: no row is selected then and only the
    // field shows it.
    int16_t sizeRow = -1;
    for (int16_t i = 0; filled && i < kSizeCount; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, " %3i ", kSizes[i]);
        filled = vyrListInsert(&d.sizes, i, text) != 0;
        if (kSizes[i] == d.size) sizeRow = i;
    }
    filled = filled && fillStyles(&d, sty);
    // Partly filled lists are useless here, so the dialog gives up. The lists are emptied before
    // the form they are attached to is freed, as in the normal close below.
    if (!filled) {
        vyrAlert(kAlertListNotFilled, 0);
        vyrListClear(&d.families);
        vyrListClear(&d.styles);
        vyrListClear(&d.sizes);
        vyrFormFree(&d.form);
        return 0;
    }
    // fillStyles cleared the flag when it finished, so it is set again for the selections; the
    // same holds after showSizeField.
    d.filling = true;
    vyrListSelect(&d.families, fam, 1);
    if (sizeRow >= 0) vyrListSelect(&d.sizes, sizeRow, 1);
    d.filling = false;
    showSizeField(&d);
    d.filling = true;
    vyrObjSelect(&d.form, kTxtUseFont, *font != -1);
    vyrObjSelect(&d.form, kTxtUseSize, *size != -1);
    // With -2 the style box and the select button are switched off, since the caller wants only a
    // font and a size.
    if (d.styleFlag == -2) {
        vyrObjEnable(&d.form, kTxtSelect, 0);
        vyrObjEnable(&d.form, kTxtStyleBox, 0);
    } else {
        vyrObjSetTriState(&d.form, kTxtStyleBox, d.styleFlag);
    }
    vyrObjEnable(&d.form, kTxtColour, d.hasColour ? 1 : 0);
    vyrObjSetText(&d.form, kTxtNote, note);
    d.filling = false;
    const int16_t exit = vyrFormDo(&d.form, kTxtSizeField);
    // Everything is read before the form is freed. The size comes from the field and not from
    // d.size, which the kTxtUseSize branch of the callback may have set to the default.
    const int16_t typed = fieldSize(&d.form);
    const bool useFont = vyrObjIsSelected(&d.form, kTxtUseFont), useSize = vyrObjIsSelected(&d.form, kTxtUseSize);
    const int16_t style = d.styleFlag == -2 ? -2 : vyrObjGetTriState(&d.form, kTxtStyleBox);
    vyrListClear(&d.families);
    vyrListClear(&d.styles);
    vyrListClear(&d.sizes);
    vyrFormFree(&d.form);
    if (exit != kTxtOk && exit != kTxtSelect) return 0;
    *font = useFont ? d.font : -1;
    *size = useSize ? typed : -1;
    // The box may still be in its third state; then -1 goes back and the caller leaves the style
    // of each object as it is.
    if (style != -2) *styleFlag = style;
    if (colour) *colour = d.colour;
    if (colourChanged) *colourChanged = d.colourChanged;
    return exit == kTxtOk ? 1 : 2;
}

// Runs the full dialog without style and colour, working on copies. An unticked font or size comes
// back as -1 and leaves the caller's value unchanged.
int fontAndSizeDialog(int16_t *font, int16_t *size) {
    if (!font || !size) return 0;
    int16_t f = *font, s = *size, style = -2;
    if (!textAttributesDialog(&f, &s, &style, nullptr, nullptr)) return 0;
    if (f >= 0) *font = f;
    if (s > 0) *size = s;
    return 1;
}

// Gathers the values common to the selected text, lets the user edit them, then selects matching
// text, changes the selection or, with no text selected, sets the defaults.
int16_t textAttributesCommand(DrawingDoc *doc) {
    if (!doc) return 0;
    int16_t font = 0, size = 0, style = 0;
    VyrRgb colour{};
    bool any = false;
    forEachSelected(doc, [&](GraphicObject *o) {
        if (o->type != kObjText) return;
        const int16_t f = textFont(o), s = textSize(o), st = styleFlagOf(o);
        const VyrRgb c = o->lineRgb;
        // The first text object supplies the values and later ones can only turn them to -1. Sizes
        // 12, 12 and 14 end as -1, and it stays so because no real size equals it. The colour
        // remains that of the first object.
        if (!any) {
            font = f, size = s, style = st, colour = c;
            any = true;
            return;
        }
        if (font != f) font = -1;
        if (size != s) size = -1;
        if (style != st) style = -1;
    });
    if (!any) {
        font = drawingDefaults.textFont;
        size = drawingDefaults.textSize;
        style = (drawingDefaults.textStyle & kStyleBit) ? 1 : 0;
        const VyrRgb4 &c = drawingDefaults.textColour;
        colour = VyrRgb{c.red, c.green, c.blue};
    }
    int16_t changed = 0;
    const int16_t result = textAttributesDialog(&font, &size, &style, &colour, &changed);
    if (result == 0) return 0;
    // The select button uses the values as a search pattern and changes no object.
    if (result == 2) {
        selectMatchingText(doc, font, size, style);
        return 1;
    }
    if (any) {
        applyTextAttributes(doc, font, size, style, colour, changed);
        return 1;
    }
    // With no text selected the choice is for text still to be made, so it goes both to the
    // program's defaults and to this document's attributes.
    for (DrawAttr *a : {&drawingDefaults, &doc->attrs}) {
        if (font != -1) a->textFont = font;
        if (size != -1) a->textSize = size;
        // Only the one bit is set or cleared, and with -1 neither line applies, so the rest of
        // textStyle is kept.
        if (style == 1) a->textStyle = static_cast<int16_t>(a->textStyle | kStyleBit);
        if (style == 0) a->textStyle = static_cast<int16_t>(a->textStyle & ~kStyleBit);
        if (changed) a->textColour = VyrRgb4{colour.red, colour.green, colour.blue, 0};
    }
    return 1;
}

void applyTextAttributes(DrawingDoc *doc, int16_t font, int16_t size, int16_t styleFlag, VyrRgb colour,
                         int16_t colourChanged) {
    // Values of -1 and an unchanged colour are skipped, so objects that differ in font or size
    // keep their own. The function returns false for objects that are not text, which it has left
    // untouched. Font and size live in value4 and value3, the colour in lineRgb.
    changeSelectedObjects(doc, [&](GraphicObject *o) {
        if (!isText(o)) return false;
        if (font != -1) o->value4 = font;
        if (size != -1) o->value3 = clampTextSize(size);
        if (styleFlag == 1) o->fillRgb.green = static_cast<uint8_t>(o->fillRgb.green | kStyleBit);
        if (styleFlag == 0) o->fillRgb.green = static_cast<uint8_t>(o->fillRgb.green & ~kStyleBit);
        if (colourChanged) o->lineRgb = colour;
        return true;
    });
}

void selectMatchingText(DrawingDoc *doc, int16_t font, int16_t size, int16_t styleFlag) {
    // A negative value matches anything. With font -1, size 12 and style 1 this selects the
    // underlined text of size 12 in whatever font.
    selectMatchingObjects(doc, [&](const GraphicObject *o) {
        return o->type == kObjText && (font == -1 || textFont(o) == font) && (size == -1 || textSize(o) == size) &&
               (styleFlag < 0 || styleFlagOf(o) == styleFlag);
    });
}
