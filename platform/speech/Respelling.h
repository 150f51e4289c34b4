#pragma once

#include <QString>
#include <memory>

class PronunciationMatcher;

namespace Pronunciation {

// The text with what the dictionary finds replaced by its respellings, for a voice that takes
// plain text only (a cloud service): an entry of phonemes has nothing such a voice can read, so
// the text it finds stays as written. Which match wins is as in live speech, and what was said
// instead is never looked at again. One pass over the text.
QString respelled(const PronunciationMatcher &matcher, const QString &text);
// The same with a dictionary that may be none: then the text as it is.
QString respelled(const std::shared_ptr<const PronunciationMatcher> &matcher, const QString &text);

} // namespace Pronunciation
