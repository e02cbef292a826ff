#pragma once
// Start-up and shut-down steps whose modules are not in the program yet. Each
// keeps the name and the contract its module will have, and does the least
// that start-up needs; the module that arrives takes its function out of here.
#include <cstdint>

struct VyrWindow;

// Desktop commands, About box, REXX.
int16_t desktopCommand(int16_t commandId);
int16_t desktopMenuState(int16_t commandId);
void aboutBox();
void registerRexxFunctions();

// Drawing module.
int init_graf();
int exitGraf();
void destroyObjectClipboard();
void loadPalette();
VyrWindow *openDrawing(const char *fileName, int16_t importFlag, int16_t newFlag, int16_t showFlag);
int openDrawingFile(const char *path);

// Chart core.
void enableSceneRecording();

// Worksheet.
VyrWindow *openTableDocument(const char *fileName, int16_t importDialog);
void initTableClipboard();
void termTableClipboard();
