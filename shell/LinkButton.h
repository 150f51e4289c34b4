#pragma once

#include <QAbstractButton>

// A link the keyboard reaches in one Tab stop and opens with Enter or Space as well as a
// click: underlined text in the palette's link colour (or another foreground role), made
// light or dark enough to read against the background whatever the desktop's theme. A
// screen reader hears it as a link with its text as name. UI thread only.
class LinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit LinkButton(const QString &text, QWidget *parent = nullptr);

    // How far the text lies inside the button: room for the focus frame.
    static constexpr int textInset = 3;

    void setAlignment(Qt::Alignment alignment);
    void setWordWrap(bool on);
    // The colour the text is drawn in.
    QColor textColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int textFlags() const;
    QRect textRect() const;

    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_wordWrap = false;
};
