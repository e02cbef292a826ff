#pragma once
// Notebook pages, help and the Alt-letter accelerators of forms (the keys
// and the focus order themselves are vyrFormKey, vyrform.h).
#include <cstdint>

#include "layer/core/vyrform.h"

// Adds a page showing pageForm (loaded like any form, never opened itself)
// to the notebook object of form; 1, or 0 with nothing added.
int vyrFormAddPage(VyrForm *form, int16_t notebook, VyrForm *pageForm);
// Shows the form's help panel, or that of the notebook page in front.
void vyrFormShowHelp(VyrForm *form);

// The accelerator table of a form without parent window: Alt with the
// letter after "~" in a button's text presses that button. Built at the end
// of the form's build; 1, or 0 when it could not be made. Free goes with the
// form's windows.
int vyrFormAccelBuild(VyrForm *form);
void vyrFormAccelFree(VyrForm *form);
