#include "ui/tabs/NameValidator.h"

#include "device/NameRule.h"

NameValidator::NameValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State NameValidator::validate(QString &input, int &pos) const
{
    // The cursor keeps its place among the characters that stay.
    pos = NameRule::cleaned(input.left(pos)).size();
    input = NameRule::cleaned(input);
    return Acceptable;
}

QString NameValidator::cleaned(const QString &text)
{
    return NameRule::cleaned(text);
}
