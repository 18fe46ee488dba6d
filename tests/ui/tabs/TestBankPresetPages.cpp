// What the bank and preset pages share: layout, bank selector, name fields, the answer for a
// bank and the empty rows while there is no unit. Every test runs on each page, so a page that
// wires the shared parts wrongly fails; the MIDI page, whose rows hold buttons, only where its
// rows behave as the others'.

#include "TabTestSupport.h"
#include "ui/look/EditorLook.h"
#include "ui/tabs/TabFootswitchFunction.h"
#include "ui/tabs/TabLoops.h"
#include "ui/tabs/TabMidi.h"
#include "ui/tabs/TabSwitch.h"
#include "ui/tabs/TabWahPads.h"

#include <QHeaderView>
#include <QTest>
#include <memory>

using namespace TabTest;

namespace {

// Chooses the page a data row runs on. The value travels as a test data column, and both
// layoutOf() and the Page constructor switch on it, so a new kind needs a case in each. MIDI_PAGE
// is added only by rowsAreEmptyWithoutAUnit_data().
enum PageKind
{
    FOOTSWITCH_PAGE,
    LOOPS_PAGE,
    SWITCH_PAGE,
    WAH_PADS_PAGE,
    MIDI_PAGE
};

// Says where the cells common to the pages sit, as table indices counted from 0. The tests reach
// cells through it, so one test body fits tables of different shape: the wah pads page has its
// arrows in rows 0 and 3, the others in rows 0 and 11.
struct Layout
{
    int columns;
    int upRow;
    QVector<int> presetRows; // rows carrying a bank-number field
    int downRow;
    int bankNameColumn;
    int presetNameColumn; // -1: no preset names on this page
    int numberColumn;     // the fixed numbers of the rows
};

// Preset p sits in row p + 1, because row 0 holds the up arrow; preset 9 is therefore in row 10
// and the down arrow follows in row 11.
const QVector<int> tenPresetRows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The braces fill Layout in the order of its members, so reordering them there changes the meaning
// here. For the wah pads, {5, 0, {1, 2}, 3, 1, -1, 2} reads: five columns, arrows in rows 0 and 3,
// fields in rows 1 and 2, bank name in column 1, no preset names, row numbers in column 2.
Layout layoutOf(PageKind kind)
{
    switch (kind) {
    case FOOTSWITCH_PAGE:
        return {5, 0, tenPresetRows, 11, 3, 4, 1};
    case LOOPS_PAGE:
        return {11, 0, tenPresetRows, 11, 2, 3, 1};
    case SWITCH_PAGE:
        return {10, 0, tenPresetRows, 11, 2, 3, 1};
    case WAH_PADS_PAGE:
        return {5, 0, {1, 2}, 3, 1, -1, 2};
    case MIDI_PAGE:
        return {14, 0, tenPresetRows, 11, 2, 3, 1};
    }
    // Reached only by a value outside the enumeration; the result then has zero columns and no
    // preset rows.
    return {};
}

// A page on its own table, as the main window's form hands it over: one row, all columns.
struct Page
{
    // The table is built from layout.columns, which works because layout is declared before table:
    // members are initialised in the order of declaration, not in the order of this list.
    explicit Page(PageKind kind)
        : layout(layoutOf(kind))
        , table(1, layout.columns)
    {
        // The page object receives a table of one row and sets up the rest itself; header() checks
        // the row count right after construction, before a model is loaded.
        switch (kind) {
        case FOOTSWITCH_PAGE:
            object = std::make_unique<TabFootswitchFunction>(&table);
            break;
        case LOOPS_PAGE:
            object = std::make_unique<TabLoops>(&table);
            break;
        case SWITCH_PAGE:
            object = std::make_unique<TabSwitch>(&table);
            break;
        case WAH_PADS_PAGE:
            object = std::make_unique<TabWahPads>(&table);
            break;
        case MIDI_PAGE:
            object = std::make_unique<TabMidi>(&table);
            break;
        }
        isFootswitchPage = kind == FOOTSWITCH_PAGE;
        // The size leaves room for the whole table without scrolling: the widths in header_data()
        // add up to 1190, and twelve rows of 42 take 504.
        table.resize(1300, 700);
        // Shown from the start, so the page counts as being in front and its fields can take the
        // focus. A test that needs the page in the background hides the table itself.
        table.show();
    }

    // Calls the slot by name, since the pages are held as plain QObjects. A renamed slot or a
    // changed argument type still compiles and only fails when the test runs. The page works on
    // the caller's model, not on a snapshot: tests put records into it after this call and expect
    // the next answer() to show them.
    void load(DataFromDevice *model)
    {
        QMetaObject::invokeMethod(object.get(), "loadDataFromDevice",
                                  Q_ARG(DataFromDevice *, model));
    }

