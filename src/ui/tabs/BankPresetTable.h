#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

class DataFromDevice;
class QTableWidget;
class QWidget;

// What every bank and preset page shares: the table set-up, the bank selector, the bank and
// preset number and name fields, the refresh of the names, and the recolouring of editors by a
// preset's footswitch type. A page holds one and forwards its own slots to it; the page keeps its
// signals, so the helper reports what to send through the callbacks it is given.
class BankPresetTable
{
public:
    struct Column
    {
        QString header;
        int width;
    };

    // Text fields of every page.
    static const QString textStyle;
    // Combo boxes coloured by footswitch type, on the colour of a plain preset.
    static const QString comboBoxStyle;
    // The same look on black, for editors that are never recoloured.
    static const QString blackComboBoxStyle;

    // The editors take their look from their table's style sheet, not from sheets of their own:
    // a widget with a sheet of its own is polished again when it is placed in the table and its
    // sheet parsed again whenever it changes, which made building the window and recolouring a
    // bank's editors the slowest things the window did. A recoloured editor only changes its
    // footswitch property, which these rules select on.
    //
    // The text style for every line edit of a table (and what opens from one, as a widget sheet
    // without a selector reaches its children too).
    static QString textFieldRules();
    // `comboBoxStyle` and its colours for every combo box of a table, and their lists' look.
    static QString footswitchComboBoxRules();
    // `blackComboBoxStyle` and the lists' look.
    static QString blackComboBoxRules();
    // The look of `type` (a widget class) with `style`, for widgets with a footswitch property,
    // on the colour of their footswitch type.
    static QString footswitchRules(const QString &type, const QString &style);
    // Appends `rules` to the table's style sheet, which the form gives the table itself.
    static void addEditorRules(QTableWidget *table, const QString &rules);

    // `page` parents the validators and receives nothing else; the table is not owned.
    BankPresetTable(QTableWidget *table, QObject *page);

    QTableWidget *table() const { return m_table; }

    // Header texts and widths, fixed section sizes, row height.
    void setUpHeader(const QVector<Column> &columns, int rowHeight);
    // Appends a row with insertRow(rowCount()) and returns its index.
    int appendRow();

    void placeUpButton(int row);
    void placeDownButton(int row);
    // Gives the arrows their icons at their current size; run once the table has laid them out.
    void styleArrows();
    QLineEdit *addBankNumberField(int row);
    QLineEdit *addPresetNumberField(int row, int column, int presetNumber);
    QLineEdit *addBankNameField(int row, int column);
    QLineEdit *addPresetNameField(int row, int column);
    // A disabled field with a fixed number, placed in the table; kept by the caller.
    QLineEdit *placeNumberField(int row, int column, const QString &text);

    // Connects the arrows and bank-number fields to Page::changeBank, the name fields to
    // Page::bankNameChanged and Page::presetNameChanged.
    template <class Page>
    void connectTo(Page *page)
    {
        QObject::connect(m_upButton, &QPushButton::clicked, page, &Page::changeBank);
        QObject::connect(m_downButton, &QPushButton::clicked, page, &Page::changeBank);
        for (QLineEdit *field : qAsConst(m_bankNumberFields))
            QObject::connect(field, &QLineEdit::editingFinished, page, &Page::changeBank);
        for (QLineEdit *field : qAsConst(m_bankNameFields))
            QObject::connect(field, &QLineEdit::editingFinished, page, &Page::bankNameChanged);
        for (QLineEdit *field : qAsConst(m_presetNameFields))
            QObject::connect(field, &QLineEdit::editingFinished, page, &Page::presetNameChanged);
    }

    int bankNumber() const { return m_bankNumber; }
    DataFromDevice *dataFromDevice() const { return m_dataFromDevice; }
    void setDataFromDevice(DataFromDevice *dataFromDevice) { m_dataFromDevice = dataFromDevice; }

    // Takes a new bank number from an arrow or a bank-number field; true when it changed.
    bool takeBankFrom(QObject *sender);
    // Shows the bank number in every bank-number field and, with a model present, asks for
    // the bank through `request`, which takes over the number.
    void showBankNumber(const std::function<void(int *)> &request);
    bool isShownBank(const int *bankNumber) const;

    // Refill the name fields from the model; a field whose record is absent keeps its text.
    void refreshBankName();
    void refreshPresetNames();

    // React to an edited name field. A changed name goes out through `send`, which takes over
    // its arguments, and the field returns to the cached name until the answer arrives.
    void bankNameEdited(QObject *sender, const std::function<void(QString *, int *)> &send);
    void presetNameEdited(QObject *sender,
                          const std::function<void(QString *, int *, int *)> &send);

    const QVector<QLineEdit *> &bankNumberFields() const { return m_bankNumberFields; }
    const QVector<QLineEdit *> &presetNumberFields() const { return m_presetNumberFields; }
    const QVector<QLineEdit *> &bankNameFields() const { return m_bankNameFields; }
    const QVector<QLineEdit *> &presetNameFields() const { return m_presetNameFields; }
    QPushButton *upButton() const { return m_upButton; }
    QPushButton *downButton() const { return m_downButton; }

    // The colour of a footswitch type as "#rrggbb"; none for a type without a colour.
    static std::optional<QString> footswitchColorName(int footswitchType);
    // Shows `widget` in the colour of a footswitch type through the rules above; a type without
    // a colour leaves it as it is. The pages colour each editor once before it is placed, as a
    // plain preset, since the rules select on the property.
    static void recolorByFootswitchType(QWidget *widget, int footswitchType);
    // The footswitch type `widget` is shown in; -1 for one that was never coloured.
    static int shownFootswitchType(const QWidget *widget);

    // A combo box for a cell of `table`, which has one of the combo-box rules above, from which
    // the box and its drop-down list take their look. Every cell widget is made a child of the
    // table's viewport from the start: placed there later, it would change its style, and a
    // combo box asks for its list when its style changes, building the list's window.
    static QComboBox *newComboBox(QTableWidget *table);

    // Sets a combo box from the model without running its change handlers.
    static void setIndexQuietly(QComboBox *comboBox, int index);
    // The decimal numbers first to last, as combo box items.
    static QStringList numberItems(int first, int last);

    // The loop and switch rule: ON and OFF (index 0, 1) for a plain preset and for the page's
    // modifier, TOGGLE and INACTIVE (index 2, 3) only for the modifier.
    static bool allowsState(int footswitchType, int index, int modifierType);

private:
    QLineEdit *placeTextField(int row, int column);
    static void showName(QLineEdit *field, const QString &name);

    QTableWidget *m_table;
    QObject *m_page;
    QVector<QLineEdit *> m_bankNumberFields;
    QVector<QLineEdit *> m_presetNumberFields;
    QVector<QLineEdit *> m_bankNameFields;
    QVector<QLineEdit *> m_presetNameFields;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    int m_bankNumber = 0;
    DataFromDevice *m_dataFromDevice = nullptr;
};
