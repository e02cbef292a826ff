// Plain text and CSV.
#include <string_view>
#include <vector>

#include "app/worksheet/import.h"
#include "app/worksheet/import_lines.h"

int importTextData(ImportRun &run, const uint8_t *data, size_t size) {
    ImportTextReader reader{data, size, 0};
    ImportLineSink sink(run, run.options.titleLine != 0);
    std::string_view line, field;
    std::vector<std::string_view> fields;
    while (readTextLineView(reader, line)) {
        if (!run.advance(reader.pos)) return 0;
        fields.clear();
        TextFieldCursor cursor;
        while (nextTextFieldView(cursor, line, run.options.separator, field)) fields.push_back(field);
        if (!sink.addLine(fields)) return 0;
    }
    return sink.finish();
}
