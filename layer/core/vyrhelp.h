#pragma once
// Online help: panels of the program's help file shown by id.
#include <cstdint>

struct VyrWindow;

int vyrHelpInit(VyrWindow *window, const char *title, const char *fileName);
void vyrHelpExit(VyrWindow *window);
void vyrHelpShow(int16_t panel);
void vyrHelpIndex();
void vyrHelpContents();
void vyrHelpSetActive(VyrWindow *window);
