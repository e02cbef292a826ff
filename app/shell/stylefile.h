#pragma once
// Line- and fill-style files: the 32 series styles kept in files of their own.
#include <cstdint>

int readLineStyleFile(const char *path);
int writeLineStyleFile(const char *path);
int readFillStyleFile(const char *path);
int writeFillStyleFile(const char *path);
int16_t filterLineStyleFile(const char *name, int16_t filterIndex);
int16_t filterFillStyleFile(const char *name, int16_t filterIndex);
