// fuzz-libs: app_shell
// Bytes as a chart-definition record read into a new definition, bounded by
// the input's end; what was read is written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/chart/chartdef.h"
#include "app/chart/chartrecord.h"
#include "fuzz/drawing_fuzz.h"
#include "layer/core/vyrfile.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pfSetMessageBoxHook(drawingfuzz::answerDefault);
    vyrRsrcOpen((pfProgramDir() + "/../bin/ZELK.LIB").c_str());
    std::atexit([] { vyrRsrcClose(); });
    drawingfuzz::path() = drawingfuzz::temporaryName(".kcg");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &in = drawingfuzz::path(), out = in + ".out";
    VyrFile f{};
    if (drawingfuzz::writeInput(data, size) && vyrFileOpen(&f, in.c_str(), 'r')) {
        ChartDef chart;
        if (readChartDef(&chart, &f, static_cast<int32_t>(size))) {
            VyrFile again{};
            if (vyrFileCreate(&again, out.c_str())) {
                writeChartDef(&chart, &again);
                vyrFileClose(&again);
            }
        }
        vyrFileClose(&f);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
