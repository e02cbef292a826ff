// Stand-ins for the import of foreign files until the import module
// arrives: they keep its names and contracts and import nothing.
#include "tabledoc.h"
#include "tablefile.h"

int16_t importTable(VyrWindow *window, const char *, const ImportOptions *, int16_t) {
    // An import marks the worksheet modified, also when it fails.
    if (TableDoc *doc = tableDocOf(window)) doc->modified = 1;
    return 0;
}

int16_t importTableDialog(VyrWindow *window, const char *path) {
    const ImportOptions options{0, 0, 0, 0, 10, 1, 1};
    return importTable(window, path, &options, 1);
}

int16_t importFileFilter(const char *, int16_t index) { return index == 1 ? 1 : 0; }
