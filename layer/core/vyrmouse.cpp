/*
 * Maps the program's pointer shapes to platform cursors and remembers one earlier shape, so that a
 * restore can bring it back; it also answers a few system metrics.
 */
#include "layer/core/vyrmouse.h"

#include "platform/pf_system.h"

namespace {
int16_t g_current = 0;
int16_t g_previous = 0;

PfCursor cursorOf(int16_t shape) {
    switch (shape) {
    case kPointerArrow: return PfCursor::Arrow;
    case kPointerText: return PfCursor::Text;
    case kPointerSize: return PfCursor::Size;
    case kPointerMove: return PfCursor::Move;
    case kPointerSizeNWSE: return PfCursor::SizeNwse;
    case kPointerSizeNESW: return PfCursor::SizeNesw;
    case kPointerSizeWE: return PfCursor::SizeWe;
    case kPointerSizeNS: return PfCursor::SizeNs;
    case kPointerCross: return PfCursor::Cross;
    case kPointerHand: return PfCursor::Hand;
    default: return PfCursor::Wait;
    }
}
}

void vyrMouseShape(int16_t shape) {
    // Asking again for the current shape must leave g_previous alone, or the next restore would
    // bring back that same shape.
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
    // Whole-number division drops the fraction: 300 ms gives 3.
    case 3: return static_cast<int16_t>(1000 / pfCursorBlinkMs());
    case 4: return static_cast<int16_t>(1000 / pfScrollRepeatMs());
    default: return 0;
    }
}
