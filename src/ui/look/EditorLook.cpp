/*
 * Builds the style sheet rules for a table's text fields and combo boxes, and switches a single
 * widget's colour afterwards without giving it a sheet of its own. The rules select on a dynamic
 * property holding the footswitch type, so a colour change amounts to storing another number. The
 * table takes the rules once through addEditorRules, and widgets below it inherit them. Combo
 * boxes made as EditorComboBox are handed their colour directly instead.
 */
#include "ui/look/EditorLook.h"

#include "control/DataFromDevice.h"
#include "ui/look/EditorStyle.h"
#include "ui/tabs/EditorComboBox.h"

#include <QColor>
#include <QComboBox>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>

// Bare declarations, to be put inside a selector's braces; the combo box styles below are complete
// rules with selectors of their own.
const QString EditorLook::textStyle =
    "background-color: #000000;\ncolor: #ffffff;border-radius: 5;\npadding-left: 7px;";

const QString EditorLook::comboBoxStyle =
    "QComboBox{border-radius: 5;padding-left: 9px;\nbackground-color: #8b0000;\nborder-width: 0; "
    "color: #ffffff;}QComboBox::down-arrow { width: 0px;height: 0px;}QComboBox::drop-down { "
    "border: 0px;} QComboBox QAbstractItemView{selection-color: #ffffff;  "
    "selection-background-color: #525051; outline: 0px;}";

const QString EditorLook::blackComboBoxStyle =
    "QComboBox{border-radius: 5;padding-left: 9px;\nbackground-color: #000000;\nborder-width: 0; "
    "color: #ffffff;}QComboBox::down-arrow { width: 0px;height: 0px;}QComboBox::drop-down { "
    "border: 0px;} QComboBox QAbstractItemView{selection-color: #ffffff;  "
    "selection-background-color: #525051; outline: 0px;}";

namespace {

const char *const footswitchProperty = "footswitch";
// The property's value for a widget shown uncoloured.
constexpr int uncoloured = -1;

} // namespace

QString EditorLook::textFieldRules()
{
    return "QLineEdit, QLineEdit *{" + textStyle + "}";
}

// `style` takes bare declarations. A widget on which the property was never set matches none of
// these selectors, so it gets neither the colours nor `style`.
QString EditorLook::footswitchRules(const QString &type, const QString &style)
{
    QStringList selectors;
    QString colors;
    for (int footswitchType = 0; footswitchType <= 3; ++footswitchType) {
        // For type "QLineEdit" and number 2 this gives QLineEdit[footswitch="2"].
        const QString selector =
            QString("%1[%2=\"%3\"]").arg(type, footswitchProperty).arg(footswitchType);
        selectors << selector;
        // The dereference relies on footswitchColors having an entry for each type from 0 to 3.
        colors += selector + "{background-color: " + *footswitchColorName(footswitchType) + ";}";
    }
    const QString blank = QString("%1[%2=\"%3\"]").arg(type, footswitchProperty).arg(uncoloured);
    selectors << blank;
    colors += blank + "{background-color: #000000;}";
    // The colours come last: at equal weight the later rule wins.
    return selectors.join(", ") + "{" + style + "}" + colors;
}

QString EditorLook::footswitchComboBoxRules()
{
    return comboBoxStyle + EditorStyle::listRulesForBoxesBelow();
}

QString EditorLook::blackComboBoxRules()
{
    return blackComboBoxStyle + EditorStyle::listRulesForBoxesBelow();
}

void EditorLook::addEditorRules(QTableWidget *table, const QString &rules)
{
    // Appended, so the table's existing rules stay; a second call with the same rules would add
    // them twice.
    table->setStyleSheet(table->styleSheet() + rules);
    // Widgets placed in a table that was never polished would keep the parse of the table's
    // former sheet, which its header used already; polishing the table now brings the new one.
    table->ensurePolished();
}

std::optional<QString> EditorLook::footswitchColorName(int footswitchType)
{
    // Converting a number outside the enumeration's values would be undefined.
    if (footswitchType < 0 || footswitchType > 3)
        return std::nullopt;
    const auto found = DataFromDevice::footswitchColors.find(FootswitchType(footswitchType));
    if (found == DataFromDevice::footswitchColors.end())
        return std::nullopt;
    return found.value().name();
}

void EditorLook::recolorByFootswitchType(QWidget *widget, int footswitchType)
{
    // A type without a colour leaves the widget as it is, and so does the type already shown.
    if (!footswitchColorName(footswitchType) || shownFootswitchType(widget) == footswitchType)
        return;
    recolor(widget, footswitchType, QColor(*footswitchColorName(footswitchType)));
}

void EditorLook::showUncoloured(QWidget *widget)
{
    // An unset property reads as 0 here, not -1, so a widget never coloured before still goes on
    // to be painted black.
    if (widget->property(footswitchProperty).toInt() == uncoloured)
        return;
    recolor(widget, uncoloured, Qt::black);
}

void EditorLook::recolor(QWidget *widget, int footswitchType, const QColor &color)
{
    // Set before either branch: the selectors and the checks for an unchanged type both read it.
    widget->setProperty(footswitchProperty, footswitchType);
    if (auto *comboBox = qobject_cast<EditorComboBox *>(widget)) {
        comboBox->setBackground(color);
        return;
    }
    // A widget not yet polished picks up the matching rule at its first polish, from the property
    // just set.
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        return;
    // Selectors are matched when a widget is polished; nothing is parsed again.
    QStyle *style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

int EditorLook::shownFootswitchType(const QWidget *widget)
{
    bool known = false;
    const int type = widget->property(footswitchProperty).toInt(&known);
    // Without the property the answer is -1, so a first request for type 0 counts as a change.
    return known ? type : uncoloured;
}

QComboBox *EditorLook::newComboBox(QTableWidget *table)
{
    // As a child of the viewport it falls under the table's style sheet and is deleted with the
    // table.
    auto *comboBox = new EditorComboBox(table->viewport());
    EditorStyle::markListStyledByAncestor(comboBox);
    return comboBox;
}
