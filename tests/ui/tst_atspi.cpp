// The running program as a screen reader meets it: the real program on a private X display,
// with a private session bus and accessibility bus, read over AT-SPI as Orca reads it. What a
// test inside the program cannot see: the roles, names, descriptions and relations that reach
// the bus, and the keys a user presses reaching the update popup through the X server.
#include "core/Mnemonics.h"
#include "core/TextCatalogue.h"
#include "support/LocalHttpServer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <xcb/xcb.h>

// An object on the accessibility bus: the program's bus name and the object's path.
struct Ref
{
    QString bus;
    QDBusObjectPath path;
};
Q_DECLARE_METATYPE(Ref)

QDBusArgument &operator<<(QDBusArgument &out, const Ref &r)
{
    out.beginStructure();
    out << r.bus << r.path;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, Ref &r)
{
    in.beginStructure();
    in >> r.bus >> r.path;
    in.endStructure();
    return in;
}

// One relation of an object: its type and the objects it points at.
struct Relation
{
    uint type = 0;
    QList<Ref> targets;
};
Q_DECLARE_METATYPE(Relation)

QDBusArgument &operator<<(QDBusArgument &out, const Relation &r)
{
    out.beginStructure();
    out << r.type << r.targets;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, Relation &r)
{
    in.beginStructure();
    in >> r.type >> r.targets;
    in.endStructure();
    return in;
}

namespace {

const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString shippedFolder = QStringLiteral(TALVARO_SOURCE_DIR "/resources/Languages");

// AT-SPI's state bits and relation types, numbered as the accessibility bus sends them.
constexpr int stateActive = 1;
constexpr int stateChecked = 4;
constexpr int stateFocusable = 11;
constexpr int stateFocused = 12;
constexpr int stateShowing = 25;
constexpr uint relationLabelledBy = 2;
// X keysyms.
constexpr int keyTab = 0xff09;
constexpr int keyEscape = 0xff1b;
constexpr int keyF6 = 0xffc3;

// A text of the German interface as its language file words it, without the mark.
QString german(const char *english)
{
    static const QStringList lines = [] {
        QStringList l;
        TextCatalogue::readLines(shippedFolder + QStringLiteral("/German.lang.txt"), l);
        return l;
    }();
    return Mnemonics::withoutMark(TextCatalogue::TranslateFromList(QString::fromUtf8(english), lines));
}

// A process of the private desktop, stopped with it.
class Helper : public QProcess
{
public:
    ~Helper() override
    {
        if (state() != NotRunning) {
            terminate();
            if (!waitForFinished(3000))
                kill();
            waitForFinished();
        }
    }
    // The first line the helper prints.
    QString firstLine()
    {
        while (!canReadLine() && waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(readLine()).trimmed();
    }
};

// The X display, the session bus and the accessibility bus the program runs on, its settings
// in German beside a copy of it, and the update service that offers it a new version.
class PrivateDesktop
{
public:
    PrivateDesktop()
    {
        m_update.server().Post("/update", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("<version>4.4</version>\n<url>https://orvelta.example/get/4.4</url>",
                            "text/plain");
        });
        m_update.start();
    }

