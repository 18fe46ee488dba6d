#include "ui/tabs/NameValidator.h"

NameValidator::NameValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State NameValidator::validate(QString &input, int &pos) const
{
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (input.at(i).unicode() < 0x20) {
            if (i < pos)
                --newPos;
            continue;
        }
        kept.append(input.at(i));
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}

QString NameValidator::cleaned(const QString &text)
{
    QString copy = text;
    int pos = 0;
    NameValidator().validate(copy, pos);
    return copy;
}
