// The drawing clipboard on the system clipboard: the objects copied, given
// to whoever asks as the program's own format (a GEM metafile behind its
// byte count), as a Windows metafile and as a PNG image; and pictures that
// another program or another run put there, pasted as drawing objects.
#include "app/files/drawfile_services.h"

#include <cstring>

#include "app/drawing/drawdoc.h"
#include "app/drawing/drawmodule.h"
#include "app/drawing/editcmds.h"
#include "app/drawing/graphic.h"
#include "app/drawing/groups.h"
#include "app/drawing/objgeom.h"
#include "app/files/exportdrv.h"
#include "app/files/gemimport.h"
#include "app/files/insertpicture.h"
#include "app/files/metimport.h"
#include "app/files/wmfimport.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrclip.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrwin.h"
#include "resources/zelk_ids.h"

namespace {

// Bitmaps for programs that take only those: true colour at screen resolution.
constexpr int16_t kPngDepth = 4;
constexpr int32_t kPngResolution = 96;

enum class Kind { gem, wmf, met };

// The first bytes of what another program offers must be the start of the
// format it is offered as, before any reader sees it.
bool looksLike(Kind kind, const char *path) {
    VyrFile f{};
    if (!vyrFileOpen(&f, path, 'r')) return false;
    uint8_t head[8] = {};
    const bool read = vyrFileRead(&f, head, 8) != 0;
    vyrFileClose(&f);
    if (!read) return false;
    switch (kind) {
    case Kind::gem: return head[0] == 0xFF && head[1] == 0xFF;
    case Kind::wmf:
        if (head[0] == 0xD7 && head[1] == 0xCD && head[2] == 0xC6 && head[3] == 0x9A) return true;
        return (head[0] == 1 || head[0] == 2) && head[1] == 0 && head[2] == 9 && head[3] == 0;
    case Kind::met: return head[2] == 0xD3 && head[3] == 0xA8 && head[4] == 0xA8;
    }
    return false;
}

// The picture in the fetched file read into the drawing; false when the
// file cannot be opened (said).
bool readPasted(DrawingDoc *doc, Kind kind, const char *path) {
    VyrFile f{};
    if (!vyrFileOpen(&f, path, 'r')) {
        vyrFileDelete(path);
        vyrAlert(kAlertClipboardNotFetched, 0);
        return false;
    }
    VyrRect area;
    pageInnerRect(doc, &area);
    const auto cx = static_cast<int16_t>(area.w / 2), cy = static_cast<int16_t>(area.h / 2);
    int32_t result = -1;
    switch (kind) {
    case Kind::gem: result = importGemMetafile(doc->window, &f, nullptr, cx, cy, 0, 1); break;
    case Kind::wmf: result = importWindowsMetafile(doc->window, &f, nullptr); break;
    case Kind::met: result = importMetafile(doc->window, &f, nullptr, cx, cy); break;
    }
    vyrFileClose(&f);
    // The pictures' own attributes do not become the drawing's either way.
    if (settlePictureImport(doc, result, path)) loadPageDefaults(doc);
    vyrFileDelete(path);
    finishGroupEdit(doc);
    return true;
}

}  // namespace

int renderClipboardObjects() {
    const char *path = vyrClipTransferFile();
    VyrFile f{};
    bool ok = path && *path && vyrFileCreate(&f, path);
    if (ok) {
        ok = exportGemMetafile(nullptr, &clipboardSourceFrame(), &f, 0, 1) == 1;
        ok = vyrFileClose(&f) && ok;
    }
    if (!ok) {
        if (path && *path) vyrFileDelete(path);
        vyrAlert(kAlertCannotWriteFile, 1, path ? path : "");
        return 0;
    }
    if (!vyrClipPutFile(path, kGraphicClipboardFormat, 1)) return 0;
    // The other programs' formats; each driver reports its own failure.
    if (exportWindowsMetafile(nullptr, path, 0) != 1 || !vyrClipPutFile(path, kVyrClipWmf, 0)) {
        vyrFileDelete(path);
        return 0;
    }
    return exportBitmap(nullptr, nullptr, nullptr, kPngDepth, kPngResolution, 1) == 1 ? 1 : 0;
}

int pasteFromSystemClipboard(DrawingDoc *doc) {
    if (!doc || !doc->window || !doc->objects) return 0;
    struct Offer {
        Kind kind;
        const char *format;
        int16_t flags;
    };
    // Our own format first; another that cannot be had gives way to the next.
    static constexpr Offer kOffers[] = {
        {Kind::gem, kGraphicClipboardFormat, 1}, {Kind::wmf, kVyrClipWmf, 0}, {Kind::met, kVyrClipMetafile, 0}};
    char path[kVyrClipFileMax] = "";
    const Offer *fetched = nullptr;
    bool offered = false;
    for (const Offer &o : kOffers) {
        if (!vyrClipHasFormat(o.format)) continue;
        offered = true;
        if (vyrClipGet(path, o.format, o.flags)) {
            fetched = &o;
            break;
        }
    }
    if (!fetched) {
        if (offered) vyrAlert(kAlertClipboardNotFetched, 0);
        return 0;
    }
    if (!looksLike(fetched->kind, path)) {
        vyrFileDelete(path);
        vyrAlert(kAlertClipboardNotAPicture, 0);
        return 1;
    }
    const int32_t before = drawingObjectCount(doc);
    if (!readPasted(doc, fetched->kind, path)) return 0;
    // A picture that left nothing behind has not changed the drawing.
    if (drawingObjectCount(doc) != before) doc->modified = 1;
    vyrWinRedraw(doc->window, nullptr);
    return 1;
}
