/*
 * Keeps the default new-tab kind as a name in the settings under one key. The constructor checks
 * the menu item whose kind is stored and makes each item write its own name when triggered. kind
 * reads the name back, so both sides agree only through the KindNames table.
 */
#include "ui/DefaultTabChoice.h"

#include "core/SettingsStore.h"
#include "shell/GeneralErrorHandler.h"
#include "ui/MainMenu.h"

#include <QAction>
#include <iterator>

namespace {

const QString SettingsKey = QStringLiteral("DefaultNewTab");

// The kinds as the setting names them.
constexpr std::pair<FrameBase::Kind, const char *> KindNames[] = {{FrameBase::Kind::Classic, "Classic"},
                                                                  {FrameBase::Kind::OpenAI, "OpenAI"},
                                                                  {FrameBase::Kind::Replicate, "Replicate"}};

} // namespace

DefaultTabChoice::DefaultTabChoice(SettingsStore &settings, const MainMenu &menu, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    const FrameBase::Kind stored = kind();
    // The items must stand in the same order as KindNames, since index i pairs each item with its
    // kind and name.
    QAction *const items[] = {menu.defaultClassic, menu.defaultOpenAI, menu.defaultReplicate};
    for (std::size_t i = 0; i < std::size(items); ++i) {
        const auto &[itemKind, name] = KindNames[i];
        if (itemKind == stored)
            items[i]->setChecked(true);
        connectGuarded(items[i], &QAction::triggered, this,
                       [this, name = name] { m_settings.writeString(SettingsKey, QLatin1String(name)); });
    }
}

FrameBase::Kind DefaultTabChoice::kind() const
{
    const QString stored = m_settings.readString(SettingsKey);
    for (const auto &[kind, name] : KindNames) {
        if (stored == QLatin1String(name))
            return kind;
    }
    // An empty, missing or unknown name falls back to Classic, because matching is exact; for
    // example "classic" in lower case is not matched.
    return FrameBase::Kind::Classic;
}
