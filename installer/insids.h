#pragma once
// Texts and alerts of the installer's library that the engine uses.
#include "layer/core/vyralert.h"

// Texts.
constexpr StringId kInsTextCopyFrom = 0x00010002;   // label of the source file being copied
constexpr StringId kInsTextCopyTo = 0x00010003;     // label of its destination
constexpr StringId kInsTextRemoving = 0x00010004;   // status line of the removal, before the file
constexpr StringId kInsScriptName = 0x00010005;     // file name of the install script
constexpr StringId kInsLogName = 0x00010008;        // file name of the install log

// Alerts; the arguments they take follow each.
constexpr StringId kInsAlertInsertDisk = 0x0001000E;     // prompt %s, drive %s; answer 0 gives up
constexpr StringId kInsAlertInstalled = 0x00010010;      // -
constexpr StringId kInsAlertUpdated = 0x00010012;        // -
constexpr StringId kInsAlertFailed = 0x00010015;         // -
constexpr StringId kInsAlertCannotDelete = 0x00010018;   // file %s
constexpr StringId kInsAlertCannotRemove = 0x00010019;   // folder %s
constexpr StringId kInsAlertLowSpace = 0x0001001E;       // folder %s, free %lld, needed %lld (thousands of bytes); answer 0 goes on
constexpr StringId kInsAlertBadZip = 0x0001001F;         // zip file %s
constexpr StringId kInsAlertCannotRead = 0x00010020;     // source file %s
constexpr StringId kInsAlertCannotWrite = 0x00010021;    // destination file %s
constexpr StringId kInsAlertCannotCopy = 0x00010022;     // source file %s
constexpr StringId kInsAlertNoMemory = 0x15370001;       // -
constexpr StringId kInsAlertCannotOpenFile = 0x15370002; // file %s
constexpr StringId kInsAlertCannotReadFile = 0x15370003; // file %s
constexpr StringId kInsAlertCannotWriteLog = 0x15370004; // log file name %s
