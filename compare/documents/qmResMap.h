// The control's resource maps: a number (a unit index, a host value) -> the message number of
// its text. The control fills each once at start (Fill) and keeps it for its life.
#pragma once

#include <unordered_map>

class qmResMap {
public:
    qmResMap() = default;
    virtual ~qmResMap() = default;

    // Enters the map's fixed pairs.
    virtual bool Fill() = 0;

    // A later pair for the same number replaces the earlier one.
    void SetAt(int number, int messageNumber) { m_map[number] = messageNumber; }
    // The message number of `number`; false when the map holds none.
    bool Lookup(int number, int& messageNumber) const
    {
        auto it = m_map.find(number);
        if (it == m_map.end())
            return false;
        messageNumber = it->second;
        return true;
    }

private:
    std::unordered_map<int, int> m_map;
};
