#pragma once
// The output of a file-writing device (PostScript, GEM metafile, Illustrator,
// Windows metafile, HP-GL): the output file in the private driver copy's
// outFile, and in its second device word the write-error flag. The first
// failed write sets the flag; from then on nothing more is written, the flag
// stays set, and the device reports the failure once, when the output ends.
#include <cstdint>

#include "layer/graphics/vyrvgc.h"

// Gives a context without a device a private copy of `record` and a
// zero-filled state of `stateSize` bytes, and returns the state. Null, with
// nothing attached and nothing reported, when the context already has a
// device or memory runs out.
void *vyrDevAttach(VyrVgc *vgc, const VyrDriver &record, int32_t stateSize);
// Frees the copy and the state and leaves the context without a device.
void vyrDevDetach(VyrVgc *vgc);
// vyrDevAttach, then the output file created at `path`. When memory runs out
// alert 0x07B40000 beeps; when the file cannot be made nothing stays
// attached. Null in both cases, and for a context that has a device.
void *vyrDevCreate(VyrVgc *vgc, const VyrDriver &record, int32_t stateSize, const char *path);

// Values of the write-error flag.
constexpr int16_t kVyrDevWriteOk = 0;
constexpr int16_t kVyrDevWriteFailed = 1;
constexpr int16_t kVyrDevFailureShown = 2;  // failed, and already reported to the user

// True once the output has failed.
bool vyrDevFailed(const VyrDriver *driver);
// Marks the output failed for a cause other than a write (a list that could
// not grow, a font file that could not be read). The first cause stays.
void vyrDevFail(VyrDriver *driver, int16_t how = kVyrDevWriteFailed);

// Writers: nothing is written once the flag is set (result 0); a write that
// fails sets it (result 0). 1 when the bytes were handed to the file.
int vyrDevWrite(VyrDriver *driver, const void *bytes, int32_t count);
// The characters of a zero-terminated text, without the terminator.
int vyrDevWriteStr(VyrDriver *driver, const char *text);
// 16 and 32 bits, least significant byte first.
int vyrDevWriteWord(VyrDriver *driver, uint16_t value);
int vyrDevWriteLong(VyrDriver *driver, uint32_t value);

// Hands what the stream still buffers to the file, for a device whose caller
// owns and closes the file. 1 while no write has failed.
int vyrDevFlush(VyrDriver *driver);
// Closes the output file, whatever the flag says; a failed close is a failed
// write. 1 when no write failed during the whole output.
int vyrDevClose(VyrDriver *driver);
// vyrDevClose, then after a failure alert 0x07B40001 with a beep naming the
// path (unless the failure was already reported) and, with `remove`, the
// file deleted. 1 when no write failed.
int vyrDevCloseReport(VyrDriver *driver, const char *path, bool remove);
