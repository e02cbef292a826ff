#include "pages.h"

int main() { return installerMain(); }
