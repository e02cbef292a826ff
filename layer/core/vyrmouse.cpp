#include "layer/core/vyrmouse.h"

#include "platform/pf_system.h"

namespace {
int16_t g_current = 0;
int16_t g_previous = 0;

PfCursor cursorOf(int16_t shape) {
    switch (shape) {
    case 0: return PfCursor::Arrow;
    case 2: return PfCursor::Text;
    case 3: return PfCursor::Size;
    case 4: return PfCursor::Move;
    case 5: return PfCursor::SizeNwse;
    case 6: return PfCursor::SizeNesw;
    case 7: return PfCursor::SizeWe;
    case 8: return PfCursor::SizeNs;
    case 9: return PfCursor::Cross;
    case 10: return PfCursor::Hand;
    default: return PfCursor::Wait;
    }
}
}

void vyrMouseShape(int16_t shape) {
    if (shape != g_current) {
        g_previous = g_current;
        g_current = shape;
    }
    pfSetCursor(cursorOf(shape));
}

void vyrMouseRestore() { vyrMouseShape(g_previous); }

int16_t vyrSysMetric(int16_t item) {
    switch (item) {
    // Dialogs keep the 8 x 16 pixel character grid of their boxes.
    case 2: return 16;
    case 3: return static_cast<int16_t>(1000 / pfCursorBlinkMs());
    case 4: return static_cast<int16_t>(1000 / pfScrollRepeatMs());
    default: return 0;
    }
}
