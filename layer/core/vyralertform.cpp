// The alert form: built in memory from an alert's text and buttons and run modally.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pf_control.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrform.h"
#include "layer/core/vyrmem.h"
#include "layer/core/vyrobject.h"
#include "layer/core/vyrrsrc.h"

namespace {

// Object 0 is the root, 1 the icon place, 2 the placeholder, 3 to 7 the buttons and 8 to 30 the
// lines. The total therefore depends on kFirstLine plus kVyrAlertMaxLines, 8 + 23 = 31, and these
// constants must change together.
constexpr int kObjects = 31;
constexpr int kFirstButton = 3;
constexpr int kMaxButtons = 5;
constexpr int kFirstLine = 8;
constexpr int kMaxText = 700;
constexpr int kMaxButtonList = 100;

// A box in the library's cell encoding: whole cells, no pixel offsets.
void place(VyrObject &o, int x, int y, int w, int h) {
    o.x = static_cast<int16_t>(x);
    o.y = static_cast<int16_t>(y);
    o.w = static_cast<int16_t>(w);
    o.h = static_cast<int16_t>(h);
}

}  // namespace

// Each round cuts one line off the front of the rest: at a bar within the first 60 characters,
// else the whole rest if shorter than 60, else at the last space or hyphen in reach. Bars and
// breaking spaces are dropped. An empty text still gives one empty line, and text beyond maxLines
// is left out.
int vyrAlertBreakLines(const char *text, char lines[][kVyrAlertLineWidth + 1], int maxLines) {
    const int L = kVyrAlertLineWidth;
    const char *rest = text ? text : "";
    int n = 0;
    while (n < maxLines) {
        const size_t left = std::strlen(rest);
        const char *bar = static_cast<const char *>(std::memchr(rest, '|', left < size_t(L) ? left : size_t(L)));
        size_t take, skip;
        bool last = false;
        if (bar) {
            take = static_cast<size_t>(bar - rest);
            skip = take + 1;
        } else if (left < size_t(L)) {
            take = skip = left;
            last = true;
        } else {
            take = 0;
            // A space may sit at index 60, just past a full line, because it is not kept; a hyphen
            // is kept and so must be at 59 or before. Index 0 is not tried, so take stays 0 only
            // when no break was found.
            for (int i = L; i >= 1; --i) {
                // A hyphen stays with its line, which may not grow past L.
                if (rest[i] == ' ') {
                    take = static_cast<size_t>(i);
                    skip = take + 1;
                    break;
                }
                if (rest[i] == '-' && i < L) {
                    take = skip = static_cast<size_t>(i) + 1;
                    break;
                }
            }
            // A long word is cut after 59 characters with nothing skipped, which also guarantees
            // that the loop advances.
            if (take == 0) take = skip = static_cast<size_t>(L - 1);
        }
        std::memcpy(lines[n], rest, take);
        lines[n][take] = '\0';
        ++n;
        rest += skip;
        if (last || *rest == '\0') break;
    }
    return n;
}

int vyrAlertForm(int16_t icon, const char *text, int16_t defaultButton, const char *buttons) {
    return vyrAlertFormAnswering(icon, text, defaultButton, buttons, defaultButton);
}