    // Delivers the controller's answer; the footswitch page releases the number itself.
    void answer(int bank)
    {
        // The number must be on the heap because one of the pages deletes it. For the others it is
        // deleted below, which is in time because page and test share a thread and the slot has
        // finished when invokeMethod returns.
        int *number = new int(bank);
        QMetaObject::invokeMethod(object.get(), "gotBankAndPresetData", Q_ARG(int *, number));
        if (!isFootswitchPage)
            delete number;
    }

    // Runs `call` on the page as its own class: the window's calls that are not slots.
    template <class Call>
    void onPage(Call call)
    {
        // qobject_cast gives null for a class that does not match, so exactly one branch runs.
        // `call` is instantiated for each of the five classes, so whatever it uses must exist in
        // all of them, even if a test runs on one page only.
        if (auto *footswitch = qobject_cast<TabFootswitchFunction *>(object.get()))
            call(footswitch);
        else if (auto *loops = qobject_cast<TabLoops *>(object.get()))
            call(loops);
        else if (auto *switches = qobject_cast<TabSwitch *>(object.get()))
            call(switches);
        else if (auto *wahPads = qobject_cast<TabWahPads *>(object.get()))
            call(wahPads);
        else if (auto *midi = qobject_cast<TabMidi *>(object.get()))
            call(midi);
    }

    // What the window does when the unit is lost.
    void unitLost()
    {
        onPage([](auto *tab) { tab->deviceDisconnected(); });
    }

    // The record cells: all but the bank selector in the first column and the rows' numbers.
    QVector<QWidget *> recordCells()
    {
        // Column 0 is left out by starting at 1, the number column by the test below. Positions
        // without a widget give null and are skipped, so the result holds only real editors, row
        // by row.
        QVector<QWidget *> cells;
        for (int row = 0; row < table.rowCount(); ++row)
            for (int column = 1; column < table.columnCount(); ++column)
                if (QWidget *widget = table.cellWidget(row, column);
                    widget && column != layout.numberColumn)
                    cells.append(widget);
        return cells;
    }

    // Empty when no cell shows a value, a colour or a name and none can be edited; the bank
    // selector stays usable. Returns what is wrong, or nothing.
    QString emptiness()
    {
        // Stops at the first fault and names the cell by its accessible name. Comparing the result
        // with an empty QString thus prints the culprit in the test log, where a bool would only
        // say that something failed.
        for (QWidget *widget : recordCells()) {
            const QString where = widget->accessibleName();
            if (widget->isEnabled())
                return where + " is enabled";
            // Checked apart from the text, because a cell can be blank and still be drawn in the
            // colour of a function; -1 stands for no function.
            if (EditorLook::shownFootswitchType(widget) != -1)
                return where + " shows a footswitch function's colour";
            // An index of -1 is a combo box with nothing selected. An item with empty text would
            // still have an index of 0 or more and count as a value.
            if (auto *comboBox = qobject_cast<QComboBox *>(widget);
                comboBox && comboBox->currentIndex() != -1)
                return where + " shows " + comboBox->currentText();
            if (auto *field = qobject_cast<QLineEdit *>(widget); field && !field->text().isEmpty())
                return where + " shows " + field->text();
            if (auto *button = qobject_cast<QPushButton *>(widget);
                button && !button->text().isEmpty())
                return where + " shows " + button->text();
        }
        // The selector must stay enabled without a unit, so this loop asks the opposite of the one
        // above. Rows with no widget in column 0 are passed over.
        for (int row = 0; row < table.rowCount(); ++row)
            if (QWidget *selector = table.cellWidget(row, 0); selector && !selector->isEnabled())
                return QString("the bank selector of row %1 is disabled").arg(row);
        return {};
    }

    // Filled when every cell can be edited, the lists show a value and the buttons a name.
    QString fullness()
    {
        // Line edits are only checked for being enabled, not for holding text; the test compares
        // the names itself. Like emptiness(), it returns the first fault or an empty string.
        for (QWidget *widget : recordCells()) {
            if (!widget->isEnabled())
                return widget->accessibleName() + " is disabled";
            if (auto *comboBox = qobject_cast<QComboBox *>(widget);
                comboBox && comboBox->currentIndex() == -1)
                return widget->accessibleName() + " shows nothing";
            if (auto *button = qobject_cast<QPushButton *>(widget);
                button && button->text().isEmpty())
                return widget->accessibleName() + " names nothing";
        }
        return {};
    }

