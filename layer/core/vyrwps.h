#pragma once
// Desktop program objects and file associations of the installed program.
#include <cstdint>
#include <string>

int32_t vyrWpsCreateProgram(const char *title, const char *program, const char *startupDir, const char *location,
                            const char *objectId, const char *filters, const char *types);
int vyrWpsDestroyObject(const char *objectId);
int vyrWpsDeleteAssocType(const char *type);
int vyrWpsDeleteAssocFilter(const char *filter);
// The setup string of a program object; "" when it exceeds 511 characters.
std::string vyrWpsSetupString(const char *program, const char *startupDir, const char *objectId, const char *filters,
                              const char *types);

// Hooks without effect around long loops over drawing objects.
void vyrNoOp();
void *vyrPassPtr(void *pointer);

struct VyrRgb;
void vyrSysColor(int16_t item, VyrRgb *rgb);
