#pragma once

#include "platform/speech/SpeechEvent.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The events of one utterance waiting for their audio to be heard, in sample order.
// Not thread-safe: used on the UI thread by LiveUtterance.
class EventScheduler
{
public:
    // Events of a piece whose first sample is `pieceStart` in the utterance.
    void add(std::int64_t pieceStart, const std::vector<SpeechEvent> &events)
    {
        for (SpeechEvent e : events) {
            e.sample += pieceStart;
            m_waiting.push_back(e);
        }
    }

    // Hands every event whose sample has been heard (an event at 0 waits for the sound to start) to
    // `deliver`, oldest first. `deliver` may destroy the scheduler's owner only if it returns false.
    template <typename Deliver> void dispatchUpTo(std::int64_t heardSample, Deliver deliver)
    {
        while (!m_waiting.empty() && m_waiting.front().sample < heardSample) {
            const SpeechEvent e = m_waiting.front();
            m_waiting.pop_front();
            if (!deliver(e))
                return;
        }
    }

    bool isEmpty() const { return m_waiting.empty(); }

    // The sample of the first waiting word, sentence or bookmark at `position` of the text or
    // later; nothing when none waits.
    std::optional<std::int64_t> firstSampleAt(int position) const
    {
        for (const SpeechEvent &e : m_waiting) {
            if (e.kind != SpeechEvent::Kind::Viseme && e.position >= position)
                return e.sample;
        }
        return std::nullopt;
    }

    // Forgets the events at `sample` and after.
    void dropFrom(std::int64_t sample)
    {
        std::erase_if(m_waiting, [sample](const SpeechEvent &e) { return e.sample >= sample; });
    }

private:
    std::deque<SpeechEvent> m_waiting;
};
