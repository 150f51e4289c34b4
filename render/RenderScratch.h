#pragma once

#include <QString>
#include <vector>

// The hidden files a rendering works in, beside the file it makes: ".talvaro-XXXXXX.wav"
// and the like. Each is created new (never a name that exists, so never the user's file,
// whatever it is called) and locked while this holds it, so another rendering into the same
// folder can tell it from a file a killed rendering left behind (see
// sweepStaleRenderingFiles). What is still held is removed when this goes; a file moved into
// place is handed over first, so nothing removes the path it was moved away from later.
// One thread at a time.
class RenderScratch
{
public:
    // `target`: the file the rendering makes there, whose name no working file takes.
    RenderScratch(QString folder, QString target);
    ~RenderScratch();
    RenderScratch(const RenderScratch &) = delete;
    RenderScratch &operator=(const RenderScratch &) = delete;

    // A new empty file named .talvaro-XXXXXX<suffix>. Throws SpeechError when the folder
    // takes no file.
    QString make(const QString &suffix);
    // The file was moved (or will be removed by someone else): no longer this one's to remove.
    void handOver(const QString &path);

private:
    struct File
    {
        QString path;
        int lock = -1; // a descriptor holding the file's lock
    };
    void release(File &file, bool removeIt);

    QString m_folder;
    QString m_target;
    std::vector<File> m_files;
};

// Removes the hidden working files of this program in `folder` that a rendering killed
// on the way left behind: those no running rendering holds and that are older than this
// process. Returns how many went.
int sweepStaleRenderingFiles(const QString &folder);
