#pragma once

#include "core/ListeningPlaces.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <optional>

class ClassicSpeech;
class FrameHost;
class QPlainTextEdit;

// Where speaking stopped in each document the user opened from a file into a Classic tab:
// kept in the settings folder (ListeningPlaces) when speech in it stops (and now and then while
// it goes on, so a crash loses little), and shown when the document is opened again: the caret
// at the sentence where it stopped and a line in the status bar, so that speaking from the
// caret goes on there. A document that was read to its end is forgotten. A text typed into a
// tab, or changed since it was read, is not tracked. UI thread.
class ResumePlaces : public QObject
{
    Q_OBJECT
public:
    ResumePlaces(FrameHost &host, ClassicSpeech &speech, const QString &settingsFolder,
                 QObject *parent = nullptr);
    // Keeps the place of speech under way.
    ~ResumePlaces() override;

    // DosyaAc read `text` from `path` into `editor`.
    void documentOpened(QPlainTextEdit *editor, const QString &path, const QString &text);

    const ListeningPlaces &store() const { return m_store; }

Q_SIGNALS:
    // The document's hash is known: from now on speech in it is remembered (tests wait for it).
    void documentTracked(QPlainTextEdit *editor);

private:
    struct Document
    {
        QString file;
        QByteArray hash;
    };
    struct Place
    {
        Document document;
        int position;
        bool inLastSentence; // speech stopping there has read the document to its end
    };

    void hashed(QPlainTextEdit *editor, const QString &file, const QByteArray &hash);
    // The document the editor holds, while its text is still the one read from the file.
    std::optional<Document> documentIn(const QPlainTextEdit *editor) const;
    void sentenceHeard(int markupPosition);
    void keep();

    FrameHost &m_host;
    ClassicSpeech &m_speech;
    ListeningPlaces m_store;
    QHash<const QObject *, Document> m_documents;
    std::optional<Place> m_place; // of the speech under way
    QElapsedTimer m_sinceKept;
    bool m_offerShown = false;
};
