#include "app/chart/griddata.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/worksheet/tablefile.h"
#include "layer/core/vyralert.h"
#include "layer/core/vyrfile.h"
#include "layer/core/vyrfiletype.h"
#include "layer/core/vyrpath.h"
#include "layer/core/vyrrsrc.h"
#include "resources/zelk_ids.h"

namespace {

int64_t g_failAfter = -1;
char g_directory[kFileDialogPathMax] = "";

template <class... A>
void appendf(std::string &out, const char *format, A... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n) + 1);
    std::snprintf(out.data() + at, static_cast<size_t>(n) + 1, format, args...);
    out.resize(at + static_cast<size_t>(n));
}

const char *titleOf(const std::optional<std::string> &t) { return t ? t->c_str() : ""; }

int16_t textFilesOnly(const char *name, int16_t) { return vyrFileType(name) == kFileTypeText ? 1 : 0; }

// A name beside the target that no file has yet.
bool writeAll(VyrFile *file, const std::string &text, int64_t failAfter) {
    constexpr size_t kPiece = 1 << 16;
    for (size_t at = 0; at < text.size(); at += kPiece) {
        const size_t count = std::min(kPiece, text.size() - at);
        if (failAfter >= 0 && static_cast<int64_t>(at + count) > failAfter) return false;
        if (!vyrFileWrite(file, text.data() + at, static_cast<int32_t>(count))) return false;
    }
    return true;
}

}  // namespace

void failGridDataWriteAfter(int64_t bytes) { g_failAfter = bytes; }

int16_t chooseGridDataFile(std::string *path) {
    if (!hasWorksheetFileDialog()) return 0;
    const char *filters[] = {vyrGetString(kStrFilterText)};
    FileRequest request{};
    request.title = vyrGetString(kStrExportTitle);
    request.option = -1;
    request.filterCount = 1;
    request.filterNames = filters;
    request.filterCallback = textFilesOnly;
    char name[kFileDialogPathMax];
    std::snprintf(name, sizeof name, "%s", vyrGetString(kStrGridDataFileName));
    if (!askWorksheetFile(&request, g_directory, name) || !name[0]) return 0;
    *path = !g_directory[0] ? std::string(name) : vyrPathChosen(g_directory, name);
    return 1;
}

std::string gridDataText(const ChartDef *chart) {
    const ChartGrid &g = chart->grid;
    std::string out;
    if (!g.present() || g.rows < 1 || g.columns < 1) return out;
    auto value = [&g](int32_t row, int32_t column) {
        return g.values[static_cast<size_t>(row) * (static_cast<size_t>(g.columns) + 1) + static_cast<size_t>(column)];
    };
    appendf(out, "\" \" \"%s@X\"", titleOf(g.x));
    appendf(out, " \"%s\"", titleOf(g.y));
    for (int32_t c = 1; c < chart->data.columnCount; ++c) out += " \" \"";
    out += "\r\n";
    for (int32_t j = 1; j < g.rows; ++j) {
        out += "\" \" ";
        appendf(out, " %f", value(j, g.columns));
        for (int32_t c = 1; c < g.columns; ++c) appendf(out, " %f", value(j, c));
        out += "\r\n";
    }
    appendf(out, "\"%s@Z\" \" \"", titleOf(g.extra));
    for (int32_t c = 1; c < g.columns; ++c) appendf(out, " %f", value(g.rows, c));
    out += "\r\n";
    return out;
}

int16_t writeGridDataFile(const ChartDef *chart, const char *path) {
    const int64_t failAfter = std::exchange(g_failAfter, -1);
    const std::string text = gridDataText(chart);
    VyrFileBeside out(path && *path ? path : "");
    bool ok = path && *path && out.file();
    if (ok) ok = writeAll(out.file(), text, failAfter) && out.replace();
    if (!ok) {
        vyrAlert(kAlertCannotWriteFile, 1, path ? path : "");
        return 0;
    }
    return 1;
}
