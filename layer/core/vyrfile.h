#pragma once
// Binary files with explicit byte order, and the file-system services of the
// layer: existence, size, directory search, file-system roots ("drives"), the
// current directory, directory creation and removal, free space, file copy.
#include <cstdint>
#include <cstdio>
#include <string>

#include "layer/core/vyrarray.h"
#include "layer/core/vyrrect.h"
#include "layer/core/vyrpath.h"

// Codes of VyrFile::error.
constexpr uint8_t kVyrFileOk = 0;
constexpr uint8_t kVyrFileWriteFailed = 2;
constexpr uint8_t kVyrFileReadFailed = 3;
constexpr uint8_t kVyrFileOpenFailed = 4;
constexpr uint8_t kVyrFileSeekFailed = 7;

// Kept by value by its user; owns its stream between open and close.
struct VyrFile {
    uint8_t error;        // outcome of the last primitive (codes above)
    std::FILE *stream;    // null when closed
    int16_t open;         // 1 while the stream is open
};

// Opening and closing; 1 on success, 0 on failure.
// Mode 'w'/'W': read and update an existing file; 'a'/'A': text append;
// anything else (normally 'r'): binary read.
int vyrFileOpen(VyrFile *file, const char *path, char mode);
// Creates or truncates for binary writing and reading.
int vyrFileCreate(VyrFile *file, const char *path);
int vyrFileClose(VyrFile *file);
int vyrFileDelete(const char *path);
// Origin 0 start, 1 current position, 2 end.
int vyrFileSeek(VyrFile *file, int16_t origin, int32_t offset);
// Current position; -1 when it cannot be told or does not fit 32 bits.
int32_t vyrFileTell(VyrFile *file);

// Raw transfer. A read of 0 bytes fails; a write of 0 bytes succeeds.
int vyrFileWrite(VyrFile *file, const void *bytes, int32_t count);
int vyrFileRead(VyrFile *file, void *buffer, int32_t count);
// Transfers at a place in the file beside the stream's position and buffer,
// so that threads may share the file on disjoint ranges; they leave `error`
// alone. Reading gives the bytes read, fewer only at the end of the file, or
// -1; writing gives 1 when every byte was written.
int32_t vyrFileReadAt(VyrFile *file, int64_t offset, void *buffer, int32_t count);
int vyrFileWriteAt(VyrFile *file, int64_t offset, const void *bytes, int32_t count);
// Starts the written range on its way to the disk without waiting for it.
void vyrFileStartWriteback(VyrFile *file, int64_t offset, int64_t count);
// A handle that keeps a file's content after its name is replaced (its
// pages are given back when it closes), -1 when the file cannot be opened;
// vyrFileReleaseAside closes it on a helper thread, at once where none starts.
int vyrFileHold(const char *path);
void vyrFileReleaseAside(int handle);
// Copies count bytes from the source's position to the target's position.
int vyrFileCopyBytes(VyrFile *target, VyrFile *source, int32_t count);

// Writes of a few bytes gathered in a block of the writer's own and handed
// to the file a block at a time: a writer of many small records pays one
// call into the stream per block instead of one per record. The first
// hand-over the file refuses ends the output: nothing after it is written,
// what the block held is dropped, and every later write fails.
constexpr int32_t kVyrFileBlockSize = 65536;
struct VyrFileBlock {
    VyrFile *file;
    int32_t used;
    uint8_t failed;
    uint8_t bytes[kVyrFileBlockSize];
};
// An empty block in front of a file open for writing.
void vyrFileBlockStart(VyrFileBlock *block, VyrFile *file);
// Room for count bytes at the block's end, counted as written: the caller
// fills all of it. Null once a hand-over has failed, and for more than a
// block. Inline, for writers of a few bytes a call; a full block is handed
// over out of line first.
uint8_t *vyrFileBlockRoomAfterFlush(VyrFileBlock *block, int32_t count);
inline uint8_t *vyrFileBlockRoom(VyrFileBlock *block, int32_t count) {
    if (block->failed || count < 0 || count > kVyrFileBlockSize - block->used)
        return vyrFileBlockRoomAfterFlush(block, count);
    uint8_t *room = block->bytes + block->used;
    block->used += count;
    return room;
}
// Hands what the block holds to the file (its stream may still buffer
// them). 1 while no hand-over has failed.
int vyrFileBlockFlush(VyrFileBlock *block);