    // The index counts preset rows, not table rows: i = 0 is table row 1. The result is null if
    // the cell holds another kind of widget.
    QLineEdit *bankNumberField(int i) { return cell<QLineEdit>(table, layout.presetRows[i], 0); }
    QLineEdit *bankNameField(int i)
    {
        return cell<QLineEdit>(table, layout.presetRows[i], layout.bankNameColumn);
    }
    // With a presetNameColumn of -1 there is no such cell and the result is null, so callers
    // either test the column first or leave the wah pads page out of their data.
    QLineEdit *presetNameField(int p)
    {
        return cell<QLineEdit>(table, layout.presetRows[p], layout.presetNameColumn);
    }
    QPushButton *upButton() { return cell<QPushButton>(table, layout.upRow, 0); }
    QPushButton *downButton() { return cell<QPushButton>(table, layout.downRow, 0); }

    // Gathers the number from each preset row, so that one comparison with repeated() proves both
    // the value and that the rows agree.
    QStringList bankNumbersShown()
    {
        QStringList texts;
        for (int i = 0; i < layout.presetRows.size(); ++i)
            texts.append(bankNumberField(i)->text());
        return texts;
    }

    QStringList bankNamesShown()
    {
        QStringList texts;
        for (int i = 0; i < layout.presetRows.size(); ++i)
            texts.append(bankNameField(i)->text());
        return texts;
    }

