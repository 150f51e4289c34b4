#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Documents made by the tests themselves: zip packages (libzip), PDFs (QPdfWriter).
namespace DocumentFixtures {

// A zip file of the given entries (name, bytes), deflated.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries);
// A PDF with one page per entry; an empty entry is a page without text.
bool writePdf(const QString &path, const QStringList &pageTexts);
// An executable shell script.
bool writeScript(const QString &path, const QByteArray &script);

} // namespace DocumentFixtures
