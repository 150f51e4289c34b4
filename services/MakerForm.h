#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// The URL-encoded forms the program posts to the maker's two services.
using FormFields = QList<std::pair<QString, QString>>;

namespace MakerForm {

// "name=value&name=value" in the given order, as application/x-www-form-urlencoded:
// UTF-8, letters, digits and "*-._" kept, a blank as "+", every other byte as "%XX".
QByteArray encode(const FormFields &fields);

// Removes every leading and trailing character whose code is 32 (space) or less.
QString trimmed(const QString &text);

} // namespace MakerForm
