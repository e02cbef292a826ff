#pragma once
// Private to the platform: the layer's 8-bit text as QString and back,
// through the table installed by pfSetCharset.
#include <QString>
#include <string>

#include "platform/pf_text.h"

// A null text gives an empty string; a negative length reads up to the terminator.
QString pfToQString(const char *text);
QString pfToQString(const char *text, int length);
std::string pfFromQString(const QString &s);
