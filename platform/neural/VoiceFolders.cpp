/*
 * Finds where neural voices live and lists them. roots() puts the user's folder before the
 * system's. find() walks each root's subfolders in name order, describing each one with
 * describeVoiceFolder, and skips any name an earlier root already gave, so a user voice hides a
 * system voice of the same name.
 */
#include "platform/neural/VoiceFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QStandardPaths>

namespace VoiceFolders {

namespace {

// A voice folder holds a handful of files; more folders than this in a root are not looked at.
constexpr int kMostFolders = 1000;

} // namespace

QString userRoot()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/" TALVARO_COMPANY "/" TALVARO_PRODUCT "/voices"));
}

QString systemRoot()
{
    // The program lives in PREFIX/lib/talvaro.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../../share/talvaro/voices"));
}

QStringList roots()
{
    return {userRoot(), systemRoot()};
}

Found find(const QStringList &roots)
{
    Found found;
    QSet<QString> names;
    for (const QString &root : roots) {
        // The sorted list is cut at kMostFolders, so only the first thousand names are described.
        const QStringList folders =
            QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name).mid(0, kMostFolders);
        for (const QString &name : folders) {
            if (names.contains(name))
                continue;
            // A name is claimed only by a folder that describes well: a broken user folder leaves
            // the system's voice of that name visible and adds to problems.
            std::variant<NeuralVoice, QString> voice = describeVoiceFolder(QDir(root).absoluteFilePath(name));
            if (auto *problem = std::get_if<QString>(&voice)) {
                found.problems << *problem;
                continue;
            }
            names.insert(name);
            found.voices.push_back(std::get<NeuralVoice>(std::move(voice)));
        }
    }
    return found;
}

} // namespace VoiceFolders
