#pragma once
// The clipboard with formats of the program's own, rendered when asked for,
// and moved through one transfer file.
#include <cstdint>

using VyrClipRenderCallback = void (*)(int16_t code, const char *formatName);

// The system's picture formats: an OS/2 metafile, a Windows metafile and a
// PNG image. Their data travels as it stands, whatever the flags.
constexpr const char kVyrClipMetafile[] = "VYRMetafile";
constexpr const char kVyrClipWmf[] = "VYRWindowsMetafile";
constexpr const char kVyrClipPng[] = "VYRPng";

// Buffers that receive the transfer file's name hold this many bytes.
constexpr int kVyrClipFileMax = 256;

uint32_t vyrClipRegisterFormat(const char *name);
void vyrClipUnregisterFormat(const char *name);
uint32_t vyrClipFormatId(const char *name);
int vyrClipHasFormat(const char *name);
int vyrClipSetOwner(VyrClipRenderCallback callback, int16_t formatFlags);
int vyrClipOfferFormat(const char *name);
int vyrClipPutFile(const char *fileName, const char *formatName, int16_t flags);
// Flags 1 and 2: the buffer receives the transfer file's name; flag 0: the
// data's address as a pointer (valid until the clipboard is read again).
int vyrClipGet(void *buffer, const char *formatName, int16_t flags);

// The transfer file of this run: a unique name in the temporary folder.
const char *vyrClipTransferFile();
// Tells the owner's callback (codes 1 lost, 2 render, 4 the program ends).
void vyrClipNotify(int16_t code);
// The program is ending (code 4 to the owner); an offer the owner keeps is
// rendered whole now, while its data still exists, and stays on the clipboard.
void vyrClipEnd();
// Removes the transfer file at the end of the run.
void vyrClipTerm();
