#pragma once
// Start-up and shut-down of the application, the desk window's callback and
// the help panels of the menu commands.
#include <cstdint>

struct VyrWindow;
struct VyrVgc;
struct ChartDefaults;
struct DrawingPreferences;

constexpr int kStartDirectoryMax = 256;

void rememberStartDirectory();
void getStartDirectory(char *buffer);
int processCommandLine(int argc, char **argv);
int16_t helpIdForCommand(int16_t commandId);
int32_t deskCallback(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
VyrVgc *deskGraphicsContext();
// The settings' chart values as every new chart definition takes them.
void chartDefaultsFromSettings(ChartDefaults *out);
// What drawings read of the settings, at the moment they read it.
void drawingPreferencesFromSettings(DrawingPreferences *out);

// Whether a signal asked the program to end: what still runs (a macro's
// function) gives up instead of going on.
bool programEnding();

// What the program sets up once its desk stands, before it reads the
// user's settings: the default settings, the screen's resolution, the
// drawing classes, the clipboards and the palette. A benchmark of the
// user's paths starts the same way. tearDownProgram ends it.
void setUpProgram();
void tearDownProgram();

// The whole run of the program; main returns what it returns.
int zelkMain(int argc, char **argv);