// Byte-order primitives: the name fixes the bytes on disk. BE = most
// significant byte first; otherwise least significant byte first. Readers
// store into the caller's variable only on success (doubles excepted).
int vyrFileWriteWordBE(VyrFile *file, uint16_t value);
int vyrFileReadWordBE(VyrFile *file, uint16_t *value);
int vyrFileReadWordBE(VyrFile *file, int16_t *value);
int vyrFileWriteWord(VyrFile *file, uint16_t value);
int vyrFileReadWord(VyrFile *file, uint16_t *value);
int vyrFileReadWord(VyrFile *file, int16_t *value);
int vyrFileWriteLongBE(VyrFile *file, uint32_t value);
int vyrFileReadLongBE(VyrFile *file, uint32_t *value);
int vyrFileReadLongBE(VyrFile *file, int32_t *value);
int vyrFileWriteLong(VyrFile *file, uint32_t value);
int vyrFileReadLong(VyrFile *file, uint32_t *value);
int vyrFileReadLong(VyrFile *file, int32_t *value);
// IEEE 754 binary64. The readers store the 8 bytes read even when the read
// failed; the result tells.
int vyrFileWriteDouble(VyrFile *file, double value);
// count doubles as vyrFileWriteDouble writes them, in one write.
int vyrFileWriteDoubles(VyrFile *file, const double *values, int32_t count);
int vyrFileReadDouble(VyrFile *file, double *value);
// count doubles as vyrFileReadDouble reads them, in one read: a data
// matrix row at a time.
int vyrFileReadDoubles(VyrFile *file, double *values, int32_t count);
int vyrFileReadDoubleBE(VyrFile *file, double *value);
// Four 16-bit big-endian values in field order; stops at the first failure.
int vyrFileWriteRectBE(VyrFile *file, const VyrRect *rect);
int vyrFileWriteRectBE(VyrFile *file, const VyrBox *box);
int vyrFileReadRectBE(VyrFile *file, VyrRect *rect);
int vyrFileReadRectBE(VyrFile *file, VyrBox *box);

// The characters and a zero byte; null writes an empty string.
int vyrFileWriteStrZ(VyrFile *file, const char *text);
// The characters without a terminator.
int vyrFileWriteStr(VyrFile *file, const char *text);
// Reads up to and including a zero byte into a buffer of `size` bytes. A
// string that does not fit fails (error 3) with the buffer holding its first
// size - 1 characters, terminated; the file then stands after the size
// characters read.
int vyrFileReadStrZ(VyrFile *file, char *buffer, int32_t size);
// One line of at most size - 1 characters, its line end kept; 0 at the end
// of the file or on an error. Leaves the error field alone.
int vyrFileGets(VyrFile *file, char *buffer, int32_t size);

// One entry of a directory search.
struct VyrFindData {
    char name[258];       // zero-terminated, at most 255 characters
    uint32_t size;        // bytes; 0xFFFFFFFF for anything larger
    uint32_t dateTime;    // packed as vyrPackFileTime, local time of last write
    uint16_t directory;   // kVyrFindDirectory for a directory, else 0
};
constexpr uint16_t kVyrFindDirectory = 0x10;
constexpr int16_t kVyrFindWithDirs = 2;  // vyrDirFind flag: include directories

// 1 for a regular file that can be opened for reading; 0 for a directory or
// a missing file.
int vyrFileExists(const char *path);
// Size and packed last-write time of a file or directory; directory flag 0.
int vyrFileInfo(const char *path, VyrFindData *record);
int vyrFileSize(const char *path, uint32_t *size);
// One search at a time, process-wide. `first` nonzero starts a search for the
// pattern (a folder part, then a name with * ? [ ] wildcards matched without
// regard to case; "*.*" means every name); 0 continues it. At the end the
// search is closed and the record's size and date-time are 0.
int vyrDirFind(VyrFindData *find, const char *pattern, int16_t flags, int16_t first);

