// Every window on screen: the main window opens no larger than the screen's work area (the
// test platform's screen is 800 x 600) and, shrunk to its smallest, still shows every
// control of every kind of tab; the batch window and the dialogs open inside the screen.
#include "batch/TFormBatchConversion.h"
#include "shell/FrameBase.h"
#include "speech/TFormURL.h"
#include "support/ui/WindowFixture.h"
#include "ui/KeySettingsPage.h"
#include "ui/TTranslateForm.h"
#include "ui/Workspace.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The controls of the current tab and of the key page shown that are not wholly inside
// the window, or not visible there.
QStringList outOfReach(TAppForm &w)
{
    QStringList out;
    QList<QWidget *> parts{w.workspace().currentFrame()};
    for (QWidget *page : {static_cast<QWidget *>(w.openAiPage()), static_cast<QWidget *>(w.replicatePage())})
        if (page->isVisible())
            parts.append(page);
    for (QWidget *part : parts) {
        for (QWidget *c : part->findChildren<QWidget *>()) {
            if (!(c->focusPolicy() & Qt::TabFocus) || c->isHidden() || !c->isVisibleTo(&w) || c->focusProxy())
                continue;
            const QRect inWindow(c->mapTo(&w, QPoint(0, 0)), c->size());
            // The part a window of the smallest size must show: at least the middle of it.
            if (!w.rect().contains(inWindow.center()) || c->visibleRegion().isEmpty())
                out.append(c->objectName() + u'@' + QString::number(inWindow.y()));
        }
    }
    return out;
}

} // namespace

class TestScreenFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QCOMPARE(workArea(), QRect(0, 0, 800, 600));
    }

    void mainWindowFitsAndShowsEveryControl()
    {
        WindowFixture fx;
        fx.keepWindowSize = true;
        TAppForm &w = fx.start();
        QTRY_VERIFY(workArea().contains(w.frameGeometry()));
        QVERIFY2(w.minimumSizeHint().width() <= 800 && w.minimumSizeHint().height() <= 560,
                 qPrintable(QStringLiteral("%1 x %2")
                                .arg(w.minimumSizeHint().width())
                                .arg(w.minimumSizeHint().height())));
        for (auto make : {&TAppForm::YeniSekmeOlustur, &TAppForm::YeniSekmeOlusturAI,
                          &TAppForm::YeniSekmeOlusturReplicate}) {
            (w.*make)();
            QTest::qWait(20);
            for (const QSize size : {w.size(), w.minimumSizeHint()}) {
                w.resize(size);
                QTest::qWait(10);
                const QStringList hidden = outOfReach(w);
                QVERIFY2(hidden.isEmpty(),
                         qPrintable(QStringLiteral("at %1 x %2: ").arg(size.width()).arg(size.height()) +
                                    hidden.join(QStringLiteral(", "))));
            }
        }
    }

    void batchWindowOpensInsideTheScreen()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        for (const QPoint at : {QPoint(0, 0), QPoint(300, 100)}) {
            w.resize(700, 500);
            w.move(at);
            QTest::qWait(10);
            TFormBatchConversion *batch = w.openBatchConversion();
            QVERIFY(QTest::qWaitForWindowExposed(batch));
            QVERIFY2(workArea().contains(batch->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(batch->frameGeometry().x())
                                    .arg(batch->frameGeometry().y())
                                    .arg(batch->frameGeometry().width())
                                    .arg(batch->frameGeometry().height())));
            batch->close();
        }
    }

    void dialogsOpenInsideTheScreen()
    {
        WindowFixture fx;
        TAppForm &w = fx.start();
        TTranslateForm chooser(w.appContext(), &w);
        TFormURL addVoice(w.appContext().catalogue, QStringLiteral("https://orvelta.example/"), &w);
        for (QWidget *d : {static_cast<QWidget *>(&chooser), static_cast<QWidget *>(&addVoice)}) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            QVERIFY(workArea().contains(d->frameGeometry()));
            // Centred on the screen.
            QVERIFY((d->frameGeometry().center() - workArea().center()).manhattanLength() <= 2);
            d->hide();
        }
    }
};

// The test platform's screens: an 800 x 600 one, and a 1280 x 800 one to its right.
int main(int argc, char **argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) || !f.write(R"({"screens": [
            {"name": "small", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
            {"name": "wide", "x": 800, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96}]})"))
        return 2;
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication app(argc, argv);
    TestScreenFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screenfit.moc"
