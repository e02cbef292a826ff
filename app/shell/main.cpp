/*
 * Passes the command line on; zelkMain's result becomes the exit status.
 */
#include "app/shell/startup.h"

int main(int argc, char **argv) { return zelkMain(argc, argv); }
