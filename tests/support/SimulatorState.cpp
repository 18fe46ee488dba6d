/*
 * Walks each preset of each bank and rebuilds the JSON from the inside out, since toObject() and
 * toArray() return copies.
 */
#include "SimulatorState.h"

#include <QJsonArray>

QJsonObject pedalNoneAs255(QJsonObject state)
{
    QJsonArray banks = state["banks"].toArray();
    for (int b = 0; b < banks.size(); ++b) {
        QJsonObject bank = banks[b].toObject();
        QJsonArray presets = bank["presets"].toArray();
        for (int p = 0; p < presets.size(); ++p) {
            QJsonObject preset = presets[p].toObject();
            QJsonObject pedal = preset["expressionPedal"].toObject();
            // toInt() gives 0 for a missing number too, so an absent controllerNumber also becomes
            // 255.
            if (pedal["controllerNumber"].toInt() == 0)
                pedal["controllerNumber"] = 255;
            preset["expressionPedal"] = pedal;
            presets[p] = preset;
        }
        bank["presets"] = presets;
        banks[b] = bank;
    }
    state["banks"] = banks;
    return state;
}
