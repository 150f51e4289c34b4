// The editor font: restored at first show, chosen through Settings > "Font...", stored
// in the four font settings and applied to every open editor.
#include "shell/FrameBase.h"
#include "shell/GeneralErrorHandler.h"
#include "shell/MemoEditor.h"
#include "shell/WidgetDialogs.h"
#include "support/ui/WindowFixture.h"
#include "ui/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// The editor's active Text colour in its palette, which is where the font colour shows up.
QColor textColor(const MemoEditor *memo)
{
    return memo->palette().color(QPalette::Active, QPalette::Text);
}

} // namespace

class TestEditorFont : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Under a dark application palette, no stored colour gives black on white, a named colour such
    // as clRed gives red on white, and clDefault takes the dark theme's own text and base colours.
    void forcedColourGetsAMatchingBackgroundOnADarkTheme_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("base");
        const QColor darkText(0xEE, 0xEE, 0xEE), darkBase(0x20, 0x20, 0x20);
        QTest::newRow("none stored: black") << "" << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("clRed") << "clRed" << QColor(Qt::red) << QColor(Qt::white);
        QTest::newRow("clDefault follows the theme") << "clDefault" << darkText << darkBase;
    }
    void forcedColourGetsAMatchingBackgroundOnADarkTheme()
    {
        QFETCH(QString, setting);
        QFETCH(QColor, text);
        QFETCH(QColor, base);
        // The application palette is saved before the change and restored only after the inner
        // block has destroyed the window, so later rows and tests see the original palette.
        const QPalette before = QApplication::palette();
        QPalette dark = before;
        dark.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
        dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        QApplication::setPalette(dark);
        {
            WindowFixture fx;
            if (!setting.isEmpty())
                fx.presetSettings(QStringLiteral("[Settings]\nTextcolor=%1\n").arg(setting));
            TAppForm &w = fx.start();
            const QPalette p = w.workspace().currentFrame()->memo()->palette();
            QCOMPARE(p.color(QPalette::Active, QPalette::Text), text);
            QCOMPARE(p.color(QPalette::Active, QPalette::Base), base);
        }
        QApplication::setPalette(before);
    }

    void cancellingAnyStepOfTheFontDialogChangesNothing_data()
    {
        QTest::addColumn<bool>("acceptFont");
        QTest::addColumn<bool>("acceptColor");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("font cancelled") << false << true << false;
        QTest::newRow("colour cancelled") << true << false << false;
        QTest::newRow("both confirmed") << true << true << true;
    }
    // The real font and colour dialogs are used here rather than the fixture's, and a timer
    // answers each one every 20 ms as it comes up.
    void cancellingAnyStepOfTheFontDialogChangesNothing()
    {
        QFETCH(bool, acceptFont);
        QFETCH(bool, acceptColor);
        QFETCH(bool, chosen);
        // Answers the real dialogs as they come up: first the font, then the colour.
        int seen = 0;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The font dialog is answered with acceptFont and any other modal dialog, the colour
            // one, with acceptColor.
            const bool accept = qobject_cast<QFontDialog *>(dialog) ? acceptFont : acceptColor;
            ++seen;
            accept ? dialog->accept() : dialog->reject();
        });
        answer.start();
        WidgetDialogs dialogs;
        const auto result =
            dialogs.chooseFont(nullptr, QFont(QStringLiteral("Tahoma"), 10), QColor(Qt::black));
        QCOMPARE(result.has_value(), chosen);
        // The colour dialog only comes up after the font is accepted, so cancelling the font means
        // one dialog is seen, and both must be accepted to get a result.
        QCOMPARE(seen, acceptFont ? 2 : 1);
    }

    void firstShowRestoresTheFont_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("italic");
        QTest::newRow("design font") << ""
                                     << "Tahoma" << 10 << QColor(Qt::black) << false << false << false;
        // Fontstyle 6 gives underline and italic, and 5 gives bold and italic.
        QTest::newRow("stored font") << "Textcolor=clRed\nFontname=DejaVu Serif\nFontsize=14\nFontstyle=6\n"
                                     << "DejaVu Serif" << 14 << QColor(Qt::red) << false << true << true;
        // $000080FF reads as red FF, green 80 and blue 00; the size "abc" falls back to the design
        // size of 10 while the colour and style still apply.
        QTest::newRow("hex colour, size not a number")
            << "Textcolor=$000080FF\nFontsize=abc\nFontstyle=5\n"
            << "Tahoma" << 10 << QColor(0xFF, 0x80, 0x00) << true << false << true;
    }
    void firstShowRestoresTheFont()
    {
        QFETCH(QString, ini);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(QColor, color);
        QFETCH(bool, bold);
        QFETCH(bool, underline);
        QFETCH(bool, italic);
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\n") + ini);
        TAppForm &w = fx.start();
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        QCOMPARE(memo->font().family(), family);
        QCOMPARE(memo->font().pointSize(), size);
        QCOMPARE(memo->font().bold(), bold);
        QCOMPARE(memo->font().underline(), underline);
        QCOMPARE(memo->font().italic(), italic);
        QCOMPARE(textColor(memo), color);
        // The placeholder is selected after the font, so the first key press replaces it.
        QCOMPARE(memo->textCursor().selectedText(), QStringLiteral("Write something here..."));
        // New tabs get the same font.
        w.YeniSekmeOlusturAI();
        QCOMPARE(w.workspace().currentFrame()->memo()->font(), memo->font());
        QCOMPARE(textColor(w.workspace().currentFrame()->memo()), color);
    }

    // One bad value, colour or style, reports a single error naming it, and the valid Fontsize=20
    // in the same file is then not applied either.
    void badStoredValueIsReportedAndStopsFirstShow_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("error");
        QTest::newRow("colour") << "Textcolor=reddish\nFontsize=20\n"
                                << "'reddish' is not a valid integer value.";
        QTest::newRow("style") << "Textcolor=clRed\nFontsize=20\nFontstyle=x\n"
                               << "'x' is not a valid integer value.";
    }
    void badStoredValueIsReportedAndStopsFirstShow()
    {
        QFETCH(QString, ini);
        QFETCH(QString, error);
        QStringList errors;
        GeneralErrorHandler::setReporter([&](const QString &text) { errors.append(text); });
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\n") + ini);
        TAppForm &w = fx.start();
        // The reporter is cleared right after start, so only errors from the first show are
        // counted.
        GeneralErrorHandler::setReporter({});
        QCOMPARE(errors, QStringList{error});
        MemoEditor *memo = w.workspace().currentFrame()->memo();
        // The editors keep the design font.
        QCOMPARE(memo->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(memo->font().pointSize(), 10);
        QCOMPARE(textColor(memo), QColor(Qt::black));
        // A tab made afterwards has the design font too, not a half-restored one.
        w.YeniSekmeOlustur();
        QCOMPARE(w.workspace().currentFrame()->memo()->font().pointSize(), 10);
    }

    void chosenFontReachesEveryEditorAndIsStored_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("stored");
        QTest::newRow("orange") << QColor(0xFF, 0x80, 0x00) << "$000080FF";
        QTest::newRow("pure red") << QColor(Qt::red) << "clRed";
    }
    void chosenFontReachesEveryEditorAndIsStored()
    {
        QFETCH(QColor, color);
        QFETCH(QString, stored);
        WindowFixture fx;
        TAppForm &w = fx.start();
        w.YeniSekmeOlusturAI();
        w.YeniSekmeOlusturReplicate();
        // Three tabs of the three kinds; the first two get distinct texts so that any text
        // rewritten by the font change would show.
        QList<FrameBase *> frames = w.workspace().frames();
        frames[0]->memo()->setPlainText(QStringLiteral("one\ntwo\n\nthree"));
        frames[1]->memo()->setPlainText(QString(5000, u'x'));
        QStringList texts, counters;
        for (FrameBase *f : frames) {
            texts.append(f->memo()->toPlainText());
            counters.append(f->counterLabel()->text());
        }
        // Counters that no longer match the text show that no change event ran.
        frames[2]->counterLabel()->setText(QStringLiteral("stale"));
        counters[2] = QStringLiteral("stale");

        QFont chosen(QStringLiteral("DejaVu Sans Mono"), 16);
        chosen.setBold(true);
        chosen.setStrikeOut(true);
        // The queued pair answers the fixture's font dialog with a font and a colour in one step.
        fx.dialogs.fontAnswers.enqueue(std::make_pair(chosen, color));
        w.menu().font->trigger();

        for (int i = 0; i < frames.size(); ++i) {
            MemoEditor *memo = frames[i]->memo();
            QCOMPARE(memo->font().family(), QStringLiteral("DejaVu Sans Mono"));
            QCOMPARE(memo->font().pointSize(), 16);
            QVERIFY(memo->font().bold());
            // Strike-out is applied to the editors, but Fontstyle below stores 1, bold only, so it
            // is not kept once the program ends.
            QVERIFY(memo->font().strikeOut()); // until the program ends
            QCOMPARE(textColor(memo), color);
            QCOMPARE(memo->toPlainText(), texts[i]);
            QCOMPARE(frames[i]->counterLabel()->text(), counters[i]);
        }
        // The four font settings are written together in this order; orange is stored as a hex
        // value, while pure red is stored by the name clRed.
        const QString ini = fx.settingsText();
        QVERIFY(ini.contains(QStringLiteral("Textcolor=") + stored +
                             QStringLiteral("\nFontname=DejaVu Sans "
                                            "Mono\nFontsize=16\nFontstyle=1\n")));
    }

    void cancelledFontDialogChangesNothing()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        // With no answer queued the font dialog counts as cancelled, so the settings text and the
        // design size of 10 stay as they were.
        const QString before = fx.settingsText();
        w.menu().font->trigger();
        QCOMPARE(fx.settingsText(), before);
        QCOMPARE(w.workspace().currentFrame()->memo()->font().pointSize(), 10);
    }

    void systemColourStaysWhenTheColourIsNotChanged()
    {
        WindowFixture fx;
        fx.presetSettings(QStringLiteral("[Settings]\nTextcolor=clWindowText\n"));
        TAppForm &w = fx.start();
        // Answering with the editor's current colour leaves the stored name clWindowText in place
        // instead of replacing it with a colour value.
        fx.dialogs.fontAnswers.enqueue(
            std::make_pair(QFont(QStringLiteral("DejaVu Sans"), 12), w.editorTextColor()));
        w.menu().font->trigger();
        QCOMPARE(w.settings().readString(QStringLiteral("Textcolor")), QStringLiteral("clWindowText"));
    }
};

QTEST_MAIN(TestEditorFont)
#include "tst_editorfont.moc"
