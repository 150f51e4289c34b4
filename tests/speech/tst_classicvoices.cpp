// A Classic tab's voice list, the "Add" button's address dialog, and the talking
// microphone driven by the voice's viseme events.
#include "core/MakerAddresses.h"
#include "platform/neural/NeuralVoices.h"
#include "platform/speech/SpVoice.h"
#include "shell/MemoEditor.h"
#include "speech/ClassicFrame.h"
#include "speech/ClassicSpeech.h"
#include "speech/MicPaintBox.h"
#include "speech/MicPictures.h"
#include "speech/TFormURL.h"
#include "support/SharedEngine.h"
#include "support/StandInVoice.h"
#include "support/speech/ClassicHost.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Uses qobject_cast, so this returns null whenever the current frame is not a ClassicFrame;
// nothingDrawnOnOtherKinds checks exactly that after opening another kind of tab.
ClassicFrame *classicTab(ClassicHost &h)
{
    return qobject_cast<ClassicFrame *>(h.currentFrame());
}

// Builds the reference list that the combo box is compared against: the descriptions of
// GetVoices() in token order, so entry i matches Item(i).
QStringList descriptions(const SpVoice &voice)
{
    QStringList out;
    const SpObjectTokens tokens = voice.GetVoices();
    for (int i = 0; i < tokens.Count(); ++i)
        out << tokens.Item(i).GetDescription();
    return out;
}

// Reads the combo's texts in display order, so comparing with descriptions checks both the content
// and the order.
QStringList items(const QComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// The pictures drawn one over the other, as the box should show them.
QImage composed(std::initializer_list<int> pictures, qreal dpr)
{
    // The buffer is 128x128 logical pixels times dpr in device pixels; at dpr 2 that is 256x256.
    // Setting the ratio lets drawPixmap at (0, 0) lay each picture exactly over the last one, and
    // the transparent fill means only the pictures add pixels.
    QPixmap canvas(QSize(128, 128) * dpr);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    // Pictures are painted in list order, each over the earlier ones, so {0, 11} is picture 11 on
    // top of picture 0; where overlays overlap, the order changes the result.
    for (int i : pictures)
        p.drawPixmap(0, 0, MicPictures::picture(i, dpr));
    p.end();
    return canvas.toImage();
}

// Answers the next modal dialog once it is up.
void whenDialogShows(std::function<void(TFormURL *)> answer)
{
    // The wait is deferred to the event loop because the caller's click runs the dialog modally
    // and does not return until it closes; the zero timer fires inside that modal loop. qWaitFor
    // polls for up to 5000 ms for a TFormURL to become the active modal widget, and if none
    // appears, answer is not called.
    QTimer::singleShot(0, [answer] {
        if (!QTest::qWaitFor([] { return qobject_cast<TFormURL *>(QApplication::activeModalWidget()); },
                             5000))
            return;
        answer(qobject_cast<TFormURL *>(QApplication::activeModalWidget()));
    });
}

} // namespace

// Each test that needs a host or tab builds its own ClassicHost. The dialog and picture tests
// build their widgets directly.
class ClassicVoicesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void filledInTokenOrder();
    // QtTest runs rememberedVoiceRestored once for each row added here.
    void rememberedVoiceRestored_data();
    void rememberedVoiceRestored();
    void pickWritesEngine();
    void eachTabItsOwnList();
    void neuralVoicesJoinTheList();
    void tokenByPosition();
    void addButtonDialogYes();
    void addButtonDialogNoAndEscape();
    void dialogLayoutAndCopy();
    void visemesDrawOverlays();
    void nothingDrawnOnOtherKinds();
    void repaintShowsRestingFigure();
    void picturesCrispAtTwice();
    void mouthMovesWhileSpeaking();
};

// The list is filled after the tab is created, so QTRY polls until it has items. The expected
// defaults are token order, the first voice selected, and no Engine key written just for filling.
void ClassicVoicesTest::filledInTokenOrder()
{
    ClassicHost h;
    ClassicFrame *tab = h.newTab();
    QTRY_VERIFY(tab->voiceList()->count() > 0);
    QCOMPARE(items(tab->voiceList()), descriptions(h.sharedVoice()));
    QCOMPARE(tab->voiceList()->currentIndex(), 0);
    QVERIFY(!h.settingsText().contains(QStringLiteral("Engine")));
}

