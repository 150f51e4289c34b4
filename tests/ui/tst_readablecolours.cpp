// What the user sees on light and dark themes, read from the rendered pixels: links at 4.5:1
// against their background, slider ticks, focus frames and the popup's close icon at 3:1.
// The colours are sampled from grabs of the real dialogs under the program's style.
#include "services/TNewVer.h"
#include "shell/Contrast.h"
#include "shell/LinkButton.h"
#include "shell/ReadableStyle.h"
#include "speech/ClassicFrame.h"
#include "support/ui/WindowFixture.h"
#include "ui/AboutBox.h"
#include "ui/TTranslateForm.h"
#include "ui/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <optional>

namespace {

QPalette darkTheme(QColor window, QColor text, QColor base, QColor highlight, QColor link)
{
    QPalette p(text, window, window.lighter(150), window.darker(150), window.lighter(120), text, Qt::white,
               base, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, link);
    p.setColor(QPalette::LinkVisited, link);
    return p;
}

QImage grabbed(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour most pixels have, of those counted.
QColor mostFrequent(const QHash<QRgb, int> &counts)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return QColor(best);
}

// The most frequent colour in area, leaving out one colour when given.
QColor mostFrequent(const QImage &image, const QRect &area, std::optional<QColor> leaveOut = std::nullopt)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c(image.pixel(x, y)); !leaveOut || c != *leaveOut)
                ++counts[c.rgb()];
    return mostFrequent(counts);
}

void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        qFatal("%s never became active", qPrintable(w->objectName()));
}

// What the focus changes in w: how many pixels change at 3:1 at least against what was there
// before (the contrast a focus frame must show), and how many a ring of one pixel around w has.
struct FocusMark
{
    int standingOut = 0;
    int ring = 0;
};

FocusMark focusMark(QWidget *w, QWidget *elsewhere)
{
    // The update popup shows itself after a moment, and may have taken the activation.
    showActive(w->window());
    elsewhere->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([elsewhere] { return elsewhere->hasFocus(); }))
        qFatal("%s never took the focus", qPrintable(elsewhere->objectName()));
    const QImage without = grabbed(w);
    w->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([w] { return w->hasFocus(); }))
        qFatal("%s never took the focus", qPrintable(w->objectName()));
    const QImage with = grabbed(w);
    FocusMark mark;
    mark.ring = 2 * (with.width() + with.height()) - 4;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (Contrast::ratio(QColor(with.pixel(x, y)), QColor(without.pixel(x, y))) >= Contrast::forLines)
                ++mark.standingOut;
    return mark;
}

// The main window, its About box and language chooser and an update popup, made under one
// theme.
struct Dialogs
{
    explicit Dialogs(const QPalette &theme)
    {
        QApplication::setPalette(theme);
        TAppForm &w = fx.start();
        about = std::make_unique<AboutBox>(w.appContext().catalogue, fx.shell, &w);
        chooser = std::make_unique<TTranslateForm>(w.appContext(), &w);
        popup = new TNewVer(w.appContext().catalogue, QStringLiteral("4.4"),
                            QUrl(QStringLiteral("https://orvelta.example/get")), fx.shell);
        // It shows itself a moment later, and the test platform makes it the active window.
        if (!QTest::qWaitFor([this] { return popup->isVisible() && popup->isActiveWindow(); }))
            qFatal("the popup never showed");
    }
    ~Dialogs() { delete popup.data(); }

    WindowFixture fx;
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<TTranslateForm> chooser;
    QPointer<TNewVer> popup;
};

QString ratioText(const QColor &a, const QColor &b)
{
    return QStringLiteral("%1 on %2: %3").arg(a.name(), b.name()).arg(Contrast::ratio(a, b), 0, 'f', 2);
}

// The focus changes at least as many pixels at 3:1 as a ring of one pixel around the
// control has: a frame that is seen, not a faint line or a tint.
void verifySeen(const FocusMark &mark, const char *what)
{
    QVERIFY2(mark.standingOut >= mark.ring,
             qPrintable(QStringLiteral("%1: %2 pixels changed at 3:1, a ring has %3")
                            .arg(QString::fromUtf8(what))
                            .arg(mark.standingOut)
                            .arg(mark.ring)));
}

} // namespace

