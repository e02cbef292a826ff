#pragma once
// The About box: the program's logo, painted in two colours from two
// one-plane images of its form, and the version text.
#include <cstdint>

struct VyrVgc;
struct VyrObject;
struct VyrRect;

// Objects of tree 0 of "RSCLOGO".
enum : int16_t {
    kLogoImageAccent = 2,  // painted over the base, only its set pels
    kLogoImageBase = 3,
    kLogoButton = 4,
    kLogoVersion = 5,
    kLogoLibraryText = 6,
    kLogoFirstBlank = 10,
    kLogoLastBlank = 13,
};

constexpr int16_t kAboutHelpPanel = 21701;

void aboutBox();
// The draw callback of the logo button; the user data is the form.
void drawLogo(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *form, const VyrRect *update);
