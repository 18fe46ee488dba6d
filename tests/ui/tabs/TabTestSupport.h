#pragma once

#include "control/DataFromDevice.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMetaType>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QVariant>

// Helpers shared by the page tests: a hand-filled model and the pointer arguments the pages emit.
namespace TabTest {

// QSignalSpy records an argument only when its type is known by name.
inline void registerPointerTypes()
{
    qRegisterMetaType<int *>("int*");
    qRegisterMetaType<QString *>("QString*");
    qRegisterMetaType<FootswitchType *>("FootswitchType*");
    qRegisterMetaType<LoopType *>("LoopType*");
    qRegisterMetaType<SwitchType *>("SwitchType*");
    qRegisterMetaType<WahPadAction *>("WahPadAction*");
}

// Reads a pointer argument of one recorded emission and releases it, as the controller would.
template <class T>
T take(const QVariant &argument)
{
    T *pointer = *static_cast<T *const *>(argument.constData());
    T value = *pointer;
    delete pointer;
    return value;
}

// Releases every argument of every emission of a spy on `getBankAndPresetData(int*)` and
// returns the requested bank numbers.
inline QVector<int> takeRequests(QSignalSpy &spy)
{
    QVector<int> banks;
    while (!spy.isEmpty())
        banks.append(take<int>(spy.takeFirst().at(0)));
    return banks;
}

inline PresetData preset(FootswitchType type, const std::string &name = {})
{
    PresetData data;
    data.name = name;
    data.footswitchType = type;
    return data;
}

inline void putPreset(DataFromDevice &model, int bank, int p, const PresetData &data)
{
    delete model.presets[bank][p];
    model.presets[bank][p] = new PresetData(data);
}

inline void putBank(DataFromDevice &model, int bank, const BankData &data)
{
    delete model.banks[bank];
    model.banks[bank] = new BankData(data);
}

template <class W>
W *cell(QTableWidget &table, int row, int column)
{
    return qobject_cast<W *>(table.cellWidget(row, column));
}

// The colour an editor is drawn in, as "#rrggbb": its background left of its text, clear of the
// rounded corners.
inline QString shownColor(QWidget *widget)
{
    const QImage picture = widget->grab().toImage();
    return picture.pixelColor(3, picture.height() / 2).name();
}

// Whether item `index` of `comboBox` can be picked from its list.
inline bool isOffered(const QComboBox *comboBox, int index)
{
    const auto *items = qobject_cast<const QStandardItemModel *>(comboBox->model());
    return items != nullptr && items->item(index) != nullptr && items->item(index)->isEnabled();
}

} // namespace TabTest
