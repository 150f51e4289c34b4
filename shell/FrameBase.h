#pragma once

#include "platform/UiText.h"

#include <QList>
#include <QWidget>
#include <functional>

class FrameHost;
class MemoEditor;
class QLabel;
class QVBoxLayout;

// What every tab's frame has: the editor "Memo1", the counter "LabelCounter", the
// option rows that View > "Options" hides, and the kind's button row whose name
// ("PanelClassic", "PanelOpenAI", "PanelReplicate") tells the kind.
class FrameBase : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Classic, OpenAI, Replicate };

    FrameBase(FrameHost &host, Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The frame's index in the window's frame table.
    int tag() const { return m_tag; }
    void setTag(int tag);

    MemoEditor *memo() const { return m_memo; }
    QLabel *counterLabel() const { return m_counter; }

    // Puts the captions and hints through the window's text catalogue.
    virtual void translateCaptions() = 0;
    // Shows or hides the option rows; shown rows stand in their designed order.
    void setOptionRowsVisible(bool visible);
    bool optionRowsVisible() const;
    // Every row below the editor, top to bottom.
    QList<QWidget *> rowsInOrder() const;

    // Puts text into the editor as a new tab does: no change event, the counter set
    // to the text's length, everything selected.
    void setInitialText(const QString &text);
    // Recomputes the counter from the editor.
    void updateCounter();

protected:
    FrameHost &host() const { return m_host; }
    QString translate(const char *source) const;
    // The counter's colour after a change; the normal colour unless a kind says otherwise.
    virtual void onCounterChanged(qint64 length) { Q_UNUSED(length); }

    // Layout: the editor on top, then the rows in the order added. Option rows are
    // the ones View > "Options" hides.
    enum class Row { Option, Fixed };
    void addRow(QWidget *row, Row kind);
    // A row panel with a name, a fixed height and a horizontal layout.
    QWidget *makeRow(const QString &name, int height);
    // Names a label or button and gives it its English caption, which
    // translateMarkedCaptions() later puts through the catalogue.
    template <typename Widget> Widget *captioned(Widget *widget, const char *name, UiText caption)
    {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setText(QString::fromUtf8(caption.english));
        m_captions.append({caption, [widget](const QString &text) { widget->setText(text); }});
        return widget;
    }
    void translateMarkedCaptions();
    // Makes label the label of control: the label's mnemonic focuses it, and a screen
    // reader names the control after the label in the interface language.
    void nameByLabel(QLabel *label, QWidget *control);

private:
    void placeRows();
    void showCount(qint64 length);
    // A recount that settles while the initial text is untouched leaves its count alone.
    void settledCount();

    FrameHost &m_host;
    Kind m_kind;
    int m_tag = 0;
    MemoEditor *m_memo;
    QLabel *m_counter;
    QVBoxLayout *m_layout;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_optionRows;
    struct Caption
    {
        UiText text;
        std::function<void(const QString &)> setText;
    };
    QList<Caption> m_captions;
    QList<QPair<QLabel *, QWidget *>> m_labelled;
    bool m_initialCount = false;
};
