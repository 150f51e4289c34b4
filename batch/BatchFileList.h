#pragma once

#include <QString>
#include <QStringList>
#include <QTableWidget>

class QAction;
class QMenu;
class TextCatalogue;

// The batch window's list of documents (ListView1): one row per file with its full path
// and its size, kept in the list file at every change. Rows may repeat. Its context menu
// holds "Delete" and "Select All" (also on the Delete key and Ctrl+A). A run marks the rows
// that failed; while it goes on the list is locked.
class BatchFileList : public QTableWidget
{
    Q_OBJECT
public:
    // listFile: the full path of "batchlist.txt"; the rows it holds are restored.
    BatchFileList(const TextCatalogue &catalogue, QString listFile, QWidget *parent);

    QStringList paths() const;
    // Appends the files in order and saves the list. Names that the list file cannot keep
    // (line breaks) are left out and returned.
    QStringList appendFiles(const QStringList &files);
    void deleteSelected(); // Delete1Click
    void clearRows();      // Button4Click

    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    void markFailed(int row, const QString &reason);
    void clearMarks();

    QMenu *contextMenu() const { return m_menu; } // PopupMenu1
    QAction *deleteAction() const { return m_delete; }
    QAction *selectAllAction() const { return m_selectAll; }

private:
    void appendRow(const QString &path);
    void ListeKaydet();    // "save the list"
    void ListeGeriYukle(); // "restore the list"

    QString m_listFile;
    bool m_locked = false;
    QMenu *m_menu;
    QAction *m_delete;    // Delete1
    QAction *m_selectAll; // SelectAll1
};
