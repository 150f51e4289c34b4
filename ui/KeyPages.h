#pragma once

#include "shell/FrameBase.h"

#include <QObject>
#include <functional>

class FrameHost;
class KeyKeeper;
class KeySettingsPage;
class QAction;
class QLineEdit;
class QVBoxLayout;
class TextCatalogue;
struct AppContext;

// The two service pages above the tab strip ("PageControl1" for OpenAI, with its "API
// Address" field, "PageControl2" for Replicate), where their keys are kept (KeyKeeper), and
// which page shows for which tab: Settings > "OpenAI API" and "Replicate API" toggle them, a
// shown page stands at the very top of the window. UI thread only.
class KeyPages : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        const AppContext &app;
        FrameHost &host; // the window: its current tab, the parent of messages
        QAction *openAiItem;
        QAction *replicateItem;
        // A new tab of a cloud kind, made current: a page asked for on another tab brings one.
        std::function<void(FrameBase::Kind)> openTab;
    };

    // The pages are added to layout, which fills the window's central widget.
    KeyPages(Context context, QVBoxLayout *layout, QObject *parent = nullptr);

    KeySettingsPage *openAiPage() const { return m_openAi; }
    KeySettingsPage *replicatePage() const { return m_replicate; }
    KeyKeeper &keyKeeper() const { return *m_keeper; }
    QString key(FrameBase::Kind service) const;
    QString openAiAddress() const;
    void translateCaptions(const TextCatalogue &catalogue);

    // Puts a key into the service's field and stores it.
    void setServiceKey(FrameBase::Kind service, const QString &key);
    // The service's page shown unless it is; the focus goes into its key field.
    void showKeyPage(FrameBase::Kind service);
    // The service's page shown unless it is.
    void show(FrameBase::Kind service);
    // Shows the page if hidden, hides it if shown.
    void toggle(FrameBase::Kind service);
    // A Classic tab shows neither page, a cloud tab never the other service's.
    void fitToTab(FrameBase::Kind tab);

private:
    KeySettingsPage *page(FrameBase::Kind service) const;
    QAction *item(FrameBase::Kind service) const;
    void loadKeys();
    void setUpAddress();
    // The address field's text becomes the OpenAI address; the key field shows its key.
    void commitAddress();
    // The name the service's key is stored under ("Key <origin>" for other OpenAI servers).
    QString keyName(FrameBase::Kind service) const;
    void connectPages();

    Context m_ctx;
    QVBoxLayout *m_layout;
    KeySettingsPage *m_openAi;
    KeySettingsPage *m_replicate;
    KeyKeeper *m_keeper = nullptr;
    QLineEdit *m_address = nullptr; // EditApiAddress
    QString m_committedAddress;     // what openAiAddress() answers
    QString m_openAiKeyName;        // the name the OpenAI key field is stored under
};
