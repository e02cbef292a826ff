/*
 * Classifies a path by its extension alone: the extension is cut from the path, raised to upper
 * case and compared with a fixed table, and nothing here opens the file.
 */
#include "layer/core/vyrfiletype.h"

#include <cstring>

#include "layer/core/vyrpath.h"

namespace {

struct FileTypeEntry {
    const char *extension;
    FileType type;
};

// Several extensions may share one type, as TXT, ASC and PRN do. The first match wins, so a second
// entry for an extension would have no effect.
constexpr FileTypeEntry kFileTypes[] = {
    {"ZGF", kFileTypeZgf}, {"KTL", kFileTypeKtl},     {"GEM", kFileTypeGem},     {"WMF", kFileTypeWmf},
    {"ZTF", kFileTypeZtf}, {"KGE", kFileTypeKge},     {"EXE", kFileTypeProgram}, {"COM", kFileTypeProgram},
    {"OBJ", kFileTypeObj}, {"CSV", kFileTypeCsv},     {"DIF", kFileTypeDif},     {"PAL", kFileTypePal},
    {"ZFO", kFileTypeZfo}, {"ZLO", kFileTypeZlo},     {"TXT", kFileTypeText},    {"ASC", kFileTypeText},
    {"PRN", kFileTypeText}, {"ZCD", kFileTypeZcd},    {"WKS", kFileTypeWks},     {"WK1", kFileTypeWk1},
    {"DBF", kFileTypeDbf}, {"WK3", kFileTypeWk3},     {"XLS", kFileTypeXls},     {"ZPJ", kFileTypeZpj},
    {"MET", kFileTypeMet}, {"CLP", kFileTypeClp},     {"PS", kFileTypePs},       {"PLT", kFileTypePlt},
    {"AI", kFileTypeAi},   {"BMP", kFileTypeBmp},     {"TIF", kFileTypeTif},     {"PCX", kFileTypePcx},
    {"EPS", kFileTypeEps}, {"RSC", kFileTypeRsc},     {"STR", kFileTypeStr},
};

}  // namespace

FileType vyrFileType(const char *path) {
    char extension[kVyrPathMax];
    vyrPathGetExt(path, extension);
    if (!extension[0]) return kFileTypeNone;
    // Folds ASCII letters, so "bmp" and "Bmp" both find "BMP"; table entries must be upper case to
    // match.
    for (char *c = extension; *c; ++c)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
    for (const auto &entry : kFileTypes)
        if (std::strcmp(extension, entry.extension) == 0) return entry.type;
    return kFileTypeNone;
}
