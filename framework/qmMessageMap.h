// The tools' message maps: message id -> text, filled once when the tool starts (each tool's
// map loads its texts in LoadMessages) and read through GetText.
#pragma once

#include <unordered_map>

#include "platform/mfc/CString.h"

class qmMessageMap {
public:
    qmMessageMap() = default;
    virtual ~qmMessageMap() = default;

    // Fills the map from the tool's language resources.
    virtual bool LoadMessages() = 0;

    // A later call for the same id replaces the text.
    void SetAt(int id, const CString& text) { m_texts[id] = text; }

    // The text of the id; an empty text when it has none.
    CString GetText(int id) const
    {
        ++m_lookups;
        auto it = m_texts.find(id);
        return it == m_texts.end() ? CString() : it->second;
    }

    // How many texts were asked for: callers that must not look texts up can be checked.
    long GetLookupCount() const { return m_lookups; }

private:
    std::unordered_map<int, CString> m_texts;
    mutable long m_lookups = 0;
};
