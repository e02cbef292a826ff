#pragma once
// The classification of a file by its extension, which decides how a
// dropped, opened or imported file is treated.
#include <cstdint>

// File types by extension; 0 for any other extension or none.
using FileType = int16_t;
constexpr FileType kFileTypeNone = 0;
constexpr FileType kFileTypeZgf = 1;
constexpr FileType kFileTypeKtl = 2;
constexpr FileType kFileTypeGem = 3;
constexpr FileType kFileTypeWmf = 4;
constexpr FileType kFileTypeZtf = 5;
constexpr FileType kFileTypeKge = 6;
constexpr FileType kFileTypeProgram = 7;
constexpr FileType kFileTypeObj = 8;
constexpr FileType kFileTypeCsv = 9;
constexpr FileType kFileTypeDif = 10;
constexpr FileType kFileTypePal = 11;
constexpr FileType kFileTypeZfo = 12;
constexpr FileType kFileTypeZlo = 13;
constexpr FileType kFileTypeText = 14;
constexpr FileType kFileTypeZcd = 15;
constexpr FileType kFileTypeWks = 16;
constexpr FileType kFileTypeWk1 = 17;
constexpr FileType kFileTypeDbf = 18;
constexpr FileType kFileTypeWk3 = 19;
constexpr FileType kFileTypeXls = 20;
constexpr FileType kFileTypeZpj = 21;
constexpr FileType kFileTypeMet = 22;
constexpr FileType kFileTypeClp = 23;
constexpr FileType kFileTypePs = 24;
constexpr FileType kFileTypePlt = 25;
constexpr FileType kFileTypeAi = 26;
constexpr FileType kFileTypeBmp = 27;
constexpr FileType kFileTypeTif = 28;
constexpr FileType kFileTypePcx = 29;
constexpr FileType kFileTypeEps = 30;
constexpr FileType kFileTypeRsc = 31;
constexpr FileType kFileTypeStr = 32;

FileType vyrFileType(const char *path);
