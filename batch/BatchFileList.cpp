/*
 * Builds the batch window's two-column table of documents (path, size) and keeps it mirrored in
 * the list file. The constructor restores the saved rows, and every change made through
 * appendFiles, deleteSelected or clearRows writes the whole list back with ListeKaydet. While
 * locked, those three leave the rows as they are and the Delete action is disabled. markFailed and
 * clearMarks only touch the first cell's icon, tooltip and accessible description, which paths()
 * never reads, so a run's failure marks never reach the list file.
 */
#include "batch/BatchFileList.h"

#include "batch/BatchList.h"
#include "core/TextCatalogue.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MenuCaptions.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>

// The table starts with no rows and two columns: 0 holds the path and 1 holds the size text.
BatchFileList::BatchFileList(const TextCatalogue &catalogue, QString listFile, QWidget *parent)
    : QTableWidget(0, 2, parent), m_listFile(std::move(listFile)), m_menu(new QMenu(this))
{
    const TextCatalogue &c = catalogue;
    setObjectName(QStringLiteral("ListView1"));
    setAccessibleName(c.translate("Files"));
    setHorizontalHeaderLabels({c.translate("Filename"), c.translate("Size (bytes)")});
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Rows as tight as a list's, not a spreadsheet's.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    viewport()->setAcceptDrops(true);

    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    m_delete = MenuCaptions::addItem(m_menu, "Delete1", uiText("&Delete"));
    m_menu->addSeparator();
    m_selectAll = MenuCaptions::addItem(m_menu, "SelectAll1", uiText("Select &All"));
    MenuCaptions::translate(m_menu, c);
    // The keys work on the list itself, without the menu.
    m_delete->setShortcut(QKeySequence::Delete);
    m_selectAll->setShortcut(QKeySequence::SelectAll);
    // WidgetShortcut makes the keys fire only while the table has focus, and an action's shortcut
    // is only live once the action is added to a widget, hence addAction.
    for (QAction *a : {m_delete, m_selectAll}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        addAction(a);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(viewport()->mapToGlobal(at)); });
    connectGuarded(m_delete, &QAction::triggered, this, [this] { deleteSelected(); });
    connect(m_selectAll, &QAction::triggered, this, &QTableWidget::selectAll);

    // Restoring goes through appendRow, not appendFiles, so loading does not write the file back
    // straight away.
    ListeGeriYukle();
}

QStringList BatchFileList::paths() const
{
    QStringList out;
    for (int row = 0; row < rowCount(); ++row)
        out.append(item(row, 0)->text());
    return out;
}

void BatchFileList::appendRow(const QString &path)
{
    const int row = rowCount();
    insertRow(row);
    setItem(row, 0, new QTableWidgetItem(path));
    auto *size = new QTableWidgetItem(BatchList::sizeText(path));
    size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItem(row, 1, size);
}

QStringList BatchFileList::appendFiles(const QStringList &files)
{
    QStringList refused;
    // An empty request or a locked list returns with nothing refused and does not rewrite the list
    // file.
    if (files.isEmpty() || m_locked)
        return refused;
    for (const QString &file : files) {
        if (BatchList::storable(file))
            appendRow(file);
        else
            refused.append(file);
    }
    // Saves even when every file was refused. If save throws, the new rows stay on screen while
    // the file keeps the old list.
    ListeKaydet();
    return refused;
}

void BatchFileList::deleteSelected()
{
    if (m_locked)
        return;
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return;
    // The rows are removed from the bottom up so that earlier removals do not shift rows still to
    // come. With rows 1 and 3 selected, 3 goes first and then 1; in the other order, removing 1
    // would move the old row 3 to 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        removeRow(row);
    ListeKaydet();
}

void BatchFileList::clearRows()
{
    if (m_locked)
        return;
    setRowCount(0);
    ListeKaydet();
}

void BatchFileList::setLocked(bool locked)
{
    m_locked = locked;
    // Only Delete is disabled, because Select All changes the selection and not the rows.
    m_delete->setEnabled(!locked);
}

void BatchFileList::markFailed(int row, const QString &reason)
{
    // A row with no first cell (out of range) is skipped quietly.
    if (QTableWidgetItem *cell = item(row, 0)) {
        cell->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        cell->setToolTip(reason);
        cell->setData(Qt::AccessibleDescriptionRole, reason);
    }
}

void BatchFileList::clearMarks()
{
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem *cell = item(row, 0);
        cell->setIcon(QIcon());
        cell->setToolTip(QString());
        cell->setData(Qt::AccessibleDescriptionRole, QVariant());
    }
}

void BatchFileList::ListeKaydet()
{
    BatchList::save(m_listFile, paths());
}

void BatchFileList::ListeGeriYukle()
{
    for (const QString &path : BatchList::load(m_listFile))
        appendRow(path);
}