    bool start(QString &why)
    {
        const QString runtime = m_dir.path() + QStringLiteral("/run");
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        QDir().mkpath(m_dir.path() + QStringLiteral("/home"));
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.remove(QStringLiteral("XDG_CONFIG_HOME"));

        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp")});
        const QString display = m_xvfb.firstLine();
        if (display.isEmpty())
            return (why = QStringLiteral("Xvfb gave no display")), false;
        m_env.insert(QStringLiteral("DISPLAY"), u':' + display);

        // The accessibility bus's launcher and registry start from the session bus, on this display.
        m_bus.setProcessEnvironment(m_env);
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--print-address=1")});
        const QString address = m_bus.firstLine();
        if (address.isEmpty())
            return (why = QStringLiteral("dbus-daemon gave no address")), false;
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        QDBusConnection session = QDBusConnection::connectToBus(address, QStringLiteral("atspi-session"));
        // Asking for the accessibility bus starts it: the program finds it at its start.
        const QDBusMessage reply = session.call(
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (reply.type() != QDBusMessage::ReplyMessage)
            return (why = QStringLiteral("no accessibility bus: ") + reply.errorMessage()), false;
        const QString a11y = reply.arguments().value(0).toString();
        m_a11y = QDBusConnection::connectToBus(a11y, QStringLiteral("atspi-a11y"));
        if (!m_a11y.isConnected())
            return (why = QStringLiteral("cannot connect to the accessibility bus")), false;
        // As a screen reader does, ask for the events of objects that show and hide: programs
        // send only the events someone listens to. What they send is recorded.
        QDBusMessage listen = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        listen.setArguments({QStringLiteral("object:state-changed"), QStringList(), QString()});
        // The registry starts on the first call to it, and may not answer that one in time.
        QDBusMessage answer;
        const bool listening = QTest::qWaitFor(
            [&] { return (answer = m_a11y.call(listen)).type() == QDBusMessage::ReplyMessage; }, 20000);
        if (!listening)
            return (why = QStringLiteral("the registry takes no listener: ") + answer.errorMessage()), false;
        m_monitor.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), a11y, QStringLiteral("type='signal'")});
        if (!m_monitor.waitForStarted())
            return (why = QStringLiteral("dbus-monitor did not start")), false;
        return true;
    }

    // The signals sent on the accessibility bus so far, as dbus-monitor prints them.
    QString events()
    {
        m_events += QString::fromUtf8(m_monitor.readAllStandardOutput());
        return m_events;
    }

    // A copy of the program with the German language file beside it, chosen in its settings.
    bool startProgram(QString &why)
    {
        const QString folder = m_dir.path() + QStringLiteral("/program/");
        QDir().mkpath(folder + QStringLiteral("Languages"));
        if (!QFile::copy(QStringLiteral(TALVARO_BINARY_DIR "/bin/talvaro"),
                         folder + QStringLiteral("talvaro")) ||
            !QFile::copy(shippedFolder + QStringLiteral("/German.lang.txt"),
                         folder + QStringLiteral("Languages/German.lang.txt")))
            return (why = QStringLiteral("cannot copy the program")), false;
        QFile settings(folder + QStringLiteral("settings.ini"));
        if (!settings.open(QIODevice::WriteOnly) ||
            settings.write("[Settings]\nLanguageFile=German.lang.txt\n") < 0)
            return (why = QStringLiteral("cannot write the settings")), false;
        settings.close();
        QProcessEnvironment env = m_env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("TALVARO_UPDATE_URL"), m_update.baseUrl() + QStringLiteral("/update"));
        m_program.setProcessEnvironment(env);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(folder + QStringLiteral("talvaro"), {});
        if (!m_program.waitForStarted())
            return (why = QStringLiteral("the program did not start")), false;
        return true;
    }

    QDBusConnection &a11y() { return m_a11y; }
    QString display() const { return m_env.value(QStringLiteral("DISPLAY")); }

private:
    QTemporaryDir m_dir;
    LocalHttpServer m_update;
    QProcessEnvironment m_env;
    // Stopped in the reverse order: the program, then the buses, then the display.
    Helper m_xvfb;
    Helper m_bus;
    QDBusConnection m_a11y{QString()};
    Helper m_monitor;
    QString m_events;
    Helper m_program;
};

// What AT-SPI tells of one object.
class Node
{
public:
    Node(QDBusConnection &bus, Ref ref) : m_bus(&bus), m_ref(std::move(ref)) {}

    const Ref &ref() const { return m_ref; }
    QString name() const { return property(QStringLiteral("Name")).toString(); }
    QString description() const { return property(QStringLiteral("Description")).toString(); }
    QString role() const { return call(QStringLiteral("GetRoleName")).value(0).toString(); }
    bool has(int state) const
    {
        const QList<uint> words = qdbus_cast<QList<uint>>(call(QStringLiteral("GetState")).value(0));
        return words.size() > state / 32 && (words[state / 32] >> (state % 32)) & 1u;
    }
    QList<Node> children() const
    {
        QList<Node> out;
        for (const Ref &r : qdbus_cast<QList<Ref>>(call(QStringLiteral("GetChildren")).value(0)))
            out.append(Node(*m_bus, r));
        return out;
    }
    // The names of the objects this one is labelled by.
    QStringList labels() const
    {
        QStringList out;
        for (const Relation &r : qdbus_cast<QList<Relation>>(call(QStringLiteral("GetRelationSet")).value(0)))
            if (r.type == relationLabelledBy)
                for (const Ref &target : r.targets)
                    out.append(Node(*m_bus, target).name());
        return out;
    }
    bool doAction(int index) const
    {
        return call(QStringLiteral("DoAction"), {index}, QStringLiteral("org.a11y.atspi.Action"))
            .value(0)
            .toBool();
    }
    // This object and every one below it.
    QList<Node> all() const
    {
        QList<Node> out{*this};
        for (const Node &child : children())
            out += child.all();
        return out;
    }
    bool operator==(const Node &other) const
    {
        return m_ref.bus == other.m_ref.bus && m_ref.path == other.m_ref.path;
    }

private:
    QList<QVariant> call(const QString &method, const QList<QVariant> &arguments = {},
                         const QString &interface = accessible) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(m_ref.bus, m_ref.path.path(), interface, method);
        m.setArguments(arguments);
        return m_bus->call(m).arguments();
    }
    QVariant property(const QString &name) const
    {
        const QList<QVariant> reply = call(QStringLiteral("Get"), {accessible, name},
                                           QStringLiteral("org.freedesktop.DBus.Properties"));
        return reply.value(0).value<QDBusVariant>().variant();
    }

    QDBusConnection *m_bus;
    Ref m_ref;
};

