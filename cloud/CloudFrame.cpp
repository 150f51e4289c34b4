#include "cloud/CloudFrame.h"

#include "app/shell/MemoEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr qint64 ServiceTextLimit = 4096;
}

CloudFrame::CloudFrame(FrameHost &host, Kind kind, QWidget *parent) : FrameBase(host, kind, parent) {}

QWidget *CloudFrame::buildCounterRow()
{
    QWidget *row = makeRow(QStringLiteral("Panel3"), 24);
    counterLabel()->setParent(row);
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    row->layout()->addWidget(counterLabel());
    return row;
}

QWidget *CloudFrame::buildButtonRow(const QString &panelName, const char *sendName)
{
    QWidget *row = makeRow(panelName, 34);
    const auto button = [row](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromLatin1(caption), row);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(100);
        row->layout()->addWidget(b);
        return b;
    };
    m_send = button(sendName, "Send");
    m_play = button("Button19", "Play");
    m_save = button("Button18", "Save...");
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    m_play->hide();
    m_save->hide();
    // The service requests are wired in with the cloud commands; until then Send is off.
    m_send->setEnabled(false);
    return row;
}

void CloudFrame::translateButtons()
{
    m_send->setText(translate("Send"));
    m_play->setText(translate("Play"));
    m_save->setText(translate("Save..."));
}

void CloudFrame::onCounterChanged(qint64 length)
{
    QPalette p = counterLabel()->palette();
    const QColor normal = palette().color(QPalette::WindowText);
    p.setColor(QPalette::WindowText, length > ServiceTextLimit ? QColor(Qt::red) : normal);
    counterLabel()->setPalette(p);
}