class TestReadableColours : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ReadableStyle::install(); }
    void init() { m_standard = QApplication::style()->standardPalette(); }

    void themes_data()
    {
        QTest::addColumn<QPalette>("theme");
        QTest::newRow("dark, the toolkit's blue link")
            << darkTheme(0x353535, 0xffffff, 0x2a2a2a, 0x2a82da, 0x0000ff);
        QTest::newRow("dark, a desktop's own link")
            << darkTheme(0x31363b, 0xeff0f1, 0x232629, 0x3daee9, 0x2980b9);
        QTest::newRow("light") << QApplication::style()->standardPalette();
    }

    void linksAreReadable_data() { themes_data(); }
    void linksAreReadable()
    {
        QFETCH(QPalette, theme);
        Dialogs d(theme);
        showActive(d.about.get());
        showActive(d.chooser.get());
        const QList<LinkButton *> links{d.about->helpLink(), d.about->homeLink(),
                                        d.chooser->contributeLink()};
        for (LinkButton *link : links) {
            // Without the focus: its frame is of another colour.
            const QImage window = grabbed(link->window());
            const QRect area(link->mapTo(link->window(), QPoint(0, 0)), link->size());
            const QColor background = mostFrequent(window, area);
            const QColor text = mostFrequent(window, area, background);
            QVERIFY2(Contrast::ratio(text, background) >= Contrast::forText,
                     qPrintable(link->text() + u' ' + ratioText(text, background)));
            // Drawn as a link, not as the other text.
            QVERIFY2(text != theme.color(QPalette::WindowText), qPrintable(text.name()));
        }
    }

    void ticksStandOut_data() { themes_data(); }
    void ticksStandOut()
    {
        QFETCH(QPalette, theme);
        Dialogs d(theme);
        auto *classic = qobject_cast<ClassicFrame *>(d.fx.window().workspace().currentFrame());
        QVERIFY(classic);
        for (QSlider *bar : {classic->speedBar(), classic->pitchBar(), classic->volumeBar()}) {
            QVERIFY(bar->tickPosition() == QSlider::TicksBothSides);
            const QImage image = grabbed(bar);
            // The ticks above the groove, on the side away from the handle.
            const bool handleRight = bar->value() > (bar->minimum() + bar->maximum()) / 2;
            const QRect band(handleRight ? 0 : image.width() / 2, 0, image.width() / 2, 3);
            const QColor background = mostFrequent(image, band);
            const QColor tick = mostFrequent(image, band, background);
            QVERIFY2(background == theme.color(QPalette::Window), qPrintable(background.name()));
            QVERIFY2(Contrast::ratio(tick, background) >= Contrast::forLines,
                     qPrintable(bar->objectName() + u' ' + ratioText(tick, background)));
        }
    }

    // The focus on each control that the keyboard reaches in the dialogs, the default
    // buttons included, is a frame at 3:1 against what it lies on.
    void focusIsSeen_data() { themes_data(); }
    void focusIsSeen()
    {
        QFETCH(QPalette, theme);
        Dialogs d(theme);
        showActive(d.about.get());
        auto *aboutOk = d.about->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        auto *licences = d.about->findChild<QPlainTextEdit *>(QStringLiteral("AboutLicences"));
        QVERIFY(aboutOk->isDefault());
        struct Case
        {
            const char *what;
            QWidget *widget;
            QWidget *elsewhere;
        };
        QList<Case> cases{{"About's OK, the default button", aboutOk, licences},
                          {"About's licences", licences, aboutOk},
                          {"About's help link", d.about->helpLink(), aboutOk}};
        for (const Case &c : cases)
            verifySeen(focusMark(c.widget, c.elsewhere), c.what);
        d.about->hide();

        showActive(d.chooser.get());
        QVERIFY(d.chooser->okButton()->isDefault());
        cases = QList<Case>{
            {"the chooser's OK, the default button", d.chooser->okButton(), d.chooser->creditsBox()},
            {"Translated by", d.chooser->creditsBox(), d.chooser->okButton()},
            {"the language list", d.chooser->languageList(), d.chooser->okButton()}};
        for (const Case &c : cases)
            verifySeen(focusMark(c.widget, c.elsewhere), c.what);
        d.chooser->hide();

        QTRY_VERIFY(d.popup->isVisible());
        showActive(d.popup);
        verifySeen(focusMark(d.popup->closeButton(), d.popup->link()), "the popup's close button");
    }

    void popupCloseIconStandsOut_data() { themes_data(); }
    void popupCloseIconStandsOut()
    {
        QFETCH(QPalette, theme);
        Dialogs d(theme);
        QTRY_VERIFY(d.popup->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(d.popup));
        const QImage image = grabbed(d.popup->closeButton());
        const QColor background = mostFrequent(image, image.rect());
        // The cross is thin and slanted: most of its pixels are blends. Its core must stand out.
        int standingOut = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Contrast::ratio(QColor(image.pixel(x, y)), background) >= Contrast::forLines)
                    ++standingOut;
        QVERIFY2(standingOut >= 12, qPrintable(QString::number(standingOut)));
    }

    // The About box's values start at one line, the links as the others: measured on the
    // drawn text, the leftmost column that is not background in each value's row.
    void aboutValuesLineUp()
    {
        Dialogs d(QApplication::style()->standardPalette());
        showActive(d.about.get());
        const QImage box = grabbed(d.about.get());
        const auto firstInk = [&box, &d](QWidget *value) {
            const QRect row(value->mapTo(d.about.get(), QPoint(0, 0)), value->size());
            const QColor background = mostFrequent(box, row);
            for (int x = 0; x < box.width(); ++x)
                for (int y = row.top(); y <= row.bottom(); ++y)
                    if (x >= row.left() && QColor(box.pixel(x, y)) != background)
                        return x;
            return -1;
        };
        const int version = firstInk(d.about->findChild<QLabel *>(QStringLiteral("AboutVersion")));
        QVERIFY(version > 0);
        for (LinkButton *link : {d.about->helpLink(), d.about->homeLink()}) {
            QVERIFY2(qAbs(firstInk(link) - version) <= 1,
                     qPrintable(QStringLiteral("%1 starts at %2, the version at %3")
                                    .arg(link->text())
                                    .arg(firstInk(link))
                                    .arg(version)));
        }
    }

    void cleanup() { QApplication::setPalette(m_standard); }

private:
    QPalette m_standard;
};

QTEST_MAIN(TestReadableColours)
#include "tst_readablecolours.moc"
