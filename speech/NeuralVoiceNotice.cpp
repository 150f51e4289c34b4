/*
 * Picks the status-bar text from the neural voice check: nothing while checking, the engine's
 * problem if any, nothing without problems, else the first problem.
 */
#include "speech/NeuralVoiceNotice.h"

#include "core/TextCatalogue.h"
#include "platform/neural/NeuralVoices.h"

QString neuralVoiceNotice(const NeuralVoices &voices, const TextCatalogue &catalogue)
{
    if (voices.isChecking())
        return {};
    if (!voices.engineProblem().isEmpty())
        return catalogue.translate("Neural voices are off:") + u' ' + voices.engineProblem();
    if (voices.problems().isEmpty())
        return {};
    QString text = catalogue.translate("A neural voice was left out:") + u' ' + voices.problems().front();
    // With three problems the count reads (2 more).
    if (voices.problems().size() > 1)
        text += u' ' + catalogue.translate("(%1 more)").arg(voices.problems().size() - 1);
    return text;
}
