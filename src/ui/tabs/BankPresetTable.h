#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class DataFromDevice;
struct BankData;
struct PresetData;
class QTableWidget;
class QWidget;

// What every bank and preset page shares: the table set-up, the bank selector, the bank and
// preset number and name fields, the refresh of the names, and which records the rows show.
// A page holds one and forwards its own slots to it; the page keeps its signals, so the helper
// reports what to send through the callbacks it is given.
//
// What the rows show is the bank they were last filled with, from the model of that moment. An
// edit is sent only when that is the bank the page stands at, from the model of the unit
// connected now: otherwise the controller would drop it (no unit) or the unit would take it for
// records the user does not see (another bank, or a unit that changed meanwhile), so the page
// undoes it at once. A page whose rows do not show its bank from the current model reads the
// bank when the page is shown, and on such an edit.
class BankPresetTable
{
public:
    struct Column
    {
        QString header;
        int width;
    };

    // `page` parents the validators and receives nothing else; the table is not owned.
    BankPresetTable(QTableWidget *table, QObject *page);
    ~BankPresetTable();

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

    // What a row stands for in the names of its cells ("PRESET 2", "WAH PAD 1"); the preset
    // number fields name their rows themselves.
    void setRowName(int row, const QString &name);
    // Gives a cell its tooltip, its description (the same words) and a name a screen reader
    // can say: the bank, the row and the column ("BANK 3 PRESET 2 LOOP 4"). The name follows
    // the bank the page shows; `withRow` false leaves the row out, for what is the bank's own.
    void nameCell(QWidget *cell, int row, int column, const QString &toolTip, bool withRow = true);

    // Connects the arrows and bank-number fields to Page::changeBank, the name fields to
    // Page::bankNameChanged and Page::presetNameChanged; bank requests go out through the
    // page's getBankAndPresetData, and `refresh` fills the rows from the shown records (after
    // noteShown() for the current bank).
    template <class Page>
    void connectTo(Page *page, std::function<void()> refresh)
    {
        m_request = [page](int *bank) { emit page->getBankAndPresetData(bank); };
        m_refresh = std::move(refresh);
        QObject::connect(m_upButton, &QPushButton::clicked, page, &Page::changeBank);
        QObject::connect(m_downButton, &QPushButton::clicked, page, &Page::changeBank);
        for (QLineEdit *field : qAsConst(m_bankNumberFields))
            QObject::connect(field, &QLineEdit::editingFinished, page, &Page::changeBank);
        for (QLineEdit *field : qAsConst(m_bankNameFields))
            QObject::connect(field, &QLineEdit::editingFinished, page, &Page::bankNameChanged);
        for (QLineEdit *field : qAsConst(m_presetNameFields))
            QObject::connect(field, &QLineEdit::editingFinished, page, &Page::presetNameChanged);
        watchShows();
        showEmpty();
    }

    int bankNumber() const { return m_bankNumber; }
    DataFromDevice *dataFromDevice() const { return m_dataFromDevice; }
    // A new model comes with a unit that answered; the rows still show the old records.
    void setDataFromDevice(DataFromDevice *dataFromDevice);
    // The unit was lost: until the next model, edits are undone, and the rows are emptied.
    void setUnitLost();
    // No list shows a value, no name field or button a name, and all of them are disabled, until
    // the rows are filled again (noteShown): with no unit, values shown would pass for the unit's.
    // The bank selector stays.
    void showEmpty();
    bool isEmpty() const { return m_empty; }
    bool isUnitLost() const { return m_unitLost; }

    // Takes a new bank number from an arrow or a bank-number field; true when it changed.
    bool takeBankFrom(QObject *sender);
    // Shows the bank number in every bank-number field and, with a model present, asks for
    // the bank.
    void showBankNumber();
    // Asks for the page's bank unconditionally, as the first page does on every connection.
    void requestBank();
    bool isShownBank(const int *bankNumber) const;

    // The rows now show the current bank from the current model.
    void noteShown();
    // Whether an edit of the rows can go to the unit (see the class comment).
    bool takesEdits() const;
    // Unless the rows show the current bank from the current model: fills them from the model
    // when it holds the bank, or else asks for it once. Nothing happens without a model or a
    // connected unit.
    void showCurrentBank();
    // The records the rows were filled with; nothing for a row never filled. The model they
    // came from is gone, and this null, once a closed setup file gave way (see DeviceController).
    DataFromDevice *shownModel() const;
    int shownBankNumber() const { return m_shownBank; }
    std::optional<PresetData> shownPreset(int preset) const;
    std::optional<BankData> shownBank() const;

    // Refill the name fields from the shown records; a field whose record is absent keeps its
    // text.
    void refreshBankName();
    void refreshPresetNames();

    // React to an edited name field. A changed name goes out through `send`, which takes over
    // its arguments, and the field returns to the cached name until the answer arrives; a name
    // that cannot be sent is undone.
    void bankNameEdited(QObject *sender, const std::function<void(QString *, int *)> &send);
    void presetNameEdited(QObject *sender,
                          const std::function<void(QString *, int *, int *)> &send);

    const QVector<QLineEdit *> &bankNumberFields() const { return m_bankNumberFields; }
    const QVector<QLineEdit *> &presetNumberFields() const { return m_presetNumberFields; }
    const QVector<QLineEdit *> &bankNameFields() const { return m_bankNameFields; }
    const QVector<QLineEdit *> &presetNameFields() const { return m_presetNameFields; }
    QPushButton *upButton() const { return m_upButton; }
    QPushButton *downButton() const { return m_downButton; }

    // Sets a combo box from the model without running its change handlers.
    static void setIndexQuietly(QComboBox *comboBox, int index);
    // The decimal numbers first to last, as combo box items.
    static QStringList numberItems(int first, int last);

    // The loop and switch rule of PresetSetting for a combo box's item index (ON, OFF, TOGGLE,
    // INACTIVE).
    static bool allowsState(int footswitchType, int index, int modifierType);
    // Disables the items of a loop or switch box that a preset with `footswitchType` cannot
    // take, each with a tooltip naming the functions that can; enables the others.
    static void offerAllowedStates(QComboBox *comboBox, int footswitchType, int modifierType);

private:
    QLineEdit *placeTextField(int row, int column);
    QVector<QWidget *> recordWidgets() const;
    void sendRequest();
    // Runs showCurrentBank() whenever the table is shown.
    void watchShows();
    static void showName(QLineEdit *field, const QString &name);

    struct NamedCell
    {
        QPointer<QWidget> widget;
        int row;
        int column;
        bool withRow;
    };
    QString spokenName(const NamedCell &cell) const;
    void renameCells();

    QTableWidget *m_table;
    QObject *m_page;
    QVector<QLineEdit *> m_bankNumberFields;
    QVector<QLineEdit *> m_presetNumberFields;
    QVector<QLineEdit *> m_bankNameFields;
    QVector<QLineEdit *> m_presetNameFields;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    QVector<QString> m_rowNames;
    QVector<NamedCell> m_namedCells;
    int m_bankNumber = 0;
    DataFromDevice *m_dataFromDevice = nullptr;
    bool m_unitLost = false;
    bool m_empty = false;
    // What the rows show until the next bank is shown; a closed setup file's
    // model is deleted once its successor is here, and this turns null.
    QPointer<DataFromDevice> m_shownModel;
    int m_shownBank = -1;
    // The bank asked for and not answered yet, in the model it was asked for.
    DataFromDevice *m_requestedModel = nullptr;
    int m_requestedBank = -1;
    std::function<void(int *)> m_request;
    std::function<void()> m_refresh;
    std::unique_ptr<QObject> m_showWatch;
};
