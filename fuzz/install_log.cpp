// fuzz-libs: installer_lib
// Reads bytes as an install log and as a script: lines, words and the step
// the removal would take for each line, which must stay inside the target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "installer/inslog.h"
#include "installer/inspath.h"
#include "installer/insscript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    for (int endOptional = 0; endOptional < 2; ++endOptional) {
        VyrArray lines{};
        if (insSplitLines(&lines, bytes, size, endOptional) == 1) {
            for (int32_t i = 0; i < lines.count; ++i) {
                const char *line = static_cast<const char *>(vyrArrayAt(&lines, i));
                if (std::strlen(line) >= static_cast<size_t>(kInsLineSize) || std::strpbrk(line, "\n")) std::abort();
                std::string rel;
                LogStep step = insLogStep(line, &rel);
                if ((step == LogStep::File || step == LogStep::Directory) &&
                    (rel.empty() || rel[0] == '/' || !insRelativeSafe(rel)))
                    std::abort();
                char scratch[kInsLineSize];
                for (int16_t n = 1; n <= 9; ++n) {
                    if (std::strlen(scriptWord(scratch, line, n)) >= static_cast<size_t>(kInsLineSize)) std::abort();
                    scriptRest(line, n);
                }
                insAssocEntries(scratch);
            }
        }
        vyrArrayFree(&lines);
    }
    return 0;
}
