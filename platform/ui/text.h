// Texts at the Qt boundary. The system's texts are 8-bit Windows-1252 bytes;
// Qt wants QString. Every byte converts to one character and back, so a text
// such as "I\xB4m already working on something" round-trips byte for byte.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kivui {

// A null pointer gives the empty text.
QString ToQt(const char* text);
QString ToQt(std::string_view text);

// Characters that code page 1252 cannot hold become '?'.
std::string FromQt(const QString& text);

// Copies at most size - 1 bytes and a terminating zero into the buffer (nothing
// when size is 0). Returns the number of bytes copied, as GetWindowText does.
int FromQt(const QString& text, char* buffer, int size);

// Letter case changes that stay within code page 1252: a character whose
// other case the code page lacks (the micro sign's capital) is kept as it is,
// and no character becomes two (sharp s).
QString ToLower1252(const QString& text);
QString ToUpper1252(const QString& text);

}  // namespace kivui