std::optional<Node> find(const QList<Node> &nodes, const std::function<bool(const Node &)> &wanted)
{
    for (const Node &n : nodes)
        if (wanted(n))
            return n;
    return std::nullopt;
}

} // namespace

class TestAtspi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qDBusRegisterMetaType<Ref>();
        qDBusRegisterMetaType<QList<Ref>>();
        qDBusRegisterMetaType<Relation>();
        qDBusRegisterMetaType<QList<Relation>>();
        QString why;
        QVERIFY2(m_desktop.start(why), qPrintable(why));
        QVERIFY2(m_desktop.startProgram(why), qPrintable(why));
        const Node registry(m_desktop.a11y(),
                            {QStringLiteral("org.a11y.atspi.Registry"),
                             QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))});
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_app = find(registry.children(),
                          [](const Node &n) { return n.name() == QStringLiteral("Talvaro"); })),
            30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            (m_window =
                 find(m_app->children(), [](const Node &n) { return n.role() == QStringLiteral("frame"); })),
            10000);
    }

    // The popup is a notification, and its showing is announced on the bus; F6 from the window
    // reaches its link, Tab its close button, Escape closes it and the keyboard is back in the
    // window.
    void updatePopupIsANotificationTheKeyboardReaches()
    {
        std::optional<Node> popup;
        QTRY_VERIFY_WITH_TIMEOUT(
            (popup = find(m_app->children(),
                          [](const Node &n) { return n.role() == QStringLiteral("notification"); })),
            20000);
        QCOMPARE(popup->name(), german("UPDATE AVAILABLE"));
        // It was announced: the program told that it shows.
        const QString shows =
            QStringLiteral("path=%1; interface=org.a11y.atspi.Event.Object; member=StateChanged\n"
                           "   string \"showing\"\n   int32 1")
                .arg(popup->ref().path.path());
        QTRY_VERIFY2(m_desktop.events().contains(shows), qPrintable(m_desktop.events().right(3000)));
        const QList<Node> parts = popup->all();
        const std::optional<Node> link =
            find(parts, [](const Node &n) { return n.role() == QStringLiteral("link"); });
        const std::optional<Node> close =
            find(parts, [](const Node &n) { return n.name() == german("Close"); });
        QVERIFY(link && close);
        QVERIFY(link->name().contains(QStringLiteral("4.4")));
        QCOMPARE(close->role(), QStringLiteral("push button"));

        // A loaded machine may take its time: the focus is given again until the window has it.
        for (int attempt = 0; attempt < 10 && !m_window->has(stateActive); ++attempt) {
            activate(*m_window);
            QTest::qWait(1000);
        }
        QVERIFY(m_window->has(stateActive));
        // From the editor, where the window starts, F6 goes to the controls, then the popup.
        for (int press = 0; press < 6 && !link->has(stateFocused); ++press) {
            pressKey(keyF6);
            QTest::qWait(300);
        }
        QVERIFY(link->has(stateFocused));
        pressKey(keyTab);
        QTRY_VERIFY(close->has(stateFocused));
        pressKey(keyEscape);
        QTRY_VERIFY_WITH_TIMEOUT(
            !find(m_app->children(),
                  [](const Node &n) { return n.role() == QStringLiteral("notification"); }),
            5000);
        QTRY_VERIFY(m_window->has(stateActive));
        QTRY_VERIFY(find(m_window->all(), [](const Node &n) {
            return n.has(stateFocused) && n.role() != QStringLiteral("page tab");
        }));
    }

    // A menu's check items say whether they are checked, in the interface language.
    void checkItemsSayTheirState()
    {
        const QList<Node> nodes = m_window->all();
        const std::optional<Node> options = find(nodes, [](const Node &n) {
            return n.role() == QStringLiteral("menu item") && n.name() == german("Options");
        });
        const std::optional<Node> wordWrap = find(nodes, [](const Node &n) {
            return n.role() == QStringLiteral("menu item") && n.name() == german("Word Wrap");
        });
        QVERIFY(options && wordWrap);
        QVERIFY(options->has(stateChecked));
        QCOMPARE(options->description(), QStringLiteral("aktiviert"));
        QVERIFY(!wordWrap->has(stateChecked));
        QCOMPARE(wordWrap->description(), QStringLiteral("nicht aktiviert"));
    }

    // Every control of the Classic tab that the keyboard reaches has a name, or a label that
    // names it.
    void everyControlShownIsNamed()
    {
        const QString unnamed = unnamedShown();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed));
    }

    // A Replicate tab opened from the menu, as a screen reader's user opens it: its two lists
    // are heard by their labels.
    void replicateListsAreNamed()
    {
        const std::optional<Node> item = find(m_window->all(), [](const Node &n) {
            return n.role() == QStringLiteral("menu item") && n.name() == german("New (Replicate)");
        });
        QVERIFY(item);
        QVERIFY(item->doAction(0));
        for (const char *label : {"Sample Voice:", "Language:"}) {
            const QString wanted = german(label);
            QTRY_VERIFY2_WITH_TIMEOUT(find(m_window->all(),
                                           [&wanted](const Node &n) {
                                               return n.role() == QStringLiteral("combo box") &&
                                                      n.has(stateShowing) && n.labels().contains(wanted);
                                           }),
                                      qPrintable(wanted), 10000);
        }
        // And the rest of the tab.
        const QString unnamed = unnamedShown();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed));
    }