void ClassicVoicesTest::rememberedVoiceRestored_data()
{
    // The "@3" placeholders are turned into real descriptions at run time, because the installed
    // voices decide what those descriptions are.
    QTest::addColumn<QString>("stored"); // "@n": the description of voice n
    QTest::addColumn<int>("selected");
    QTest::newRow("exact") << "@3" << 3;
    // An upper-cased copy of voice 3's description is expected to fall back to index 0, so the
    // remembered name is matched with case counted.
    QTest::newRow("letter case differs") << "@3upper" << 0;
    QTest::newRow("empty") << "" << 0;
    // A name that matches no installed voice falls back to the first voice.
    QTest::newRow("no longer installed") << "Klingon (Qo'noS)" << 0;
}

void ClassicVoicesTest::rememberedVoiceRestored()
{
    QFETCH(QString, stored);
    QFETCH(int, selected);
    // At least four voices are needed so that index 3 exists.
    const QStringList voices = descriptions(SpVoice(sharedEngine()));
    QVERIFY(voices.size() > 3);
    if (stored == QLatin1String("@3"))
        stored = voices[3];
    else if (stored == QLatin1String("@3upper"))
        stored = voices[3].toUpper();
    // The settings text is INI with CRLF line endings, and %1 is filled with stored. The "empty"
    // row therefore gives a bare "Engine=" line.
    ClassicHost h(QStringLiteral("[Settings]\r\nEngine=%1\r\n").arg(stored));
    ClassicFrame *tab = h.newTab();
    QTRY_VERIFY(tab->voiceList()->count() > 0);
    QCOMPARE(tab->voiceList()->currentIndex(), selected);
    // Restoring never writes the key back.
    QVERIFY(h.settingsText().contains(QStringLiteral("Engine=") + stored));
}

// setCurrentIndex does not emit QComboBox::activated, but a user's choice does. Only that second
// path is expected to write Engine=<item text>.
void ClassicVoicesTest::pickWritesEngine()
{
    ClassicHost h;
    h.newTab();
    QComboBox *list = classicTab(h)->voiceList();
    QTRY_VERIFY(list->count() > 5);
    list->setCurrentIndex(5); // as the program does: no write
    QVERIFY(!h.settingsText().contains(QStringLiteral("Engine")));
    // Emitting activated directly sends the same signal that a user's pick would send.
    Q_EMIT list->activated(5); // as the user does
    QVERIFY(h.settingsText().contains(QStringLiteral("Engine=") + list->itemText(5)));
}

// A second tab gets a separate combo box. It starts on the voice that the first tab's activation
// saved (index 4) and has the same number of entries.
void ClassicVoicesTest::eachTabItsOwnList()
{
    ClassicHost h;
    h.newTab();
    QComboBox *first = classicTab(h)->voiceList();
    QTRY_VERIFY(first->count() > 5);
    first->setCurrentIndex(4);
    Q_EMIT first->activated(4);
    // The new tab becomes current, so classicTab(h) now returns the second frame.
    h.newTab();
    QComboBox *second = classicTab(h)->voiceList();
    QVERIFY(second != first);
    QTRY_VERIFY(second->count() > 0);
    QCOMPARE(second->currentIndex(), 4); // the last choice, restored
    QCOMPARE(first->count(), second->count());
}

