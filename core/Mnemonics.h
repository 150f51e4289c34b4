#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TextCatalogue;

// Menu captions mark their mnemonic with "&" before a letter ("Save as &MP3..."); "&&" is
// an "&" shown as it is. The catalogue's key of a caption is the caption without its mark,
// so language files made before mnemonics existed still translate it.
namespace Mnemonics {

// The caption as shown without a mnemonic: the mark gone, "&&" as "&".
QString withoutMark(const QString &caption);
// The marked character, case-folded; a null character when there is none.
QChar markOf(const QString &caption);
// The captions of one menu with one mnemonic each and no two alike: a mark kept where it
// is free, else the first free letter that starts a word, else any free letter or digit.
// Empty captions (separators) stay empty; a caption without a free character stays unmarked.
QStringList unique(const QStringList &captions);
// A label's caption as the name of the control it labels, for a screen reader: without its
// mark and its closing colon ("&Voice Pitch:" names a slider "Voice Pitch").
QString asName(const QString &caption);
// A marked English caption in the interface language: the translation of its key, marked
// or not, or the English caption when the language has none.
QString translated(const TextCatalogue &catalogue, const QString &englishCaption);

} // namespace Mnemonics
