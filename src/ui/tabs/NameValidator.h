#pragma once

#include <QValidator>

// Keeps what the unit's name rule refuses (control characters, DEL, lone surrogates) out of
// names: it is dropped while the user types or pastes instead of failing at the device.
class NameValidator : public QValidator
{
    Q_OBJECT

public:
    explicit NameValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;

    // The text as the field shows it once the control characters are gone.
    static QString cleaned(const QString &text);
};