// Neural voices checked after the list was filled join it: the remembered one is taken once
// it is there, the pitch bar says it has no effect on it, and a pick of another voice keeps.
void ClassicVoicesTest::neuralVoicesJoinTheList()
{
    QTemporaryDir dir;
    // StandInVoice::make returns an empty string on success; otherwise QVERIFY2 prints the
    // message.
    const QString error =
        StandInVoice::make(dir.filePath(QStringLiteral("voices/amy")), QStringLiteral("en_US-amy-low"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    NeuralVoices neural(StandInVoice::voicesIn(dir.filePath(QStringLiteral("voices")),
                                               dir.filePath(QStringLiteral("checks.json"))));

    const QString amy = QStringLiteral("amy (Piper, low)");
    // The remembered Engine value names the neural voice before that voice exists in the list.
    ClassicHost h(QStringLiteral("[Settings]\r\nEngine=%1\r\n").arg(amy));
    // The neural voices are attached before newTab, so the tab's list can be filled again once
    // their checks finish.
    h.sharedVoice().setNeuralVoices(&neural);
    ClassicFrame *tab = h.newTab();
    QComboBox *list = tab->voiceList();
    QTRY_VERIFY(list->count() > 0);
    // This is the list's length before any neural voice is checked; the refill must add exactly
    // one entry to it.
    const int espeakVoices = list->count();
    // Until the check finishes, the remembered name matches nothing, so the selection falls back
    // to 0, as it does for an unknown voice.
    QCOMPARE(list->currentIndex(), 0); // not checked yet
    QVERIFY(tab->pitchBar()->isEnabled());

    // refresh starts the check, and the test polls up to 60 s for it to finish. After that the
    // list is filled again in token order and the remembered neural voice is selected, with token
    // Id "neural/amy".
    neural.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(!neural.isChecking(), 60000);
    QCOMPARE(items(list), descriptions(h.sharedVoice()));
    QCOMPARE(list->count(), espeakVoices + 1);
    QCOMPARE(list->currentText(), amy);
    QCOMPARE(h.speech().selectedVoiceToken().Id(), QStringLiteral("neural/amy"));
    // With a neural voice selected, the pitch bar is disabled and carries a non-empty accessible
    // description.
    QVERIFY(!tab->pitchBar()->isEnabled());
    QVERIFY(!tab->pitchBar()->accessibleDescription().isEmpty());

    // The user's pick stays when the list is filled again.
    list->setCurrentIndex(2);
    // After the user picks index 2, the pitch bar is enabled again and its description is cleared.
    Q_EMIT list->activated(2);
    QVERIFY(tab->pitchBar()->isEnabled());
    QVERIFY(tab->pitchBar()->accessibleDescription().isEmpty());
    // These checks run without QTRY, so the refill and the kept selection must be done by the time
    // refresh returns.
    neural.refresh(); // from the kept checks, at once
    QCOMPARE(list->currentIndex(), 2);
    QCOMPARE(list->count(), espeakVoices + 1);
}

// selectedVoiceToken follows the combo's current index into GetVoices(). Renaming item 7 still
// gives Item(7), and index -1 makes the call throw.
void ClassicVoicesTest::tokenByPosition()
{
    ClassicHost h;
    h.newTab();
    QComboBox *list = classicTab(h)->voiceList();
    QTRY_VERIFY(list->count() > 7);
    list->setCurrentIndex(7);
    QCOMPARE(h.speech().selectedVoiceToken(), h.sharedVoice().GetVoices().Item(7));
    // The position counts, not the text.
    list->setItemText(7, QStringLiteral("renamed"));
    QCOMPARE(h.speech().selectedVoiceToken(), h.sharedVoice().GetVoices().Item(7));
    list->setCurrentIndex(-1);
    // With no selection, the call must throw something derived from std::exception.
    QVERIFY_THROWS_EXCEPTION(std::exception, h.speech().selectedVoiceToken());
}

void ClassicVoicesTest::addButtonDialogYes()
{
    ClassicHost h;
    h.newTab();
    QString shown;
    // The answer is registered before the click because the click blocks in the modal dialog.
    // shown is captured by reference and holds the address field's text.
    whenDialogShows([&shown](TFormURL *d) {
        shown = d->addressField()->text();
        d->yesButton()->click();
    });
    // click returns only after the dialog closes, so shown is filled by the time of the compare.
    // Yes passes exactly one URL to the host shell's openedUrls.
    classicTab(h)->addVoiceButton()->click();
    QCOMPARE(shown, MakerAddresses::addVoicesPage());
    QCOMPARE(h.shell.openedUrls, QList<QUrl>({QUrl(MakerAddresses::addVoicesPage())}));
}

void ClassicVoicesTest::addButtonDialogNoAndEscape()
{
    ClassicHost h;
    h.newTab();
    // Each whenDialogShows is registered just before its own click, because each one answers a
    // single dialog. No, Escape and close must all leave openedUrls empty.
    whenDialogShows([](TFormURL *d) { d->noButton()->click(); });
    classicTab(h)->addVoiceButton()->click();
    whenDialogShows([](TFormURL *d) { QTest::keyClick(d, Qt::Key_Escape); });
    classicTab(h)->addVoiceButton()->click();
    whenDialogShows([](TFormURL *d) { d->close(); });
    classicTab(h)->addVoiceButton()->click();
    QVERIFY(h.shell.openedUrls.isEmpty());
}

void ClassicVoicesTest::dialogLayoutAndCopy()
{
    TextCatalogue catalogue;
    // The dialog is built on its own, with no host, from a catalogue and an address.
    TFormURL d(catalogue, QStringLiteral("https://example.org/voices/"));
    // Sizes and positions are fixed pixel values, so any layout change in TFormURL must be matched
    // here.
    QCOMPARE(d.size(), QSize(388, 101));
    // The title bar names the program; a screen reader hears the question as the dialog's name.
    QCOMPARE(d.windowTitle(), QStringLiteral("Talvaro"));
    QCOMPARE(d.accessibleName(), QStringLiteral("Do you want to open the URL?"));
    QCOMPARE(d.questionLabel()->text(), QStringLiteral("Do you want to open the URL?"));
    QCOMPARE(d.questionLabel()->pos(), QPoint(62, 8));
    QCOMPARE(d.addressField()->geometry(), QRect(62, 35, 290, 22));
    QVERIFY(d.addressField()->isReadOnly());
    QCOMPARE(d.copyButton()->geometry(), QRect(354, 35, 26, 22));
    QCOMPARE(d.copyButton()->toolTip(), QStringLiteral("Copy"));
    QCOMPARE(d.yesButton()->geometry(), QRect(62, 66, 75, 25));
    QCOMPARE(d.noButton()->geometry(), QRect(143, 66, 75, 25));
    QCOMPARE(d.yesButton()->text(), QStringLiteral("Yes"));
    QCOMPARE(d.noButton()->text(), QStringLiteral("No"));
    // findChild looks the image label up by object name, so renaming "Image1" makes this
    // dereference a null pointer.
    QVERIFY(!d.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
    // The clipboard is first set to other text, so the later compare proves that the copy button
    // wrote the address.
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    d.show();
    // Copying both puts the address on the clipboard and selects the whole field.
    d.copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/voices/"));
    QCOMPARE(d.addressField()->selectedText(), QStringLiteral("https://example.org/voices/"));
    QVERIFY(d.isVisible()); // copying leaves the dialog open
}

// Each viseme draws its overlays over the current canvas without clearing it, so the expected
// stack grows: {0}, then {0,11}, then {0,11,13}. Viseme 7 adds 2 and 14, and viseme 16 adds 8 and
// 14. Viseme 0 goes back to picture 0 alone.
void ClassicVoicesTest::visemesDrawOverlays()
{
    ClassicHost h;
    h.newTab();
    MicPaintBox *mic = classicTab(h)->micBox();
    // The expected images use the box's own device pixel ratio so that they match its buffer pixel
    // for pixel.
    const qreal dpr = mic->devicePixelRatioF();
    QCOMPARE(mic->canvasImage(), composed({0}, dpr));
    Q_EMIT h.sharedVoice().Viseme(2); // "aa": the wide-open mouth
    QCOMPARE(mic->canvasImage(), composed({0, 11}, dpr));
    Q_EMIT h.sharedVoice().Viseme(8); // "ow": narrowed eyes, the mouth stays
    QCOMPARE(mic->canvasImage(), composed({0, 11, 13}, dpr));
    Q_EMIT h.sharedVoice().Viseme(7); // "w": rounded mouth, and a blink
    QCOMPARE(mic->canvasImage(), composed({0, 11, 13, 2, 14}, dpr));
    Q_EMIT h.sharedVoice().Viseme(16); // "sh": the eyes stay shut
    QCOMPARE(mic->canvasImage(), composed({0, 11, 13, 2, 14, 8, 14}, dpr));
    Q_EMIT h.sharedVoice().Viseme(0); // silence: the whole figure again
    QCOMPARE(mic->canvasImage(), composed({0}, dpr));
    // This check ensures that picture 11 changes what is drawn; without it, fully transparent
    // overlays would let every compare above pass.
    QVERIFY(composed({0, 11}, dpr) != composed({0}, dpr));
}

void ClassicVoicesTest::nothingDrawnOnOtherKinds()
{
    ClassicHost h;
    h.newTab();
    MicPaintBox *mic = classicTab(h)->micBox();
    h.newOtherTab();
    // The current frame is no longer a ClassicFrame, yet the earlier tab's box must stay at the
    // resting figure when a viseme arrives.
    QVERIFY(!classicTab(h));
    Q_EMIT h.sharedVoice().Viseme(2);
    QCOMPARE(mic->canvasImage(), composed({0}, mic->devicePixelRatioF()));
}

void ClassicVoicesTest::repaintShowsRestingFigure()
{
    // The box is used on its own. drawPicture(12) draws over the resting figure, and processEvents
    // lets that paint happen before the compare.
    MicPaintBox mic;
    mic.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mic));
    mic.drawPicture(12);
    QCoreApplication::processEvents(); // the box paints its own drawing
    QCOMPARE(mic.canvasImage(), composed({0, 12}, mic.devicePixelRatioF()));
    // A repaint the box did not ask for (the window uncovered) shows the resting figure.
    mic.repaint();
    QCOMPARE(mic.canvasImage(), composed({0}, mic.devicePixelRatioF()));
    // The on-screen grab is also checked at (64, 80). Both images are converted to premultiplied
    // ARGB so that only the pixel values are compared, not the formats.
    QCOMPARE(mic.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(64, 80),
             composed({0}, mic.devicePixelRatioF())
                 .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                 .pixel(64, 80));
}

void ClassicVoicesTest::picturesCrispAtTwice()
{
    // Pictures 0 to 14 must each come at 1x as 128x128, and at 2x as 256x256 device pixels with a
    // logical size of 128 and an alpha channel.
    for (int i = 0; i < 15; ++i) {
        const QPixmap &one = MicPictures::picture(i, 1);
        const QPixmap &two = MicPictures::picture(i, 2);
        QCOMPARE(one.size(), QSize(128, 128));
        QCOMPARE(two.size(), QSize(256, 256)); // drawn at the screen's density, not scaled up
        QCOMPARE(two.deviceIndependentSize(), QSizeF(128, 128));
        QVERIFY(two.hasAlphaChannel());
        // Overlays leave the rest of the figure untouched: the top-left corner stays clear.
        QCOMPARE(qAlpha(one.toImage().pixel(1, 1)), 0);
    }
    // The whole figure has a body; an overlay covers only part of it.
    const QImage whole = MicPictures::picture(0, 1).toImage();
    // Picture 1 is transparent at (64, 50), where picture 0 is opaque, and opaque at (64, 80).
    const QImage mouth = MicPictures::picture(1, 1).toImage();
    QVERIFY(qAlpha(whole.pixel(64, 50)) == 255 && qAlpha(mouth.pixel(64, 50)) == 0);
    QVERIFY(qAlpha(mouth.pixel(64, 80)) == 255);
}

// Real speech is used here. On each Viseme signal, the handler counts one if the canvas differs
// from the resting figure, and more than three such events are expected before EndStream, within
// 20 s.
void ClassicVoicesTest::mouthMovesWhileSpeaking()
{
    ClassicHost h;
    ClassicFrame *tab = h.newTab();
    QTRY_VERIFY(tab->voiceList()->count() > 0);
    tab->memo()->setPlainText(QStringLiteral("Hello world, how are you?"));
    const QImage resting = composed({0}, tab->micBox()->devicePixelRatioF());
    int moving = 0;
    bool ended = false;
    // Both connections use context as their receiver, so they are removed when it goes out of
    // scope. The lambdas capture locals by reference and must not outlive them.
    QObject context;
    connect(&h.sharedVoice(), &SpVoice::Viseme, &context,
            [&] { moving += tab->micBox()->canvasImage() != resting; });
    connect(&h.sharedVoice(), &SpVoice::EndStream, &context, [&] { ended = true; });
    tab->speakButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);
    QVERIFY(moving > 3);
}

// QTEST_MAIN creates the application and runs each private slot in turn. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ClassicVoicesTest)
#include "tst_classicvoices.moc"
