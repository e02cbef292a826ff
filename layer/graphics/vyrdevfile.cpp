/*
 * Gives a drawing context its own driver record and state block, and sends a device's output
 * through writers that share one sticky flag, deviceWord2. vyrDevCreate must attach before it
 * creates the file, because outFile lives inside the driver copy. The writers test the flag,
 * write, and set it on failure, so a device may issue a long run of writes and learn the outcome
 * from vyrDevFlush or the close calls.
 */
#include "layer/graphics/vyrdevfile.h"

#include <cstdio>

#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrmem.h"

void *vyrDevAttach(VyrVgc *vgc, const VyrDriver &record, int32_t stateSize) {
    if (vgc->driver || vgc->driverState) return nullptr;
    void *state = vyrMalloc(stateSize);
    // A failed first allocation skips the second, so one branch handles both failures; the context
    // changes only once both blocks exist.
    auto *driver = state ? static_cast<VyrDriver *>(vyrMalloc(sizeof(VyrDriver))) : nullptr;
    if (!driver) {
        vyrFree(state);
        return nullptr;
    }
    *driver = record;
    vgc->driver = driver;
    vgc->driverState = state;
    return state;
}

void vyrDevDetach(VyrVgc *vgc) {
    vyrFree(vgc->driverState);
    vyrFree(vgc->driver);
    vgc->driverState = nullptr;
    vgc->driver = nullptr;
}

void *vyrDevCreate(VyrVgc *vgc, const VyrDriver &record, int32_t stateSize, const char *path) {
    // vyrDevAttach makes the same test, but its null would not tell an occupied context from
    // exhausted memory. Testing here keeps the beep for memory alone.
    if (vgc->driver || vgc->driverState) return nullptr;
    void *state = vyrDevAttach(vgc, record, stateSize);
    if (!state) {
        vyrAlertBeep(kAlertOutOfMemory);
        return nullptr;
    }
    if (!vyrFileCreate(&vgc->driver->outFile, path)) {
        vyrDevDetach(vgc);
        return nullptr;
    }
    return state;
}

bool vyrDevFailed(const VyrDriver *driver) { return driver->deviceWord2 != kVyrDevWriteOk; }

void vyrDevFail(VyrDriver *driver, int16_t how) {
    // Without the test a later failure would turn kVyrDevFailureShown back into
    // kVyrDevWriteFailed, and vyrDevCloseReport would alert a second time.
    if (driver->deviceWord2 == kVyrDevWriteOk) driver->deviceWord2 = how;
}

int vyrDevWrite(VyrDriver *driver, const void *bytes, int32_t count) {
    if (vyrDevFailed(driver)) return 0;
    if (vyrFileWrite(&driver->outFile, bytes, count)) return 1;
    vyrDevFail(driver);
    return 0;
}

int vyrDevWriteStr(VyrDriver *driver, const char *text) {
    if (vyrDevFailed(driver)) return 0;
    if (vyrFileWriteStr(&driver->outFile, text)) return 1;
    vyrDevFail(driver);
    return 0;
}

int vyrDevWriteWord(VyrDriver *driver, uint16_t value) {
    if (vyrDevFailed(driver)) return 0;
    if (vyrFileWriteWord(&driver->outFile, value)) return 1;
    vyrDevFail(driver);
    return 0;
}

int vyrDevWriteLong(VyrDriver *driver, uint32_t value) {
    if (vyrDevFailed(driver)) return 0;
    if (vyrFileWriteLong(&driver->outFile, value)) return 1;
    vyrDevFail(driver);
    return 0;
}

int vyrDevFlush(VyrDriver *driver) {
    if (vyrDevFailed(driver)) return 0;
    // A disk that fills up shows only when the buffer is flushed. A closed
    // file has nothing of this output left to flush (and a null stream would
    // flush every stream of the program).
    VyrFile &f = driver->outFile;
    if (!f.open || !f.stream || std::fflush(f.stream) != 0) vyrDevFail(driver);
    return vyrDevFailed(driver) ? 0 : 1;
}

int vyrDevClose(VyrDriver *driver) {
    // Bytes still buffered reach the disk only now.
    if (!vyrFileClose(&driver->outFile)) vyrDevFail(driver);
    return vyrDevFailed(driver) ? 0 : 1;
}

int vyrDevCloseReport(VyrDriver *driver, const char *path, bool remove) {
    // The close comes first, so that its own failure counts and the file is no longer open when it
    // is deleted.
    if (vyrDevClose(driver)) return 1;
    if (!path) path = "";
    if (driver->deviceWord2 != kVyrDevFailureShown) vyrAlert(kAlertCannotWrite, 1, path);
    if (remove && *path) vyrFileDelete(path);
    return 0;
}