private:
    // The controls shown that the keyboard reaches with neither a name nor a label.
    QString unnamedShown() const
    {
        QStringList unnamed;
        int seen = 0;
        for (const Node &n : m_window->all()) {
            if (!n.has(stateFocusable) || !n.has(stateShowing))
                continue;
            ++seen;
            // A name says something: a button's "+" is a picture, not a name.
            const QString name = n.name();
            if (std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isLetter(); }) &&
                n.labels().isEmpty())
                unnamed.append(n.role() + u' ' + name + u'@' + n.ref().path.path());
        }
        if (seen < 10)
            return QStringLiteral("only %1 controls shown").arg(seen);
        return unnamed.join(QStringLiteral(", "));
    }

    // What a window manager does when the user picks the window: the X input focus.
    void activate(const Node &window)
    {
        const QByteArray display = m_desktop.display().toLocal8Bit();
        xcb_connection_t *x = xcb_connect(display.constData(), nullptr);
        QVERIFY(x && !xcb_connection_has_error(x));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
        const QByteArray title = window.name().toUtf8();
        bool found = false;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            xcb_get_property_reply_t *name = xcb_get_property_reply(
                x, xcb_get_property(x, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr);
            if (name && QByteArray(static_cast<const char *>(xcb_get_property_value(name)),
                                   xcb_get_property_value_length(name)) == title) {
                xcb_generic_error_t *error =
                    xcb_request_check(x, xcb_set_input_focus_checked(x, XCB_INPUT_FOCUS_POINTER_ROOT,
                                                                     children[i], XCB_CURRENT_TIME));
                if (error)
                    qWarning("the X server refused the focus: error %d", int(error->error_code));
                free(error);
                found = true;
            }
            free(name);
        }
        free(tree);
        xcb_flush(x);
        xcb_disconnect(x);
        QVERIFY2(found, title.constData());
    }

    // A key pressed and let go, through the accessibility registry's device controller.
    void pressKey(int keysym)
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"),
            QStringLiteral("/org/a11y/atspi/registry/deviceeventcontroller"),
            QStringLiteral("org.a11y.atspi.DeviceEventController"), QStringLiteral("GenerateKeyboardEvent"));
        constexpr uint keySym = 3; // press and release the key of a keysym
        m.setArguments({keysym, QString(), keySym});
        const QDBusMessage reply = m_desktop.a11y().call(m);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    PrivateDesktop m_desktop;
    std::optional<Node> m_app;
    std::optional<Node> m_window;
};

QTEST_MAIN(TestAtspi)
#include "tst_atspi.moc"