    // The order of these members matters. The table needs the layout when it is built, and the
    // page object, declared after the table it works on, is destroyed before it.
    Layout layout;
    QTableWidget table;
    std::unique_ptr<QObject> object;
    bool isFootswitchPage = false;
};

// Edits a field as a user would. Selecting first makes the typed text replace the old one, sending
// single keys lets the validator judge each character, and Return ends the edit. Setting the text
// directly would bypass both the validator and the signals of an edit. The field must not be null.
void typeInto(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Builds the expected list for bankNumbersShown() and bankNamesShown(): repeated("0", 2) is {"0",
// "0"}, the answer for the two wah pad rows at bank 0.
QStringList repeated(const QString &text, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(text);
    return list;
}

} // namespace

// Lets the enum be stored in a QVariant, which addColumn and QFETCH rely on. It has to stand at
// global scope, after the unnamed namespace, and before the first use with those two.
Q_DECLARE_METATYPE(PageKind)

class TestBankPresetPages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests. The types must be registered by then, because a
    // QSignalSpy looks up its signal's argument types when it is constructed.
    void initTestCase() { registerPointerTypes(); }

    // Qt Test does not run slots ending in _data as tests. It calls the one named after a test
    // before that test, which is why the tests below each have a small forwarding slot.
    void pages_data();
    void header_data();
    void header();
    void bankArrows_data() { pages_data(); }
    void bankArrows();
    void typedBankNumber_data() { pages_data(); }
    void typedBankNumber();
    void bankSelectorWithoutModel_data() { pages_data(); }
    void bankSelectorWithoutModel();
    void bankName_data() { pages_data(); }
    void bankName();
    void presetName_data();
    void presetName();
    void namesWithoutModel_data() { pages_data(); }
    void namesWithoutModel();
    void namesRefuseControlCharacters_data() { pages_data(); }
    void namesRefuseControlCharacters();
    void answerForAnotherBank_data() { pages_data(); }
    void answerForAnotherBank();
    void newModelIsReadWhenThePageIsShown_data() { pages_data(); }
    void newModelIsReadWhenThePageIsShown();
    void editsWhileTheUnitIsLostAreUndone_data() { pages_data(); }
    void editsWhileTheUnitIsLostAreUndone();
    void cellNamesFollowTheBank_data();
    void cellNamesFollowTheBank();
    void rowsAreEmptyWithoutAUnit_data();
    void rowsAreEmptyWithoutAUnit();
};

// Leaves out the MIDI page; rowsAreEmptyWithoutAUnit_data() calls this and adds it.
void TestBankPresetPages::pages_data()
{
    QTest::addColumn<PageKind>("kind");
    QTest::newRow("footswitch function") << FOOTSWITCH_PAGE;
    QTest::newRow("loops") << LOOPS_PAGE;
    QTest::newRow("switch") << SWITCH_PAGE;
    QTest::newRow("wah pads") << WAH_PADS_PAGE;
}

// In each row the number of headers, the number of widths and the page's Layout::columns must
// agree, since header() indexes both lists by column. The widths add up to the same 1190 on each
// page, for example 35 + 345 + 60 + 380 + 370 for the wah pads; a change to one column has to be
// made up in another to keep that.
void TestBankPresetPages::header_data()
{
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("rows");

    QTest::newRow("footswitch function")
        << FOOTSWITCH_PAGE
        << QStringList{"B", "P", "FOOTSWITCH FUNCTION", "BANK NAME", "PRESET NAME"}
        << QVector<int>{35, 35, 350, 385, 385} << 42 << 12;
    QTest::newRow("loops") << LOOPS_PAGE
                           << QStringList{"B",      "P",      "BANK NAME", "PRESET NAME",
                                          "BUFFER", "LOOP 1", "LOOP 2",    "LOOP 3",
                                          "LOOP 4", "LOOP 5", "LOOP 6"}
                           << QVector<int>{35, 35, 154, 154, 116, 116, 116, 116, 116, 116, 116}
                           << 42 << 12;
    QTest::newRow("switch") << SWITCH_PAGE
                            << QStringList{"B",        "P",        "BANK NAME", "PRESET NAME",
                                           "SWITCH 1", "SWITCH 2", "SWITCH 3",  "SWITCH 4",
                                           "SWITCH 5", "SWITCH 6"}
                            << QVector<int>{35, 35, 161, 161, 133, 133, 133, 133, 133, 133} << 42
                            << 12;
    QTest::newRow("wah pads") << WAH_PADS_PAGE
                              << QStringList{"B", "BANK NAME", "PAD", "WAH PAD", "PRESET"}
                              << QVector<int>{35, 345, 60, 380, 370} << 52 << 4;
}

void TestBankPresetPages::header()
{
    QFETCH(PageKind, kind);
    QFETCH(QStringList, headers);
    QFETCH(QVector<int>, widths);
    QFETCH(int, rowHeight);
    QFETCH(int, rows);
    Page page(kind);

    // The counts come first because a failed QCOMPARE leaves the function: the loop below can then
    // take the header item of each column without meeting a null one.
    QCOMPARE(page.table.rowCount(), rows);
    QCOMPARE(page.table.columnCount(), headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        QCOMPARE(page.table.horizontalHeaderItem(column)->text(), headers[column]);
        QCOMPARE(page.table.columnWidth(column), widths[column]);
    }
    QCOMPARE(page.table.verticalHeader()->defaultSectionSize(), rowHeight);
    // Fixed sections cannot be dragged by the user, so the widths and heights compared above stay
    // as the page set them.
    QCOMPARE(page.table.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(page.table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(page.upButton() != nullptr);
    QVERIFY(page.downButton() != nullptr);
    // No model has been loaded, yet the selector already stands at bank 0.
    QCOMPARE(page.bankNumbersShown(), repeated("0", page.layout.presetRows.size()));
    for (int i = 0; i < page.layout.presetRows.size(); ++i) {
        QVERIFY(page.bankNameField(i) != nullptr);
        // The second column numbers the preset rows (the wah pads' rows, "1" and "2").
        auto *number =
            cell<QLineEdit>(page.table, page.layout.presetRows[i], kind == WAH_PADS_PAGE ? 2 : 1);
        // For i = 0 this expects "0" on the pages with ten presets and "1" on the wah pads page,
        // which counts its pads from 1. The number is a label, hence the check that it is
        // disabled.
        QCOMPARE(number->text(), QString::number(kind == WAH_PADS_PAGE ? i + 1 : i));
        QVERIFY(!number->isEnabled());
    }
}

// Walks the arrows over both ends of the range 0 to 99. takeRequests() empties the spy each time,
// so each comparison sees only what the step before it caused.
void TestBankPresetPages::bankArrows()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice model;
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    page.load(&model);
    takeRequests(requests); // the footswitch page asks for its bank on connection

    // At bank 0 the down arrow neither wraps round to 99 nor asks for bank 0 again.
    page.downButton()->click();
    QCOMPARE(takeRequests(requests), QVector<int>{});
    QCOMPARE(page.bankNumbersShown(), repeated("0", page.layout.presetRows.size()));

    page.upButton()->click();
    QCOMPARE(takeRequests(requests), QVector<int>{1});
    QCOMPARE(page.bankNumbersShown(), repeated("1", page.layout.presetRows.size()));

    // Typing jumps to the upper end, which would otherwise take 98 more clicks; the next click on
    // the up arrow must then change and request nothing.
    typeInto(page.bankNumberField(0), "99");
    QCOMPARE(takeRequests(requests), QVector<int>{99});
    page.upButton()->click();
    QCOMPARE(takeRequests(requests), QVector<int>{});
    QCOMPARE(page.bankNumbersShown(), repeated("99", page.layout.presetRows.size()));

    page.downButton()->click();
    QCOMPARE(takeRequests(requests), QVector<int>{98});
}

void TestBankPresetPages::typedBankNumber()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice model;
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    page.load(&model);
    takeRequests(requests);

    // The last field is used, 9 on most pages and 1 on the wah pads page, to show that the
    // selector works from a row other than the first.
    const int last = page.layout.presetRows.size() - 1;
    // The page already stands at bank 0, so entering 0 is no change and must not cost a request.
    typeInto(page.bankNumberField(last), "0");
    QCOMPARE(takeRequests(requests), QVector<int>{});

    typeInto(page.bankNumberField(last), "42");
    QCOMPARE(takeRequests(requests), QVector<int>{42});
    QCOMPARE(page.bankNumbersShown(), repeated("42", page.layout.presetRows.size()));

    // Leaving the field again with the same number is no new choice.
    typeInto(page.bankNumberField(0), "42");
    QCOMPARE(takeRequests(requests), QVector<int>{});

    // The validator keeps out a third digit and letters.
    typeInto(page.bankNumberField(0), "7x35");
    // Of "7x35" the 7 is taken, the x refused, the 3 taken and the 5 refused as a third digit,
    // which leaves 73.
    QCOMPARE(takeRequests(requests), QVector<int>{73});
}

void TestBankPresetPages::bankSelectorWithoutModel()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    // setText works on a disabled field too, so the name can be planted before there is a unit. It
    // serves as a marker: a page that redraws its rows on a change of bank would wipe it.
    page.bankNameField(0)->setText("KEPT");

