/*
 * Hands control to installerMain and returns its result as the exit status.
 */
#include "installer/pages.h"

int main() { return installerMain(); }
