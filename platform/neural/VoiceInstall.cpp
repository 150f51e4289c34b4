/*
 * Installs a voice whole or not at all. importFolder first checks that the source looks like a
 * voice, gets a hidden staging folder from makeStaging and copies everything into it. commit then
 * makes a Piper voice ready (tokens.txt, missing model metadata), describes the folder and renames
 * it to the voice's name. commit removes the staging folder on each failing path. remove drops a
 * linked voice's link alone, or a real voice folder with all it holds.
 */
#include "platform/neural/VoiceInstall.h"

#include "platform/neural/PiperPreparation.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>

namespace VoiceInstall {

namespace {

// The most files a Kokoro pack's folders hold (espeak-ng's data is about 400).
constexpr int kMostFiles = 5000;

// Leaves the voice default-constructed; only Installed carries one.
Result failed(Result::Status status, const QString &message)
{
    Result r;
    r.status = status;
    r.message = message;
    return r;
}

// The Piper model in the folder: the one NAME.onnx that has a NAME.onnx.json.
QString piperModel(const QDir &folder)
{
    // Only models with a description count. A folder with a.onnx, a.onnx.json and b.onnx gives
    // "a.onnx". Two described models give empty, because the folder is then not one Piper voice.
    QStringList described;
    for (const QString &model : folder.entryList({QStringLiteral("*.onnx")}, QDir::Files, QDir::Name)) {
        if (folder.exists(model + QStringLiteral(".json")))
            described << model;
    }
    return described.size() == 1 ? described.front() : QString();
}

// Adds what the engine reads to a Piper voice in `folder`; empty, or why it cannot.
QString preparePiper(const QDir &folder)
{
    // An empty model name means zero or several described models; both stop preparation here.
    const QString model = piperModel(folder);
    if (model.isEmpty())
        return QStringLiteral("the folder holds no Piper voice (NAME.onnx with NAME.onnx.json)");
    QFile json(folder.absoluteFilePath(model + QStringLiteral(".json")));
    // The size check comes before readAll, so an outsized description is refused rather than
    // loaded whole.
    if (!json.open(QIODevice::ReadOnly) || json.size() > NeuralVoiceLimits::TextBytes)
        return QStringLiteral("%1.json cannot be read").arg(model);
    // A description that does not parse yields an empty object; tokensFor and metadataFor then
    // report what they miss.
    const QJsonObject description = QJsonDocument::fromJson(json.readAll()).object();
    QString problem;
    // A tokens.txt already in the folder is kept as it is; one is only written when absent.
    if (!folder.exists(QStringLiteral("tokens.txt"))) {
        const std::optional<QByteArray> tokens = PiperPreparation::tokensFor(description, &problem);
        if (!tokens)
            return problem;
        QFile out(folder.absoluteFilePath(QStringLiteral("tokens.txt")));
        // A short write or failed flush is a failure. Any partial file stays in staging, which
        // commit then removes.
        if (!out.open(QIODevice::WriteOnly) || out.write(*tokens) != tokens->size() || !out.flush())
            return QStringLiteral("tokens.txt cannot be written: %1").arg(out.errorString());
    }
    QFile onnx(folder.absoluteFilePath(model));
    // Opened for writing too, because the missing metadata is appended to the model file itself.
    if (!onnx.open(QIODevice::ReadWrite))
        return QStringLiteral("%1 cannot be read: %2").arg(model, onnx.errorString());
    // The keys the model already carries; an unreadable model is refused here.
    const std::optional<std::vector<QByteArray>> keys = PiperPreparation::metadataKeys(onnx);
    if (!keys)
        return QStringLiteral("%1 is no ONNX model").arg(model);
    PiperPreparation::Entries missing;
    const std::optional<PiperPreparation::Entries> wanted =
        PiperPreparation::metadataFor(description, &problem);
    if (!wanted)
        return problem;
    // An entry whose key the model already has is left alone, so only absent keys are appended.
    for (const auto &entry : *wanted) {
        if (std::find(keys->begin(), keys->end(), entry.first) == keys->end())
            missing.push_back(entry);
    }
    const QByteArray appended = PiperPreparation::encodeMetadata(missing);
    // The new entries go after the model's last byte; nothing before them is rewritten.
    if (!onnx.seek(onnx.size()) || onnx.write(appended) != appended.size() || !onnx.flush())
        return QStringLiteral("%1 cannot be written: %2").arg(model, onnx.errorString());
    return {};
}

// Hidden folders a killed program left half filled go once they are a day old: no copy of the
// program still fills one after so long, and a voice's files are large.
void sweepStaging(const QString &root)
{
    // The cut-off is in UTC so that a zone or clock-shift change does not move it.
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    // Hidden is needed because the names start with a dot. NoSymLinks keeps a link named
    // .partial-* from leading the sweep into a folder elsewhere.
    const QFileInfoList left = QDir(root).entryInfoList({QStringLiteral(".partial-*")},
                                                        QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &folder : left) {
        if (folder.lastModified().toUTC() < dayAgo)
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

// Copies the files of `from` (and its folders, for a Kokoro pack) into `to`.
QString copyAll(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // Files and folders both count, and the check comes before each entry. So 5001 entries are
    // copied and a 5002nd fails the copy.
    for (int count = 0; it.hasNext(); ++count) {
        if (count > kMostFiles)
            return QStringLiteral("the folder holds too many files for a voice");
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A link to a file is copied as the file (a model cache keeps its files so); a link to
        // a folder is not followed: it could lead anywhere, this folder too.
        if (info.isSymLink() && !info.isFile())
            continue;
        // The relative path keeps the layout: from/espeak-ng-data/x lands at to/espeak-ng-data/x.
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (info.isDir() ? !QDir().mkpath(target) : !QFile::copy(path, target))
            return QStringLiteral("%1 cannot be copied").arg(QDir::toNativeSeparators(path));
    }
    return {};
}

} // namespace

bool isUsableName(const QString &name)
{
    // A leading dot rules out ".", ".." and the hidden staging folders, so a voice name can never
    // be mistaken for one. "a/b" fails on the separator. The length counts UTF-16 units.
    return !name.isEmpty() && name.size() <= 200 && !name.startsWith(u'.') && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

QString makeStaging(const QString &root, QString *problem)
{
    // Makes the root and its parents when they are missing.
    if (!QDir().mkpath(root)) {
        *problem = QStringLiteral("The voice folder %1 cannot be made.").arg(QDir::toNativeSeparators(root));
        return {};
    }
    // Swept before the new folder is made; a fresh one is never a day old.
    sweepStaging(root);
    // The Xs become a unique suffix, and the leading dot hides the folder from the voice list.
    QTemporaryDir staging(root + QStringLiteral("/.partial-XXXXXX"));
    if (!staging.isValid()) {
        *problem = staging.errorString();
        return {};
    }
    // Without this, the QTemporaryDir destructor would delete the folder on return and the caller
    // would get a path to nothing.
    staging.setAutoRemove(false);
    return staging.path();
}

Result commit(const QString &staging, const QString &root, const QString &name)
{
    // Runs on every return. After a successful rename the staging path no longer exists, so
    // nothing is removed.
    const auto cleanUp = qScopeGuard([&] {
        if (QFileInfo::exists(staging))
            QDir(staging).removeRecursively();
    });
    if (!isUsableName(name))
        return failed(Result::Status::NotAVoice, QStringLiteral("\"%1\" cannot name a voice.").arg(name));
    const QString target = QDir(root).absoluteFilePath(name);
    // Checked early for a clear message; the rename below still fails if a voice of that name
    // appears meanwhile.
    if (QFileInfo::exists(target))
        return failed(Result::Status::Exists,
                      QStringLiteral("A voice called \"%1\" is installed already.").arg(name));
    const QDir folder(staging);
    // voices.bin marks a Kokoro pack, which needs no preparation.
    if (!folder.exists(QStringLiteral("voices.bin"))) {
        const QString problem = preparePiper(folder);
        if (!problem.isEmpty())
            return failed(Result::Status::NotAVoice,
                          QStringLiteral("\"%1\" is no voice that can be used: %2.").arg(name, problem));
    }
    // Described where it is, so nothing unusable ever takes the voice's name.
    const std::variant<NeuralVoice, QString> described = describeVoiceFolder(staging);
    if (const auto *problem = std::get_if<QString>(&described))
        return failed(Result::Status::NotAVoice, *problem);
    // Staging lies inside root, so this is a rename within one folder, not a copy. A target that
    // exists now means another install took the name first, hence Exists rather than Failed.
    if (!QDir().rename(staging, target))
        return failed(QFileInfo::exists(target) ? Result::Status::Exists : Result::Status::Failed,
                      QStringLiteral("The voice \"%1\" cannot be put into %2.")
                          .arg(name, QDir::toNativeSeparators(root)));
    // Read again where it now lies; it may have gone or changed in the meantime.
    std::variant<NeuralVoice, QString> installed = describeVoiceFolder(target);
    if (const auto *problem = std::get_if<QString>(&installed))
        return failed(Result::Status::Failed, *problem);
    Result r;
    r.status = Result::Status::Installed;
    // Moved out of the variant; the check above ensures it holds a voice.
    r.voice = std::get<NeuralVoice>(std::move(installed));
    return r;
}

bool remove(const QString &root, const QString &name)
{
    const QString path = QDir(root).absoluteFilePath(name);
    const QFileInfo info(path);
    // Removes only the link; the files it leads to are untouched.
    if (info.isSymLink())
        return QFile::remove(path);
    // A name that is not there gives false.
    return info.exists() && QDir(path).removeRecursively();
}

Result importFolder(const QString &source, const QString &root)
{
    const QFileInfo info(source);
    if (!info.isDir())
        return failed(Result::Status::NotAVoice,
                      QStringLiteral("%1 is no folder.").arg(QDir::toNativeSeparators(source)));
    const QString name = info.fileName();
    const QDir folder(info.absoluteFilePath());
    // A quick look at the source before anything is copied, so a folder that is plainly no voice
    // costs no copy. commit checks thoroughly later.
    if (!folder.exists(QStringLiteral("voices.bin")) && piperModel(folder).isEmpty())
        return failed(
            Result::Status::NotAVoice,
            QStringLiteral("%1 holds no voice: neither a Piper voice (NAME.onnx with NAME.onnx.json) "
                           "nor a Kokoro pack (with voices.bin).")
                .arg(QDir::toNativeSeparators(source)));
    // Checked before copying so a taken name costs no copy; commit checks again.
    if (QFileInfo::exists(QDir(root).absoluteFilePath(name)))
        return failed(Result::Status::Exists,
                      QStringLiteral("A voice called \"%1\" is installed already.").arg(name));
    QString problem;
    const QString staging = makeStaging(root, &problem);
    if (staging.isEmpty())
        return failed(Result::Status::Failed, problem);
    problem = copyAll(info.absoluteFilePath(), staging);
    if (!problem.isEmpty()) {
        // commit is not reached on this path, so the staging folder is removed here.
        QDir(staging).removeRecursively();
        return failed(Result::Status::Failed, problem);
    }
    // From here, commit owns the staging folder and removes it whatever the result.
    return commit(staging, root, name);
}

} // namespace VoiceInstall
