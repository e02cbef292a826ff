#pragma once
// The installer window and its two pages: the choice of new installation,
// update or removal, and the options page that starts the run.
#include <cstdint>

#include "installer/insscript.h"

struct VyrVgc;
struct VyrWindow;

// Objects of the choice page.
enum : int16_t {
    kChoiceLogo = 1,
    kChoiceText = 2,
    kChoiceImage1 = 4,
    kChoiceImage2 = 8,
    kChoiceName = 6,
    kChoiceVersion = 7,
    kChoiceStatus = 9,
    kChoiceNew = 10,
    kChoiceUpdate = 11,
    kChoiceRemove = 12,
    kChoiceHelp = 13,
};
// Objects of the options page beyond the copy progress of insscript.h.
enum : int16_t {
    kOptTitle = 1,
    kOptTarget = 2,
    kOptText = 7,
    kOptStart = 8,
    kOptExit = 9,
    kOptHelp = 10,
};

// The default target: ~/.local/opt/zelk.
void defaultTarget(char *buffer, int32_t size);

// The program's window: null after the alerts when it cannot be made.
VyrWindow *openInstaller();
VyrWindow *createInstaller(int16_t flags);
VyrWindow *createInstallerWindow(InstallContext *context, int16_t flags);
int32_t installerWindowEvent(VyrWindow *window, int32_t event, intptr_t p1, intptr_t p2);
int16_t choicePageEvent(VyrForm *form, int16_t object);
int16_t optionsPageEvent(VyrForm *form, int16_t object);
int openOptionsPage(VyrWindow *window, InstallContext *context);
void drawChoiceLogo(VyrVgc *vgc, VyrObject *object, int16_t x, int16_t y, void *userData, const VyrRect *update);
int readTextFile(InstallContext *context);
// Both outputs hold kInsLineSize bytes.
void readProductTexts(InstallContext *context, char *name, char *version);
int checkTargetPath(InstallContext *context);
int startInstallation(InstallContext *context);
void enableChoiceButtons(InstallContext *context, int16_t on);
// out holds kInsLineSize bytes.
void findMarkerName(InstallContext *context, char *out);
int findInstallation(InstallContext *context);
// 1 when an installation was found; `agreed` (when given) tells whether the
// user let the removal run.
int removeInstallation(InstallContext *context, int16_t *agreed = nullptr);

// The context of the installer window (its user data), or null.
InstallContext *installerContext(VyrWindow *window);
// Whether a run has been started and has not reported its end.
int installerRunning(const InstallContext *context);
// Program end: waits, delivering messages, until no worker is left.
void installerWaitForWorkers();
// The help file copied into the target, deleted at program end ("" for none).
const char *installerHelpCopy();
void installerDropHelpCopy();

// The program: start-up, message loop and end. 0.
int installerMain();
