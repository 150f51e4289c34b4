// A link in a dialog: one Tab stop, opened by a click, Enter or Space, heard as a link with
// its text as name and a press action.
#include "shell/LinkButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Two links between two fields, as a dialog lays them out.
struct Form
{
    // The four widgets go into the layout in Tab order. The window must become active before the
    // key clicks and focus checks can reach the focused widget. If it never does, qFatal stops the
    // run instead of letting later checks fail for an unrelated reason.
    Form()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{before, first, second, after})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qFatal("the form never became active");
    }
    // window is declared first, so it is built before the members below take it as their parent.
    // As their parent it also deletes them, so the raw pointers need no cleanup.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    LinkButton *first = new LinkButton(QStringLiteral("https://orvelta.example/help/"), &window);
    LinkButton *second = new LinkButton(QStringLiteral("https://orvelta.example/"), &window);
    QLineEdit *after = new QLineEdit(&window);
};

} // namespace

class TestLinkButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Three Tabs from the first field must land on each link once and then on the second field, so
    // each link is a single stop. Backtab from there must return to the second link.
    void eachLinkIsOneTabStop()
    {
        Form f;
        f.before->setFocus();
        QList<QWidget *> stops;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.append(QApplication::focusWidget());
        }
        QCOMPARE(stops, (QList<QWidget *>{f.first, f.second, f.after}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.second);
    }

    void opensByKeyAndClick_data()
    {
        QTest::addColumn<int>("key"); // 0: a click
        QTest::addColumn<int>("modifiers");
        // opened is the number of clicked signals expected. Enter, keypad Enter, Space and a plain
        // click give one. Ctrl+Enter and a letter give none.
        QTest::addColumn<int>("opened");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::newRow("click") << 0 << int(Qt::NoModifier) << 1;
        QTest::newRow("Ctrl+Enter is not the link's") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
    }
    void opensByKeyAndClick()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, opened);
        Form f;
        QSignalSpy clicks(f.first, &LinkButton::clicked);
        f.first->setFocus();
        if (key == 0)
            QTest::mouseClick(f.first, Qt::LeftButton);
        else
            QTest::keyClick(f.first, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicks.size(), opened);
        // Opening the link must leave the focus on it.
        QCOMPARE(QApplication::focusWidget(), f.first);
    }

    void heardAsALink()
    {
        Form f;
        // Assistive tools see the link role, the address as its name, focusability and a press
        // action. The press action emits clicked just as a click does.
        QAccessibleInterface *link = QAccessible::queryAccessibleInterface(f.second);
        QVERIFY(link);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("https://orvelta.example/"));
        QVERIFY(link->state().focusable);
        QAccessibleActionInterface *actions = link->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QSignalSpy clicks(f.second, &LinkButton::clicked);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks.size(), 1);
        // A name given to it is heard instead of the text.
        f.second->setAccessibleName(QStringLiteral("Home page"));
        // The interface fetched before the rename reports the new name.
        QCOMPARE(link->text(QAccessible::Name), QStringLiteral("Home page"));
    }
};

QTEST_MAIN(TestLinkButton)
#include "tst_linkbutton.moc"
