#pragma once

#include <QString>

#include <optional>

class QColor;
class QComboBox;
class QTableWidget;
class QWidget;

// The look of the editors in the tables of the bank pages and the MIDI devices page. The
// editors take it from their table's style sheet, not from sheets of their own: a widget with a
// sheet of its own is polished again when it is placed in the table and its sheet parsed again
// whenever it changes, which made building the window and recolouring a bank's editors the
// slowest things the window did. A recoloured button only changes its footswitch property, which
// the table's rules select on; a combo box paints its background itself (EditorComboBox), since
// even a property change needs the widget polished again.
class EditorLook
{
public:
    // Text fields of every page.
    static const QString textStyle;
    // Combo boxes coloured by footswitch type, on the colour of a plain preset.
    static const QString comboBoxStyle;
    // The same look on black, for editors that are never recoloured.
    static const QString blackComboBoxStyle;

    // The text style for every line edit of a table (and what opens from one, as a widget sheet
    // without a selector reaches its children too).
    static QString textFieldRules();
    // `comboBoxStyle` for every combo box of a table, and their lists' look; the boxes' colours
    // are their own.
    static QString footswitchComboBoxRules();
    // `blackComboBoxStyle` and the lists' look.
    static QString blackComboBoxRules();
    // The look of `type` (a widget class) with `style`, for widgets with a footswitch property,
    // on the colour of their footswitch type.
    static QString footswitchRules(const QString &type, const QString &style);
    // Appends `rules` to the table's style sheet, which the form gives the table itself.
    static void addEditorRules(QTableWidget *table, const QString &rules);

    // The colour of a footswitch type as "#rrggbb"; none for a type without a colour.
    static std::optional<QString> footswitchColorName(int footswitchType);
    // Shows `widget` in the colour of a footswitch type: a box from newComboBox by its own
    // background, any other widget through the rules above. A type without a colour leaves it
    // as it is. The pages colour each editor once before it is placed, as a plain preset, since
    // the rules select on the property.
    static void recolorByFootswitchType(QWidget *widget, int footswitchType);
    // Shows `widget` black, as a cell with no record to show, in the same ways.
    static void showUncoloured(QWidget *widget);
    // The footswitch type `widget` is shown in; -1 for one that was never coloured or is shown
    // uncoloured.
    static int shownFootswitchType(const QWidget *widget);

    // A combo box for a cell of `table`, which has one of the combo-box rules above, from which
    // the box takes its text's look and its drop-down list its own; black until recoloured. Every
    // cell widget is made a child of the table's viewport from the start: placed there later, it
    // would change its style, and a combo box asks for its list when its style changes, building
    // the list's window.
    static QComboBox *newComboBox(QTableWidget *table);

private:
    static void recolor(QWidget *widget, int footswitchType, const QColor &color);
};
