#pragma once
// Forms: dialogs built at run time from object trees of the resource library,
// run modally or shown while the caller works, with one callback per form.
#include <cstdint>

#include "layer/core/vyrobject.h"

struct PfWindow;
struct VyrWindow;

// The callback hears (form, object number). For a push button its result
// decides: an object with the exit flag ends the form with that object, -1 or
// any other object keeps it open. For other input the result is ignored.
using VyrFormCallback = int16_t (*)(VyrForm *form, int16_t object);

// The form record. The caller owns it (a local, a static or the first member
// of a larger record of its own) and passes it to every form call.
struct VyrForm {
    void *userData;         // the caller's; the layer never touches it
    char blockName[20];     // the library block the tree came from
    int16_t treeIndex;      // -1 when loading failed for want of the tree
    VyrObject *tree;
    int16_t helpPanel;      // set by the caller after loading; 0 for none
    int16_t loaded;
    int16_t open;           // while shown (a notebook page: while it is in front)
    int16_t defaultObject;  // the object with the default flag, 0 for none
    VyrFormCallback callback;
    VyrWindow *parentWindow;  // the document window that embeds the form, or null
    int16_t dockingMode;
    VyrForm *ownerForm;       // for a notebook page: the form whose notebook shows it
    PfWindow *frameWindow;
    PfWindow *clientWindow;
    int16_t exitObject;     // the object that ended the form, -1 for Escape or before any
    int16_t helpObject;     // the object with the help flag, 0 for none
    int16_t highestObject;  // the highest object number of the tree
    void *accelEntries;
    int16_t accelCount;
    void *accelTable;
};

int vyrFormRegister();
void vyrFormTerm();

int vyrFormLoad(VyrForm *form, const char *blockName, int16_t n, VyrFormCallback callback);
int vyrFormInit(VyrForm *form, VyrObject *tree, VyrFormCallback callback, VyrWindow *parent);
void vyrFormFree(VyrForm *form);
void vyrFormDestroy(VyrForm *form);
int vyrFormOpen(VyrForm *form);
void vyrFormClose(VyrForm *form);
int16_t vyrFormDo(VyrForm *form, int16_t focusObject);
void vyrFormPoll(VyrForm *form);

// The form stack: open forms with a window of their own, the one shown last at 0.
int32_t vyrFormStackCount();
VyrForm *vyrFormStackAt(int32_t i);

// The client window's procedure of every form.
intptr_t vyrFormProc(PfWindow *client, const struct PfMessage &message);

// Tree walking shared by the form's sources. Objects are visited in
// pre-order: the next object after i, or -1 after the last.
int16_t vyrTreeNext(const VyrObject *tree, int16_t i);
// The object's parent, -1 for the root or a number outside the form's tree.
int16_t vyrFormParentOf(const VyrForm *form, int16_t n);
// 1 when n names an object of the form's tree.
int vyrFormHasObject(const VyrForm *form, int16_t n);
// What of the root box lies beside and above the client: the border (none:
// the window manager frames the client) and the title row; 0 for an embedded form.
int16_t vyrFormBorder(const VyrForm *form);
int16_t vyrFormTitleHeight(const VyrForm *form);
// Top-left corner of object n relative to the root, summed over its ancestors.
int vyrFormObjectOffset(const VyrForm *form, int16_t n, int *x, int *y);

// Keys and focus order of the form window.
intptr_t vyrFormKey(VyrForm *form, const struct PfKeyInfo &key);
int vyrFormCanFocus(const VyrObject *object);