int vyrAlertFormAnswering(int16_t, const char *text, int16_t defaultButton, const char *buttons,
                          int16_t unattendedButton) {
    if (!text) text = "";
    if (!buttons) buttons = "";
    // These limits come before any copying: a label can be no longer than the whole button list,
    // so it fits its row with the terminating zero.
    if (std::strlen(text) > size_t(kMaxText) || std::strlen(buttons) > size_t(kMaxButtonList)) return -1;

    char labels[kMaxButtons][kMaxButtonList + 1] = {};
    int n = 0;
    // An empty list still yields one button with an empty label, so n is at least 1 below. Labels
    // after the fifth are dropped.
    for (const char *p = buttons; n < kMaxButtons;) {
        const char *bar = std::strchr(p, '|');
        size_t length = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
        std::memcpy(labels[n], p, length);
        labels[n][length] = '\0';
        ++n;
        if (!bar) break;
        p = bar + 1;
    }

    // Tests and batch runs answer without a person; the box they see shows
    // the text with its line breaks.
    std::string shown(text);
    for (char &c : shown)
        if (c == '|') c = '\n';
    std::vector<std::string> names(labels, labels + n);
    int answer = 0;
    if (pfMessageBoxAnswered("", shown, names, defaultButton, unattendedButton, &answer)) return answer;

    auto *lines = static_cast<char(*)[kVyrAlertLineWidth + 1]>(
        vyrMalloc(static_cast<int32_t>(sizeof(char[kVyrAlertMaxLines][kVyrAlertLineWidth + 1]))));
    auto *tree = static_cast<VyrObject *>(vyrMalloc(static_cast<int32_t>(sizeof(VyrObject) * kObjects)));
    if (!lines || !tree) {
        vyrFree(lines);
        vyrFree(tree);
        return -1;
    }
    const int N = vyrAlertBreakLines(text, lines, kVyrAlertMaxLines);
    // All buttons share the width of the longest label, with 5 as the minimum.
    int M = 0, B = 5;
    for (int i = 0; i < N; ++i) M = std::max(M, static_cast<int>(std::strlen(lines[i])));
    for (int k = 0; k < n; ++k) B = std::max(B, static_cast<int>(std::strlen(labels[k])));

    // The template: the root, the icon place, the placeholder, the buttons.
    char empty[1] = "";
    VyrObject &root = tree[0];
    root.next = -1;
    root.head = 1;
    root.type = kObjTypeBox;
    tree[1].type = kObjTypeString;
    tree[1].spec.text = empty;
    tree[1].head = tree[1].tail = -1;
    tree[1].next = 2;
    place(tree[1], 1, 1, 0, 0);
    tree[2].type = static_cast<uint16_t>(kObjExtPlaceholder << 8 | kObjTypeString);
    tree[2].spec.text = empty;
    tree[2].flags = kObjFlagHidden;
    tree[2].head = tree[2].tail = -1;
    // The sibling chain runs 1, 2, the lines, the buttons and back to the root, so the lines
    // precede the buttons although their numbers are higher. At least one line exists, which makes
    // this link valid.
    tree[2].next = static_cast<int16_t>(kFirstLine);
    for (int i = 0; i < N; ++i) {
        VyrObject &o = tree[kFirstLine + i];
        o.type = kObjTypeString;
        o.spec.text = lines[i];
        o.head = o.tail = -1;
        o.next = static_cast<int16_t>(i + 1 < N ? kFirstLine + i + 1 : kFirstButton);
        place(o, 2, i + 3, static_cast<int>(std::strlen(lines[i])), 1);
    }
    int rootH = std::max(N + 7, 2);
    // Wide enough for the longest line or the row of buttons. For "OK|Cancel" and a longest line
    // of 30, B is 6 and the width is max(34, 2 * 9 + 4) = 34.
    int rootW = std::max(M + 4, n * (B + 3) + 4);
    rootW += rootW & 1;
    for (int k = 0; k < n; ++k) {
        VyrObject &o = tree[kFirstButton + k];
        o.type = static_cast<uint16_t>(kObjExtCheck << 8 | kObjTypeButton);
        o.spec.text = labels[k];
        o.flags = kObjFlagSelectable | kObjFlagExit;
        if (k == defaultButton) o.flags |= kObjFlagDefault;
        o.head = o.tail = -1;
        o.next = static_cast<int16_t>(k + 1 < n ? kFirstButton + k + 1 : 0);
        // Buttons are set from the right edge, B + 3 cells apart and B + 1 wide. At width 34 with
        // B = 6, two buttons start at 16 and 25, leaving two cells free at the right.
        place(o, rootW - (n - k) * (B + 3), rootH - 2, B + 1, 1);
    }
    root.tail = static_cast<int16_t>(kFirstButton + n - 1);
    place(root, 0, 0, rootW, rootH);
    place(tree[2], rootW - 2, 0, 2, 1);
    // The unused objects stay out of the tree.
    for (int i = kFirstButton + n; i < kFirstLine; ++i) tree[i].next = tree[i].head = tree[i].tail = -1;
    for (int i = kFirstLine + N; i < kObjects; ++i) tree[i].next = tree[i].head = tree[i].tail = -1;
    // Must follow all placing, as the sizes above are computed in cells.
    for (int i = 0; i < kObjects; ++i) vyrRsrcConvertBox(&tree[i]);

    // The lines are shown as they are: a "[" in an alert is no mnemonic mark.
    std::vector<std::string> asWritten(lines, lines + N);
    VyrForm form{};
    int result = -1;
    if (vyrFormInit(&form, tree, nullptr, nullptr)) {
        for (int i = 0; i < N; ++i) pfCtlSetText(form.clientWindow, kFirstLine + i, asWritten[size_t(i)].c_str());
        int16_t exit = vyrFormDo(&form, -1);
        // Object numbers become button indexes: 3 gives 0 and 4 gives 1, while an exit of -1 gives
        // the -4 that stands for Escape. Exit 0 leaves the result at -1.
        if (exit != 0) result = exit - kFirstButton;
        vyrFormDestroy(&form);
    }
    // Freed only after the form is destroyed, since its objects point into both blocks.
    vyrFree(tree);
    vyrFree(lines);
    return result;
}
