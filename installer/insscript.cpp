/*
 * Turns script bytes into an array of fixed-size lines and carries them out one by one on a
 * thread: it copies or unpacks files, makes folders and desktop objects and records them in the
 * install log. insSplitLines fills such an array, installThread runs runScript over
 * context->lines, and the first word of a line picks its handler. The lines must be loaded and the
 * log opened before the thread starts. A handler that answers 0 ends the run: the log is closed
 * and the end event posted. Progress texts and that event go through optional callbacks in
 * context->report.
 */
#include "installer/insscript.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "installer/inslog.h"
#include "installer/inspath.h"
#include "platform/pf_fs.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrmouse.h"
#include "layer/core/vyrthread.h"
#include "layer/core/vyrwps.h"
#include "layer/core/vyrpath.h"
#include "installer/zipextract.h"
#include "resources/install_ids.h"

namespace {

constexpr int kInsWordMax = 199;           // longest word of a desktop-object line
// Checked block by block while reading, so an oversized file is given up before it is in memory as
// a whole.
constexpr size_t kScriptBytesMax = 8u << 20;  // larger files are no scripts or logs

std::string wordOf(const char *line, int n) {
    const std::string s = line ? line : "";
    size_t p = 0;
    std::string word;
    for (int k = 0; k < n; ++k) {
        const size_t start = p;
        // The first character is taken whatever it is, so a second blank begins a word.
        if (p < s.size()) ++p;
        while (p < s.size() && s[p] != ' ') ++p;
        word = s.substr(start, p - start);
        if (p < s.size()) ++p;
    }
    return word;
}

void poll(InstallContext *c) {
    if (c->report && c->report->poll) c->report->poll(c->report->user);
}

void showText(InstallContext *c, int16_t object, const char *text, int16_t wait) {
    if (c->report && c->report->text) c->report->text(c->report->user, object, text, wait);
}

void postEnd(InstallContext *c, int32_t event) {
    if (c->report && c->report->end) c->report->end(c->report->user, event);
}

void freeLines(InstallContext *c) { vyrArrayFree(&c->lines); }

// Writes the final "ed" and closes the log; 0 when either failed.
int finishLog(InstallContext *c) {
    // Both calls are made before the results are combined, so the log is closed even when the "ed"
    // could not be written.
    int written = writeLogLine(c, "ed");
    int closed = installLogClose(c);
    return written && closed;
}

// Reads a whole small file; `opened` tells which of the two steps failed.
bool readWhole(const char *path, std::string *bytes, bool *opened) {
    *opened = false;
    VyrFile file{};
    if (!path || !vyrFileOpen(&file, path, 'r')) return false;
    *opened = true;
    bool ok = true;
    char block[8192];
    for (;;) {
        // A count of 0 means either the end of the file or a read error; only ferror tells them
        // apart.
        size_t n = std::fread(block, 1, sizeof block, file.stream);
        if (n == 0) {
            ok = !std::ferror(file.stream);
            break;
        }
        if (bytes->size() + n > kScriptBytesMax) {
            ok = false;
            break;
        }
        bytes->append(block, n);
    }
    vyrFileClose(&file);
    return ok;
}

// The array is initialized on the failing ways too, so a caller finds it empty and not undefined.
// insSplitLines answers 1 for success, 0 for a malformed file and a negative number when memory
// ran out, and each failure gets its own alert here.
int readLines(VyrArray *array, const char *path, int endOptional) {
    std::string bytes;
    bool opened = false;
    const char *shown = path ? path : "";
    if (!readWhole(path, &bytes, &opened)) {
        vyrArrayInit(array, kInsLineSize);
        vyrAlert(opened ? kInsAlertCannotReadFile : kInsAlertCannotOpenFile, 1, shown);
        return 0;
    }
    int r = insSplitLines(array, bytes.data(), bytes.size(), endOptional);
    if (r == 1) return 1;
    if (r < 0) vyrAlertBeep(kAlertOutOfMemory);
    else vyrAlert(kInsAlertCannotReadFile, 1, shown);
    return 0;
}

// Leading decimal digits, with a sign, as a signed 32-bit number; none = 0.
int32_t leadingNumber(const std::string &word) {
    size_t p = 0;
    bool negative = false;
    if (p < word.size() && (word[p] == '-' || word[p] == '+')) negative = word[p++] == '-';
    int64_t value = 0;
    for (; p < word.size() && word[p] >= '0' && word[p] <= '9'; ++p) {
        value = value * 10 + (word[p] - '0');
        // Holding the value at 2147483648 keeps the 64-bit sum from overflowing on a long run of
        // digits and still lets the smallest negative number through. "99999999999" ends as
        // 2147483647, with a minus sign as -2147483648.
        if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Trouble with reading or with the archive names the source, trouble with writing names the
// destination. A result outside the listed ones falls out of the switch to the general failure
// alert.
void showUnzipAlert(ZipResult result, const std::string &source, const std::string &destination) {
    switch (result) {
    case kZipOk: return;
    case kZipNoMemory: vyrAlertBeep(kInsAlertNoMemory); return;
    case kZipCannotOpen:
    case kZipInputEnded: vyrAlert(kInsAlertCannotRead, 1, source.c_str()); return;
    case kZipNotZip:
    case kZipDamaged: vyrAlert(kInsAlertBadZip, 1, source.c_str()); return;
    case kZipCannotCreate:
    case kZipWriteError:
    case kZipAttributes: vyrAlert(kInsAlertCannotWrite, 1, destination.c_str()); return;
    }
    vyrAlertBeep(kInsAlertFailed);
}

// Every regular file matching the pattern, sorted, gathered before any copy
// so that the one directory search of the process is held only briefly.
std::vector<std::string> matchingFiles(const std::string &pattern) {
    std::vector<std::string> names;
    VyrFindData find{};
    // The first call starts the search and the later ones, with 0, continue it. Sorting then makes
    // the copy order independent of the order in which the directory lists its files.
    for (int16_t first = 1; vyrDirFind(&find, pattern.c_str(), 0, first); first = 0) names.emplace_back(find.name);
    std::sort(names.begin(), names.end());
    return names;
}

// One file of a copy line. Returns 0 after its alert.
int copyOne(InstallContext *c, const std::string &sourceRel, const std::string &destRel, bool overwrite, int extract) {
    // The checks come first, then the log line for a new file, then the copy, so a refused file
    // leaves neither a log line nor a changed destination. Success also covers a file that was
    // left alone because it exists and the line forbids overwriting.
    const std::string sourcePath = insJoin(c->source, sourceRel);
    const std::string destPath = insJoin(c->target, destRel);
    showText(c, kInsObjCopyFrom, sourcePath.c_str(), 1);
    showText(c, kInsObjCopyTo, destPath.c_str(), 1);
    // A name the log cannot hold as one word, or a link, is not installed.
    if (!insNameLoggable(insNameOf(sourceRel)) || insEntryOf(sourcePath) != InsEntry::File) {
        vyrAlert(kInsAlertCannotRead, 1, sourcePath.c_str());
        return 0;
    }
    InsEntry dest;
    if (!insNameLoggable(insNameOf(destRel)) || !insInside(c->target, destRel, &dest) ||
        (dest != InsEntry::Missing && dest != InsEntry::File)) {
        vyrAlert(kInsAlertCannotWrite, 1, destPath.c_str());
        return 0;
    }
    // The logged command is "cp" even for an unpacked file, and it holds the actual names instead
    // of the pattern, for example "cp y /disk/a.tx_ bin/a.txt". Source and destination are
    // therefore words 3 and 4, as in the script line.
    const std::string logLine = std::string("cp ") + (overwrite ? 'y' : 'n') + " /" + sourceRel + " " + destRel;
    const bool existed = dest == InsEntry::File;
    if (existed && !overwrite) return 1;  // left as it is: not ours, so not logged
    // A new file is logged before it is made, so that a run cut short during
    // the copy still names it; a replaced file only once it is replaced.
    if (!existed && !writeLogLine(c, logLine.c_str())) return 0;
    if (extract) {
        ZipResult r = unzipMember(sourcePath.c_str(), destPath.c_str());
        if (r != kZipOk) {
            showUnzipAlert(r, sourcePath, destPath);
            return 0;
        }
    } else if (!installCopyFile(sourcePath.c_str(), destPath.c_str())) {
        vyrAlert(kInsAlertCannotCopy, 1, sourcePath.c_str());
        return 0;
    }
    // Reached with `existed` set only when an existing file was replaced. An update adds no line
    // for it; the lines of the earlier log are carried over when the log is opened.
    if (existed && !c->update && !writeLogLine(c, logLine.c_str())) return 0;
    return 1;
}

int copyMatches(InstallContext *c, const char *line, int extract) {
    // When the second word is missing, index 0 of the empty string is the terminating null, so the
    // line counts as not overwriting.
    const bool overwrite = wordOf(line, 2)[0] == 'y';
    const std::string sourceRel = wordOf(line, 3);
    const std::string destRel = wordOf(line, 4);
    const std::string patternPath = insJoin(c->source, sourceRel);
    const std::string sourceFolder = insFolderOf(sourceRel);
    // Starts as Directory so that a pattern without a folder part passes the test below. insInside
    // also answers true for a missing folder, which is why the kind has to be compared as well.
    InsEntry folder = InsEntry::Directory;
    if (!insRelativeSafe(sourceRel) || (!sourceFolder.empty() && !insInside(c->source, sourceFolder, &folder)) ||
        folder != InsEntry::Directory) {
        vyrAlert(kInsAlertCannotRead, 1, patternPath.c_str());
        return 0;
    }
    if (!insRelativeSafe(destRel)) {
        vyrAlert(kInsAlertCannotWrite, 1, insJoin(c->target, destRel).c_str());
        return 0;
    }
    const std::string destFolder = insFolderOf(destRel);
    const std::string ext = insExtOf(destRel);
    const std::vector<std::string> names = matchingFiles(patternPath);
    // A line that copies nothing leaves the installation incomplete.
    if (names.empty()) {
        vyrAlert(kInsAlertCannotRead, 1, patternPath.c_str());
        return 0;
    }
    for (const std::string &name : names) {
        poll(c);
        // The name comes from the source; only the folder and the extension from the line.
        const std::string destName = !ext.empty() && ext[0] == '*' ? name : insWithExt(name, ext);
        const std::string fileSource = sourceFolder.empty() ? name : sourceFolder + "/" + name;
        const std::string fileDest = destFolder.empty() ? destName : destFolder + "/" + destName;
        // The first failure ends the line; files copied before it stay in place, and copyOne has
        // already shown the alert.
        if (!copyOne(c, fileSource, fileDest, overwrite, extract)) return 0;
        showText(c, kInsObjCopyFrom, "", 1);
        showText(c, kInsObjCopyTo, "", 1);
    }
    return 1;
}

// Each normal way out closes the log, then posts the end event as the last use of the context, so
// a receiver of evInstallDone finds the lines already freed.
void runScript(InstallContext *c) {
    int active = 1;
    for (int32_t i = 0; i < c->lines.count; ++i) {
        poll(c);
        // The request is looked at between script lines only, so a copy line with many matches is
        // finished first.
        if (installAbortRequested(c)) {
            finishLog(c);
            freeLines(c);
            postEnd(c, evInstallDone);
            return;
        }
        const char *line = static_cast<const char *>(vyrArrayAt(&c->lines, i));
        const std::string w = wordOf(line, 1);
        // Conditions combine with "and": once one is false, a later "if" cannot switch the lines
        // back on. There is no nesting depth, so a single "ef" makes the following lines active
        // again, however many "if" lines came before.
        if (w == "if") active = insCondition(c, line) && active;
        else if (w == "ef") active = 1;
        if (!active) continue;
        if (w == "sp") {
            if (!c->update && !insCheckSpace(c, line)) {
                // The lines stay for another Start; the log has no "ed".
                installLogClose(c);
                postEnd(c, evInstallStopped);
                return;
            }
        } else if (w == "cp" || w == "cc") {
            // No general alert here, unlike the commands below: the copy has already shown one
            // that names the file.
            if (!insCopyFiles(c, line, w == "cc")) {
                finishLog(c);
                freeLines(c);
                postEnd(c, evInstallDone);
                return;
            }
        } else if (w == "dc" || w == "md" || w == "mo") {
            int ok = w == "dc" ? insDiskChange(c, line) : w == "md" ? insMakeDir(c, line) : insMakeObject(c, line);
            if (!ok) {
                finishLog(c);
                vyrAlertBeep(kInsAlertFailed);
                freeLines(c);
                postEnd(c, evInstallDone);
                return;
            }
        } else if (w == "dl") {
            // The line is only recorded for the removal; nothing is deleted while the script runs.
            // The path is checked first, so one that leaves the target never gets into the log by
            // this command.
            if (!c->update) {
                InsEntry entry;
                if (!insInside(c->target, wordOf(line, 2), &entry)) {
                    finishLog(c);
                    vyrAlertBeep(kInsAlertFailed);
                    freeLines(c);
                    postEnd(c, evInstallDone);
                    return;
                }
                // After a failed write no "ed" is attempted; the log is just closed.
                if (!writeLogLine(c, line)) {
                    installLogClose(c);
                    vyrAlertBeep(kInsAlertFailed);
                    freeLines(c);
                    postEnd(c, evInstallDone);
                    return;
                }
            }
        }
    }
    // A run whose log could not be finished is no success.
    const int finished = finishLog(c);
    vyrAlertBeep(!finished ? kInsAlertFailed : c->update ? kInsAlertUpdated : kInsAlertInstalled);
    freeLines(c);
    postEnd(c, evInstallDone);
}

void threadEntry(void *argument) { installThread(static_cast<InstallContext *>(argument)); }

}  // namespace

void installRequestAbort(InstallContext *context) {
    // May be called from another thread while the script runs. The release store pairs with the
    // acquire load in installAbortRequested, and the field must be accessed atomically as long as
    // both threads use it.
    std::atomic_ref<int16_t>(context->abortRequested).store(1, std::memory_order_release);
}

int installAbortRequested(const InstallContext *context) {
    // std::atomic_ref is given a non-const object here, hence the cast; the flag is only loaded.
    return std::atomic_ref<int16_t>(const_cast<int16_t &>(context->abortRequested)).load(std::memory_order_acquire) != 0;
}

// Returns 1 with the lines, 0 for malformed input and -1 when an insertion fails; the array is
// freed in both failing cases. With endOptional 0 the input must reach a line starting with "ed",
// otherwise it is refused as a whole.
int insSplitLines(VyrArray *array, const char *bytes, size_t size, int endOptional) {
    vyrArrayInit(array, kInsLineSize);
    size_t pos = 0;
    char element[kInsLineSize];
    for (;;) {
        if (pos >= size) {
            if (endOptional) return 1;
            break;
        }
        const char *start = bytes + pos;
        const void *lf = std::memchr(start, '\n', size - pos);
        const size_t length = lf ? static_cast<size_t>(static_cast<const char *>(lf) - start) : size - pos;
        // A line without its end, in a log, was being written when the run stopped.
        if (!lf && endOptional) return 1;
        pos += length + (lf ? 1 : 0);
        std::string line(start, length);
        // A null byte would end the stored text early, so such input is refused instead of being
        // cut silently.
        if (line.find('\0') != std::string::npos) break;
        // The line is cut at its last carriage return, and text between that and the line feed is
        // dropped as well.
        const size_t cr = line.rfind('\r');
        if (cr != std::string::npos) line.resize(cr);
        // The longest accepted line has kInsLineSize - 1 characters, which leaves room for the
        // terminating null in the element.
        if (line.size() >= kInsLineSize) break;
        // Clearing first supplies the terminator and keeps remains of a longer previous line out
        // of the element.
        std::memset(element, 0, sizeof element);
        std::memcpy(element, line.data(), line.size());
        if (!vyrArrayInsert(array, array->count, element)) {
            vyrArrayFree(array);
            return -1;
        }
        // Only the first two characters are compared, so any line beginning with "ed" ends the
        // reading. It is itself kept as the last element, and whatever follows it is ignored.
        if (line.compare(0, 2, "ed") == 0) return 1;
    }
    vyrArrayFree(array);
    return 0;
}

int readScriptLines(VyrArray *array, const char *path) { return readLines(array, path, 0); }

int readLogLines(VyrArray *array, const char *path) { return readLines(array, path, 1); }

// scratch must have room for kInsLineSize bytes; a longer word is cut to fit. The result is
// scratch itself.
char *scriptWord(char *scratch, const char *line, int16_t n) {
    const std::string word = wordOf(line, n);
    const size_t length = std::min(word.size(), static_cast<size_t>(kInsLineSize - 1));
    std::memcpy(scratch, word.data(), length);
    scratch[length] = '\0';
    return scratch;
}

// Gives the text from word n to the end of the line, blanks included: for n = 3, "dc DISK2 Insert
// disk two" yields "Insert disk two". The result points into `line` and lives only as long as it
// does; with too few words it points at the terminating null.
const char *scriptRest(const char *line, int16_t n) {
    if (!line) return "";
    const char *p = line;
    for (int16_t k = 1; k < n; ++k) {
        const char *blank = std::strchr(p, ' ');
        if (!blank) return p + std::strlen(p);
        p = blank + 1;
    }
    return p;
}

// An exception that left a thread's entry function would end the whole process, so both handlers
// finish the run here: log, alert, lines, and the end event last, so that the receiver does not
// wait forever.
void installThread(InstallContext *context) {
    try {
        runScript(context);
    } catch (const std::bad_alloc &) {
        vyrAlertBeep(kInsAlertNoMemory);
        finishLog(context);
        freeLines(context);
        postEnd(context, evInstallDone);
    } catch (...) {
        // Nothing may leave the thread; the run ends as a failed one.
        finishLog(context);
        vyrAlertBeep(kInsAlertFailed);
        freeLines(context);
        postEnd(context, evInstallDone);
    }
}

int installThreadStart(InstallContext *context) { return vyrThreadStart(threadEntry, 30000, context); }

int insCondition(InstallContext *, const char *line) {
    std::string w = wordOf(line, 2);
    const bool negated = w == "NOT";
    if (negated) w = wordOf(line, 3);
    if (w == "FPU") {
        // Item 5 answers whether a numeric coprocessor is present (-1 yes, 0 no).
        const int16_t m = vyrSysMetric(5);
        // The two tests are not exact opposites: a metric other than 0 or -1 makes both "FPU" and
        // "NOT FPU" false.
        return negated ? m == 0 : m == -1;
    }
    // An unknown condition counts as not met, so its "NOT" form is met.
    return negated ? 1 : 0;
}

// When the free space cannot be found out it counts as 0, so the user is asked instead of the run
// going on unannounced. A missing or non-positive number passes without a question. A need of
// 1500000 with 900500 bytes free shows 900 and 1500. Answer 0 carries on; any other stops the run.
int insCheckSpace(InstallContext *context, const char *line) {
    const int32_t need = leadingNumber(wordOf(line, 2));
    uint64_t free = 0;
    if (!pfFreeBytes(context->target, &free)) free = 0;
    if (need <= 0 || free >= static_cast<uint64_t>(need)) return 1;
    const int answer = vyrAlert(kInsAlertLowSpace, 1, context->target, static_cast<long long>(free / 1000),
                                static_cast<long long>(need / 1000));
    return answer == 0 ? 1 : 0;
}

int insCopyFiles(InstallContext *context, const char *line, int extract) {
    showText(context, kInsObjCopyFromLabel, vyrGetString(kInsTextCopyFrom), 1);
    showText(context, kInsObjCopyToLabel, vyrGetString(kInsTextCopyTo), 1);
    // The result is held back so that the labels are cleared after a failed copy too.
    const int result = copyMatches(context, line, extract);
    showText(context, kInsObjCopyFromLabel, "", 0);
    showText(context, kInsObjCopyToLabel, "", 0);
    return result;
}

int insDiskChange(InstallContext *context, const char *line) {
    // Only a source on a diskette drive asks for a volume; folders never do.
    if (!vyrPathIsFloppy(context->source)) return 1;
    const std::string label = wordOf(line, 2);
    const std::string drive(context->source, 2);
    const char *prompt = scriptRest(line, 3);
    // Asks again until the volume label equals word 2 of the line. Here answer 0 gives up, unlike
    // in insCheckSpace, and the caller then ends the run as failed.
    for (;;) {
        if (vyrAlert(kInsAlertInsertDisk, 1, prompt, drive.c_str()) == 0) return 0;
        char volume[16] = {};
        if (vyrVolumeLabel(drive.c_str(), volume) && label == volume) return 1;
    }
}

// A folder that already exists counts as success, but a file or link of that name does not. In
// contrast to a new file in copyOne, the folder is logged after it has been made.
int insMakeDir(InstallContext *context, const char *line) {
    const std::string rel = wordOf(line, 2);
    InsEntry entry;
    if (!insInside(context->target, rel, &entry)) return 0;
    const std::string path = insJoin(context->target, rel);
    if (entry == InsEntry::Missing) {
        if (!vyrDirCreate(path.c_str())) return 0;
    } else if (entry != InsEntry::Directory) {
        return 0;
    }
    // A folder that was there before is not ours to remove later.
    if (!context->update && entry == InsEntry::Missing && !writeLogLine(context, line)) return 0;
    return 1;
}

int insMakeObject(InstallContext *context, const char *line) {
    // Indexed by word number, so elements 0 to 2 stay empty.
    std::string words[9];
    for (int16_t n = 3; n <= 8; ++n) {
        words[n] = wordOf(line, n);
        if (words[n].size() > static_cast<size_t>(kInsWordMax)) return 0;
    }
    InsEntry entry;
    // The program path must pass before the object is made, so a refused line creates nothing and
    // logs nothing.
    if (!insInside(context->target, words[3], &entry)) return 0;
    const std::string program = insJoin(context->target, words[3]);
    vyrWpsCreateProgram(words[4].c_str(), program.c_str(), context->target, words[5].c_str(), words[6].c_str(),
                        words[7].c_str(), words[8].c_str());
    if (!context->update && !writeLogLine(context, line)) return 0;
    return 1;
}

// Gives the owner write permission on the copy, so one that came out read-only can still be
// replaced later.
int installCopyFile(const char *source, const char *destination) {
    if (!vyrFileCopy(source, destination)) return 0;
    insMakeWritableCopy(destination);
    return 1;
}
