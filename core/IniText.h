#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// Reading and editing one key of an INI text held as bytes (UTF-8), the way the Windows
// profile functions treat it: section and key names compared without regard to case,
// values trimmed of surrounding blanks, the first section and the first key of a name
// winning. An edit changes only the bytes of that one key; every other line, section,
// comment and line ending stays as it was. Every function takes one pass over the text and
// keeps nothing per line, so a file of millions of blank lines costs what its bytes cost.
namespace IniText {

// The value of key in section, or nothing when there is no such key.
std::optional<QString> value(const QByteArray &text, const QString &section, const QString &key);

// Every key of section with its value, as value() reads them, keyed by the name folded
// to one case (foldedName()).
QHash<QString, QString> values(const QByteArray &text, const QString &section);
QString foldedName(const QString &name);

// The text with key in section set to value: the key's line rewritten in place, else a
// new line at the end of the section, else a new section at the end of the text. Line
// breaks inside value would start new lines (a value could forge other keys), so each
// one is stored as a blank.
QByteArray withValue(const QByteArray &text, const QString &section, const QString &key,
                     const QString &value);

} // namespace IniText
