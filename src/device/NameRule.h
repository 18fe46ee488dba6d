#pragma once

#include <QString>

#include <string>

// What a name the unit stores may hold: text without control characters
// (below U+0020, which include the bytes that frame a command and separate
// its fields) and without DEL (U+007F), sent as UTF-8. The unit refuses
// anything else, so the encoder, the backup file check and the name fields
// all apply this one rule.
class NameRule
{
public:
    // Empty when the name may be stored; otherwise what is wrong with it,
    // for a message ("holds the reserved byte 0x0a").
    static QString problem(const QString &name);
    static QString problem(const std::string &utf8);
    static bool allows(const std::string &utf8) { return problem(utf8).isEmpty(); }
    // The text without every character the rule refuses.
    static QString cleaned(const QString &text);
};
