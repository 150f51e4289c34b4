#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

// Files dropped anywhere on a window, its editors included, go to one handler instead
// of landing in an editor as their addresses. Text dropped on an editor is left to it.
class FileDrops : public QObject
{
    Q_OBJECT
public:
    FileDrops(QWidget *window, std::function<void(const QStringList &)> handler);
    ~FileDrops() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    std::function<void(const QStringList &)> m_handler;
};
