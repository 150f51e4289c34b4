#pragma once

#include <QString>

// A folder of this run's own inside another folder (".talvaro-run-XXXXXX"), for files that
// keep their usual names but must not be shared with another copy of the program running on
// the same folder. It is made on first use, new (never a folder or link that was there) and
// readable by its owner alone, and removed with its files when this goes. The run holds a
// lock on it for as long as it lives, so a folder whose lock is free was left by a run that
// was killed: such folders are removed when the next run makes its own. One thread at a time.
class RunFolder
{
public:
    explicit RunFolder(QString parent);
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    // The folder, ending with "/"; made on the first call. Throws std::runtime_error, naming
    // the parent folder, when no folder can be made there.
    QString path() const;

private:
    QString m_parent;
    mutable QString m_path;
    mutable int m_fd = -1; // the open folder, holding its lock
};

// Removes the run folders in `parent` that no running copy holds (with the files in them),
// leaving anything else alone. Returns how many went.
int sweepEndedRunFolders(const QString &parent);
