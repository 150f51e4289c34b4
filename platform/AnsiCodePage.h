#pragma once

#include <QByteArray>
#include <QString>

// The Windows ANSI code page that goes with a language, for text files written by
// programs that use the system's "ANSI" encoding (tables shipped for Windows).
namespace AnsiCodePage {

// 1252 for Western languages and for anything unknown; 1250, 1251, 1253 ... 1258, 874,
// 932, 936, 949, 950 where Windows uses them.
int forLanguage(int langId);

// Decodes text in the code page of langId; a UTF-8 or UTF-16 byte-order mark decides
// instead (and is not part of the result).
QString decodeAnsi(const QByteArray &bytes, int langId);

} // namespace AnsiCodePage
