#pragma once

#include <QString>

class DialogService;
class EspeakEngine;
class KeyStore;
class NeuralVoices;
class SettingsStore;
class SystemShell;
class TextCatalogue;

// The long-lived objects the composition root builds once and hands to the window.
struct AppContext
{
    QString programFolder;  // ends with a separator
    QString settingsFolder; // ends with a separator
    QString executablePath;
    SettingsStore &settings;
    const TextCatalogue &catalogue;
    DialogService &dialogs;
    SystemShell &shell;
    KeyStore &keys;
    EspeakEngine &engine;                 // the one owner of the speech engine
    QString updateStorePath;              // the update checker's own store
    NeuralVoices *neuralVoices = nullptr; // none: espeak-ng's voices alone
};