    page.upButton()->click();
    typeInto(page.bankNumberField(0), "12");

    // The selector moves to 1 and then to 12 by itself, but with no model loaded there is nobody
    // to ask, so no request may go out.
    QCOMPARE(requests.count(), 0);
    QCOMPARE(page.bankNumbersShown(), repeated("12", page.layout.presetRows.size()));
    QCOMPARE(page.bankNameField(0)->text(), QString("KEPT"));
}

void TestBankPresetPages::bankName()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice model;
    putBank(model, 7, BankData("CLEAN ÄRGER", WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    page.load(&model);
    QSignalSpy renames(page.object.get(), SIGNAL(changeBankNameSignal(QString *, int *)));
    // Selecting the bank and answering for it are separate steps: the record is in the model from
    // the start, but the names are compared only after the answer for bank 7.
    typeInto(page.bankNumberField(0), "7");
    takeRequests(requests);
    page.answer(7);
    const int count = page.layout.presetRows.size();
    QCOMPARE(page.bankNamesShown(), repeated("CLEAN ÄRGER", count));

    // The last row's field is edited while the comparisons read all rows, since they show one and
    // the same bank name. Entering the name it already has must send nothing.
    typeInto(page.bankNameField(count - 1), "CLEAN ÄRGER");
    QCOMPARE(renames.count(), 0);

    typeInto(page.bankNameField(count - 1), "Lead");
    QCOMPARE(renames.count(), 1);
    // take() deletes the argument it reads, so each argument of an emission may be taken only
    // once. The signal carries the name first, then the bank.
    QCOMPARE(take<QString>(renames.at(0).at(0)), QString("Lead"));
    QCOMPARE(take<int>(renames.at(0).at(1)), 7);
    // Until the device has taken it, the field shows what the device holds.
    QCOMPARE(page.bankNamesShown(), repeated("CLEAN ÄRGER", count));

    // Plays the device accepting the name: the model's record changes, and the answer makes the
    // page read it again.
    model.banks[7]->name = "Lead";
    page.answer(7);
    QCOMPARE(page.bankNamesShown(), repeated("Lead", count));
}

// The wah pads page is missing because it has no preset names; presetNameField() would give null
// there.
void TestBankPresetPages::presetName_data()
{
    QTest::addColumn<PageKind>("kind");
    QTest::newRow("footswitch function") << FOOTSWITCH_PAGE;
    QTest::newRow("loops") << LOOPS_PAGE;
    QTest::newRow("switch") << SWITCH_PAGE;
}

void TestBankPresetPages::presetName()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice model;
    // Preset 6 gets no record, which stands for a preset that has not been read while its
    // neighbours have.
    for (int p = 0; p < 10; ++p) {
        if (p != 6)
            putPreset(model, 0, p, preset(FOOTSWITCH_PRESET, "PRESET " + std::to_string(p)));
    }
    // Marks the row without a record. The text must survive the answer, which shows that the page
    // leaves such a row alone instead of clearing it or filling in another preset's name.
    page.presetNameField(6)->setText("NEVER READ");
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    page.load(&model);
    QSignalSpy renames(page.object.get(), SIGNAL(changePresetNameSignal(QString *, int *, int *)));
    takeRequests(requests);
    page.answer(0);
    QCOMPARE(page.presetNameField(0)->text(), QString("PRESET 0"));
    QCOMPARE(page.presetNameField(9)->text(), QString("PRESET 9"));
    QCOMPARE(page.presetNameField(6)->text(), QString("NEVER READ"));

    // Neither edit may send a rename: the first enters the name the preset already has, the second
    // is in the row without a record.
    typeInto(page.presetNameField(4), "PRESET 4");
    typeInto(page.presetNameField(6), "STILL NOT READ");
    QCOMPARE(renames.count(), 0);

    typeInto(page.presetNameField(9), "solo");
    QCOMPARE(renames.count(), 1);
    // The arguments come as name, bank, preset: "solo", 0, 9. The field then goes back to "PRESET
    // 9", because no answer has confirmed the new name.
    QCOMPARE(take<QString>(renames.at(0).at(0)), QString("solo"));
    QCOMPARE(take<int>(renames.at(0).at(1)), 0);
    QCOMPARE(take<int>(renames.at(0).at(2)), 9);
    QCOMPARE(page.presetNameField(9)->text(), QString("PRESET 9"));
}

