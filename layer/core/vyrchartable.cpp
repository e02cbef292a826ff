// The character table: a grid of 8 rows of 32 characters; a click on one chooses it.
#include <cstring>

#include "layer/graphics/vyrvgc.h"
#include "layer/core/vyraccess.h"
#include "layer/core/vyrprogress.h"
#include "layer/core/vyrrsrc.h"

namespace {

constexpr int kColumns = 32;
constexpr int kRows = 8;

void drawGrid(VyrVgc *vgc, VyrObject *object, int16_t, int16_t, void *userData, const VyrRect *) {
    const auto *grid = static_cast<const VyrCharGrid *>(userData);
    if (!grid || !object) return;
    const int16_t w = object->w, h = object->h;
    vgc->mix = kVyrMixReplace;
    VyrFillAttr fill = vyrFillWhite;
    fill.interior = 1;
    fill.perimeter = 0;
    vgc->fill = fill;
    VyrBox white{2, 0, static_cast<int16_t>(w - 3), static_cast<int16_t>(h - 7)};
    vyrVgcBar(vgc, &white);
    vgc->text = vyrTextDefault;
    vgc->text.font = grid->font;
    vgc->text.size = grid->size;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Each character alone: code 0 cannot stand in a string, and shows nothing.
            const int code = r * kColumns + c;
            if (code == 0) continue;
            const char one[2] = {static_cast<char>(code), '\0'};
            vyrVgcTextMarked(vgc, static_cast<int16_t>(grid->x0 + c * grid->cellWidth),
                             static_cast<int16_t>(grid->y0 + (r + 1) * grid->cellHeight), one);
        }
}

}  // namespace

VyrCharGrid vyrCharGridOf(int16_t font, int16_t width, int16_t height) {
    VyrCharGrid g{};
    g.font = font;
    g.size = 10;
    const int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
    g.cellWidth = static_cast<int16_t>(w / (kColumns + 1));
    g.x0 = static_cast<int16_t>((w % (kColumns + 1)) / 2);
    g.cellHeight = static_cast<int16_t>(h / (kRows + 1));
    g.y0 = static_cast<int16_t>((h % (kRows + 1)) / 2);
    return g;
}

int vyrCharGridHit(const VyrCharGrid *g, int16_t x, int16_t y) {
    if (!g || g->cellWidth <= 0 || g->cellHeight <= 0) return -1;
    if (x < g->x0 || y < g->y0) return -1;
    // The cell whose box holds the point: column c spans x0 + c * width up to
    // the next one, row r spans y0 + r * height, its baseline at the bottom.
    const int column = (x - g->x0) / g->cellWidth;
    const int row = (y - g->y0) / g->cellHeight;
    if (column >= kColumns || row >= kRows) return -1;
    return row * kColumns + column;
}

int vyrCharTable(int16_t font) {
    VyrForm form{};
    if (!vyrFormLoad(&form, "RSCVYR", 2, nullptr)) return -1;
    form.helpPanel = 0;
    VyrObject &grid = form.tree[kCharTableGrid];
    VyrCharGrid g = vyrCharGridOf(font, grid.w, grid.h);
    vyrObjSetUserDraw(&form, kCharTableGrid, drawGrid, nullptr, &g);
    const uint16_t flags = grid.flags;
    grid.flags |= kObjFlagExit;
    int result = -1;
    if (vyrFormDo(&form, 0) == kCharTableGrid && grid.spec.userDraw)
        result = vyrCharGridHit(&g, grid.spec.userDraw->lastX, grid.spec.userDraw->lastY);
    // The tree is the library's: it is left as it was found.
    grid.flags = flags;
    vyrObjSetUserDraw(&form, kCharTableGrid, nullptr, nullptr, nullptr);
    vyrFormFree(&form);
    return result;
}
