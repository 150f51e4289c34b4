#pragma once

#include "app/shell/FrameBase.h"

class QPushButton;

// What the two cloud kinds share: the counter row, the counter that turns red past
// 4096 characters (the services' own limit), and the Send / Play / Save... buttons.
class CloudFrame : public FrameBase
{
    Q_OBJECT
public:
    CloudFrame(FrameHost &host, Kind kind, QWidget *parent = nullptr);

    QPushButton *sendButton() const { return m_send; }
    QPushButton *playButton() const { return m_play; }
    QPushButton *saveButton() const { return m_save; }

protected:
    void onCounterChanged(qint64 length) override;

    QWidget *buildCounterRow();
    // The button row, named after the kind; Play and Save... start hidden.
    QWidget *buildButtonRow(const QString &panelName, const char *sendName);
    void translateButtons();

private:
    QPushButton *m_send = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_save = nullptr;
};
