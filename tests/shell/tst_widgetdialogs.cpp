// The program's message boxes on real widgets.
#include "shell/WidgetDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TestWidgetDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Text from outside (a server's answer, a file name) is shown as it is: its markup
    // makes no link and no formatting.
    void messagesArePlainText()
    {
        const QString text = QStringLiteral("<a href=\"file:///etc/passwd\">details</a> <b>bold</b>");
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        bool linksOpen = true;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            format = box->textFormat();
            for (QLabel *label : box->findChildren<QLabel *>())
                if (label->text() == text) {
                    shown = label->text();
                    linksOpen = label->textFormat() != Qt::PlainText;
                }
            box->accept();
        });
        WidgetDialogs dialogs;
        dialogs.showMessage(nullptr, QStringLiteral("ERROR"), text, DialogService::Icon::Error);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(shown, text);
        QVERIFY(!linksOpen);
    }

    // A message of megabytes (a server's error page) is cut to what a box can show at once.
    void longMessagesAreCut()
    {
        const QString text = QStringLiteral("start ") + QString(3'000'000, u'x');
        QString shown;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->text();
            box->accept();
        });
        WidgetDialogs dialogs;
        dialogs.showMessage(nullptr, QStringLiteral("ERROR"), text, DialogService::Icon::Error);
        QVERIFY(shown.startsWith(QStringLiteral("start xxx")));
        QVERIFY2(shown.size() <= 5000, qPrintable(QString::number(shown.size())));
    }
};

QTEST_MAIN(TestWidgetDialogs)
#include "tst_widgetdialogs.moc"