void TestBankPresetPages::namesWithoutModel()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    QSignalSpy bankRenames(page.object.get(), SIGNAL(changeBankNameSignal(QString *, int *)));
    QSignalSpy presetRenames(page.object.get(),
                             SIGNAL(changePresetNameSignal(QString *, int *, int *)));

    typeInto(page.bankNameField(0), "NO DEVICE");
    QCOMPARE(page.bankNameField(0)->text(), QString());
    // Without this guard the wah pads page would hand typeInto() a null field.
    if (page.layout.presetNameColumn >= 0) {
        typeInto(page.presetNameField(3), "NO DEVICE");
        QCOMPARE(page.presetNameField(3)->text(), QString());
    }
    QCOMPARE(bankRenames.count(), 0);
    QCOMPARE(presetRenames.count(), 0);
}

void TestBankPresetPages::namesRefuseControlCharacters()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice model;
    putBank(model, 0, BankData("OLD", WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    page.load(&model);
    page.answer(0);
    takeRequests(requests);
    QSignalSpy renames(page.object.get(), SIGNAL(changeBankNameSignal(QString *, int *)));

    // A paste carries what typing cannot: tabs, line breaks, other control codes.
    QLineEdit *field = page.bankNameField(0);
    // insert() goes through the same input checks as a paste. The field drops the control
    // characters and keeps the rest, so the text becomes "ABC" plus the accented letter instead of
    // the whole paste being rejected. 0x1f is added as a QChar because in the literal "\x1fC" the
    // C would be read as one more hex digit.
    field->clear();
    field->insert(QString("A\tB\x01") + QChar(0x1f) + "C\u00e9");
    QCOMPARE(field->text(), QString("ABC\u00e9"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(renames.count(), 1);
    QCOMPARE(take<QString>(renames.at(0).at(0)), QString("ABC\u00e9"));
    // The bank number is not compared here; taking it only releases it.
    take<int>(renames.at(0).at(1));
}

void TestBankPresetPages::answerForAnotherBank()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice model;
    // Bank 7 gets values that differ from an unread row in name, action and footswitch type, so
    // that drawing it by mistake would change the picture taken below.
    putBank(model, 7, BankData("SEVEN", WAH_PAD_CHANGE_TO_PRESET, 4, WAH_PAD_TURN_LOOP_ON, 2));
    for (int p = 0; p < 10; ++p)
        putPreset(model, 7, p, preset(FOOTSWITCH_LOOP_MODIFIER, "SEVEN"));
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    page.load(&model);
    // The page now waits for bank 3. Its request is removed so that the count at the end covers
    // only what the late answer causes.
    typeInto(page.bankNumberField(0), "3");
    takeRequests(requests);

    // Records text, and for combo boxes also colour and number of items, since a wrong redraw
    // could alter those while the text stays the same. Both passes visit the cells in the same
    // order, so the two lists match entry by entry. The bank selector's fields are included, so a
    // jump to bank 7 would show as well.
    QVector<QString> before;
    for (int row = 0; row < page.table.rowCount(); ++row) {
        for (int column = 0; column < page.table.columnCount(); ++column) {
            QWidget *widget = page.table.cellWidget(row, column);
            if (auto *field = qobject_cast<QLineEdit *>(widget))
                before.append(field->text());
            else if (auto *comboBox = qobject_cast<QComboBox *>(widget))
                before.append(comboBox->currentText() + shownColor(comboBox) +
                              QString::number(comboBox->count()));
        }
    }
    page.answer(7);
    QVector<QString> after;
    for (int row = 0; row < page.table.rowCount(); ++row) {
        for (int column = 0; column < page.table.columnCount(); ++column) {
            QWidget *widget = page.table.cellWidget(row, column);
            if (auto *field = qobject_cast<QLineEdit *>(widget))
                after.append(field->text());
            else if (auto *comboBox = qobject_cast<QComboBox *>(widget))
                after.append(comboBox->currentText() + shownColor(comboBox) +
                             QString::number(comboBox->count()));
        }
    }
    QCOMPARE(after, before);
    // The answer for the wrong bank must not make the page ask again either.
    QCOMPARE(requests.count(), 0);
}

// After a reconnect the page stands at the bank it showed, which the new model does not hold: it
// reads the bank when it is shown, undoes an edit made before the answer and sends the next one.
void TestBankPresetPages::newModelIsReadWhenThePageIsShown()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice before;
    putBank(before, 3, BankData("BEFORE", WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    QSignalSpy renames(page.object.get(), SIGNAL(changeBankNameSignal(QString *, int *)));
    page.load(&before);
    typeInto(page.bankNumberField(0), "3");
    page.answer(3);
    const int count = page.layout.presetRows.size();
    QCOMPARE(page.bankNamesShown(), repeated("BEFORE", count));
    takeRequests(requests);

    // Found again while another page is in front.
    page.table.hide();
    // This model holds no record for bank 3, so the name still on screen comes from the old one.
    DataFromDevice after;
    page.load(&after);
    // Only the footswitch page asks at once, as the first page of every connection.
    QCOMPARE(takeRequests(requests), page.isFootswitchPage ? QVector<int>{3} : QVector<int>{});
    page.table.show();
    // Together with the comparison before the table is shown, this makes exactly one request on
    // each page: the footswitch page asked on loading and must not repeat it, the others ask now.
    QCOMPARE(takeRequests(requests), page.isFootswitchPage ? QVector<int>{} : QVector<int>{3});

    typeInto(page.bankNameField(0), "TOO EARLY");
    QCOMPARE(renames.count(), 0);
    // The field goes back to the name shown before the edit, although that name belongs to the
    // previous model.
    QCOMPARE(page.bankNamesShown(), repeated("BEFORE", count));
    QCOMPARE(takeRequests(requests), QVector<int>{}); // asked already

    // The record is stored before the answer is delivered, because the page reads the model when
    // the answer arrives.
    putBank(after, 3, BankData("AFTER", WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
    page.answer(3);
    QCOMPARE(page.bankNamesShown(), repeated("AFTER", count));
    typeInto(page.bankNameField(0), "NEW NAME");
    QCOMPARE(renames.count(), 1);
    QCOMPARE(take<QString>(renames.at(0).at(0)), QString("NEW NAME"));
    QCOMPARE(take<int>(renames.at(0).at(1)), 3);
}

void TestBankPresetPages::editsWhileTheUnitIsLostAreUndone()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    DataFromDevice model;
    putBank(model, 0, BankData("KEPT", WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    QSignalSpy renames(page.object.get(), SIGNAL(changeBankNameSignal(QString *, int *)));
    page.load(&model);
    page.answer(0);
    takeRequests(requests);

    page.unitLost();
    // The model still holds "KEPT" for this bank, but with the unit lost the edit must neither
    // stay in the field nor be sent, and the old name must not come back.
    typeInto(page.bankNameField(0), "NOWHERE");
    QCOMPARE(page.bankNamesShown(), repeated("", page.layout.presetRows.size()));
    QCOMPARE(renames.count(), 0);
    QCOMPARE(takeRequests(requests), QVector<int>{});

    // The unit is back with the same bank.
    DataFromDevice found;
    // The same name as before the loss, so the page cannot tell the reconnection from the data;
    // the edit that follows must go out all the same.
    putBank(found, 0, BankData("KEPT", WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
    page.load(&found);
    page.answer(0);
    takeRequests(requests);
    typeInto(page.bankNameField(0), "SOMEWHERE");
    QCOMPARE(renames.count(), 1);
    QCOMPARE(take<QString>(renames.at(0).at(0)), QString("SOMEWHERE"));
    take<int>(renames.at(0).at(1));
}

// Expands to main() with a QApplication, which widgets need. Only the class declaration has to
// come before it; the test functions defined further down still belong to the same class.
QTEST_MAIN(TestBankPresetPages)
void TestBankPresetPages::cellNamesFollowTheBank_data()
{
    // Row and column are table indices. Row 3 is preset 2, because row 0 holds the arrow, and
    // column 8 of the loops page is LOOP 4, because LOOP 1 is in column 5. Wah pads count from 1,
    // so row 2 is WAH PAD 2. The last part of each name is the column's heading.
    QTest::addColumn<PageKind>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::newRow("loop") << LOOPS_PAGE << 3 << 8 << "PRESET 2 LOOP 4";
    QTest::newRow("buffer") << LOOPS_PAGE << 10 << 4 << "PRESET 9 BUFFER";
    QTest::newRow("switch") << SWITCH_PAGE << 1 << 4 << "PRESET 0 SWITCH 1";
    QTest::newRow("footswitch function")
        << FOOTSWITCH_PAGE << 5 << 2 << "PRESET 4 FOOTSWITCH FUNCTION";
    QTest::newRow("preset name") << LOOPS_PAGE << 2 << 3 << "PRESET 1 PRESET NAME";
    // The bank's name is the same in every row; its field says nothing of the row's preset.
    QTest::newRow("bank name") << SWITCH_PAGE << 7 << 2 << "BANK NAME";
    QTest::newRow("wah pad action") << WAH_PADS_PAGE << 2 << 3 << "WAH PAD 2 WAH PAD";
    QTest::newRow("wah pad preset") << WAH_PADS_PAGE << 1 << 4 << "WAH PAD 1 PRESET";
}

// A screen reader says which bank, row and column a cell edits, and a new bank renames them all.
void TestBankPresetPages::cellNamesFollowTheBank()
{
    QFETCH(PageKind, kind);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    Page page(kind);
    // This local variable hides the cell() helper for the rest of the function. The widget is
    // fetched once and kept, so the comparisons also show that a change of bank renames the
    // existing editor.
    QWidget *cell = page.table.cellWidget(row, column);
    QVERIFY(cell);
    QCOMPARE(cell->accessibleName(), "BANK 0 " + name);
    QVERIFY(!cell->toolTip().isEmpty());
    QCOMPARE(cell->accessibleDescription(), cell->toolTip());

    // No model is loaded in this test: the name must follow the selector at once and not wait for
    // an answer.
    typeInto(page.bankNumberField(0), "37");
    QCOMPARE(cell->accessibleName(), "BANK 37 " + name);
    page.downButton()->click();
    QCOMPARE(cell->accessibleName(), "BANK 36 " + name);
}

void TestBankPresetPages::rowsAreEmptyWithoutAUnit_data()
{
    pages_data();
    QTest::newRow("midi") << MIDI_PAGE;
}

// A value shown while no unit is there would pass for the unit's: before the first unit has
// answered and after it is lost, the rows show nothing and take no edit, until a unit's records
// for the bank are here.
void TestBankPresetPages::rowsAreEmptyWithoutAUnit()
{
    QFETCH(PageKind, kind);
    Page page(kind);
    QSignalSpy requests(page.object.get(), SIGNAL(getBankAndPresetData(int *)));
    // A unit is found, then its bank 0 is read.
    const auto connect = [&](DataFromDevice &model, const std::string &name) {
        // Finding a unit is not enough to fill the rows; they must still be empty here, before the
        // records are stored and the answer is given. A failed comparison inside this lambda
        // leaves only the lambda, though the test is still marked as failed.
        page.load(&model);
        QCOMPARE(page.emptiness(), QString());
        putBank(model, 0, BankData(name, WAH_PAD_ADD, 0, WAH_PAD_ADD, 0));
        for (int p = 0; p < 10; ++p)
            putPreset(model, 0, p, preset(FOOTSWITCH_PRESET, name + " " + std::to_string(p)));
        // The reference to the pointer makes each new device land in the model's own list; a plain
        // copy of the pointer would leave the model unchanged.
        for (MidiDevice *&device : model.midiDevices) {
            device = new MidiDevice();
            device->name = name;
        }
        page.answer(0);
        if (kind == MIDI_PAGE)
            QMetaObject::invokeMethod(page.object.get(), "gotMidiDevicesData");
        takeRequests(requests);
    };
    QCOMPARE(page.emptiness(), QString());

    DataFromDevice first;
    connect(first, "FIRST");
    QCOMPARE(page.fullness(), QString());
    QCOMPARE(page.bankNamesShown(), repeated("FIRST", page.layout.presetRows.size()));

    page.unitLost();
    QCOMPARE(page.emptiness(), QString());
    // Going to another bank, or back to a page shown before, fills nothing in.
    page.upButton()->click();
    // One step up and one down returns to bank 0, whose records are still in the first model. A
    // page that went on reading it would fill its rows with "FIRST" again.
    page.downButton()->click();
    page.table.hide();
    page.table.show();
    page.onPage([](auto *tab) { tab->refreshShownBank(); });
    QCOMPARE(page.emptiness(), QString());
    QCOMPARE(page.bankNumbersShown(), repeated("0", page.layout.presetRows.size()));
    takeRequests(requests);

    DataFromDevice back;
    // The second unit uses other names, so a full page also proves that the values come from the
    // new model.
    connect(back, "BACK");
    QCOMPARE(page.fullness(), QString());
    QCOMPARE(page.bankNamesShown(), repeated("BACK", page.layout.presetRows.size()));
    if (page.layout.presetNameColumn >= 0)
        QCOMPARE(page.presetNameField(3)->text(), QString("BACK 3"));
}

#include "TestBankPresetPages.moc"
