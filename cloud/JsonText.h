#pragma once

#include <QString>

// Text rules of the cloud requests: request bodies are joined from fixed fragments and
// values, with the values escaped here; keys and service texts are trimmed here.

// Escapes a text for a JSON string value: backspace, tab, line feed, form feed, carriage
// return, quotation mark and backslash as their two-character escapes, every other
// control character below 32 as \u00XX (so a body is always valid JSON); everything
// else, "/" and characters above 127 included, as it is.
QString JsonEscape(const QString &text);

// Removes leading and trailing characters whose code is 32 or less.
QString trimControls(const QString &text);

// "A" to "Z" become "a" to "z"; every other character stays.
QString lowerAscii(const QString &text);

// The text with every occurrence of the key replaced, so a service that echoes the key
// back does not put it on the screen. Keys shorter than 6 characters are not searched
// for (they would blank out ordinary words).
QString withoutKey(const QString &text, const QString &key);

// A server's text as a box shows it: at most its first ServerTextLimit bytes, decoded
// as UTF-8 without a character cut in half, with "..." after a text that was cut. (Boxes
// show it as plain text: a server's markup never becomes a link.)
inline constexpr qsizetype ServerTextLimit = 4096;
QString serverText(const QByteArray &bytes);

// The editor's text as the services get it: every paragraph followed by CR LF, the last
// one included; an empty editor gives an empty text.
QString lineForm(const QString &plainText);