// There are no drive letters: "drives" are the file-system roots, numbered
// from 0: the root "/", then the mounted real file systems, then the user's
// home (at most 32). The current drive is the root that holds the current
// directory.
int16_t vyrDriveGet();
// Makes the root with that number the current directory.
int vyrDriveSet(int16_t drive);
// Bit n set for each existing root n.
uint32_t vyrDriveMap();
// The folder of root `drive`; "" and 0 when there is no such root or it
// does not fit the buffer.
int vyrDrivePath(int16_t drive, char *buffer, int32_t size);

// The current directory, absolute, without a trailing "/" except for the
// root itself. A directory that does not fit the buffer gives "" and 0.
int vyrDirGet(char *buffer, int32_t size = kVyrPathMax);
// A path beginning with "/" is made current as it stands; any other is
// resolved against the current directory first.
int vyrDirSet(const char *path);
int vyrDirCreate(const char *path);
int vyrDirDelete(const char *path);
// The label of the root that holds `path`: the last component of its folder
// ("" for "/"), at most 11 characters. `label` holds at least 12 bytes.
int vyrVolumeLabel(const char *path, char *label);
// Free bytes for the user on root `drive` - 1, or on the current directory's
// file system for 0; 0 when it cannot be asked.
uint64_t vyrDiskFree(int16_t drive);
// Copies a whole file, replacing the target only when the copy is complete.
// Failures are shown as alerts naming the path at fault.
int vyrFileCopy(const char *source, const char *target);

// date: day | month << 5 | (year - 1980) << 9;
// time: seconds / 2 | minutes << 5 | hours << 11. Result: date | time << 16.
uint32_t vyrPackFileTime(uint16_t date, uint16_t time);

// The folders the programs keep their files in: the program's own, and the
// user's configuration folder ($XDG_CONFIG_HOME/zelk, else ~/.config/zelk),
// created when missing; "" when it cannot be had.
std::string vyrProgramDir();
std::string vyrUserConfigDir();
// Renames a file over any file of the new name; 1, or 0 when the system refuses.
int vyrFileRename(const std::string &from, const std::string &to);
// A file of the user's work, written whole beside its target and put in its
// place only when complete: a failed, cancelled or killed save loses nothing
// of the old file and leaves nothing beside it. The target is the file at the
// end of the symbolic links the name leads through: a link stays, and the
// file it names (made when missing) gets the new bytes. The new file has no
// name until it is put in place, where the file system allows; elsewhere it
// is written under a hidden name ".zelk-<16 hex digits>.tmp" beside the
// target, and such names older than a day, which a killed save left, are
// removed from the folder when a save there begins.
class VyrFileBeside {
public:
    // `named` writes under a hidden name from the start, for writers that
    // open the file by its name themselves.
    explicit VyrFileBeside(const std::string &target, bool named = false);
    // Throws away what was not put in place.
    ~VyrFileBeside();
    VyrFileBeside(const VyrFileBeside &) = delete;
    VyrFileBeside &operator=(const VyrFileBeside &) = delete;

    // The new file, open for writing and reading; null when it cannot be
    // made. It stays the object's: replace() closes it.
    VyrFile *file();
    // The file that is replaced.
    const std::string &target() const { return target_; }
    // The new file's hidden name; "" while it has none.
    const std::string &tempName() const { return temp_; }
    // Closes the new file for a writer that writes it by its name; replace()
    // takes it closed as well. false when the close fails.
    bool close();
    // The written file closed and renamed over the target with the old
    // file's permissions, its bytes on their way to the disk before the
    // rename (the file system writes them before the rename): 1, or 0
    // when anything fails (the old file then stands as it was and the new one
    // is gone). With `keepSame` a target already holding the same bytes is
    // left as it stands: for small files written again and again (settings),
    // so that an unchanged one is not rewritten. A large old file's pages
    // are given back on a helper thread instead of the one the user waits for.
    int replace(bool keepSame = false);
    // Throws the new file away now.
    void discard();

private:
    std::string target_;
    std::string temp_;  // the new file's name while it has one
    VyrFile file_{};
    bool unnamed_ = false;
};
// For tests: from now on no file is made beside a target, as in a folder that
// takes no new file; and with `unnamedRefused` the file system makes no
// unnamed file, so that the hidden names are used.
void vyrFileTempBesideFails(bool fails);
void vyrFileUnnamedRefused(bool unnamedRefused);
// This run's process number, for names no other run takes.
int vyrProcessId();
