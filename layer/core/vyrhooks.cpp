/*
 * Supplies help calls with empty bodies, so calling them changes nothing.
 */
#include "vyrhooks.h"

#include <cstring>

#include "vyrwin.h"
#include "pf_window.h"

void vyrHelpSetActive(VyrWindow *) {}
void vyrHelpIndex() {}
void vyrHelpContents() {}

