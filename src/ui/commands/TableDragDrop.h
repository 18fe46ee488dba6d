#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class DataFromDevice;
class LibrarianCommands;
class PresetSelection;
class PresetTables;
class QDrag;
class QDropEvent;
class QMimeData;
class QPushButton;
class QTableWidget;
class QWidget;

// Presets and banks moved by hand on the bank tables. A preset is dragged by its row's number
// (the P column); a bank by a number field of the B column once the mouse moves with the button
// held, so that a click still edits the field. Dropped on another preset row, a preset swaps
// with it, or with Ctrl held is copied there. Dropped on a table showing another bank, a bank
// swaps with it, with Shift held moves there (the banks between shift by one), with Ctrl held is
// copied there. Held over a table's arrow, a drag turns that table's bank, so that it reaches
// any bank. A click on a preset's number chooses it (PresetSelection). Each drop is the request
// the row menu makes for the same change.
//
// What a drag carries names the place it came from and the model the pages showed when it
// started: a drop from another program, or from before another unit or file was shown, is not
// taken.
class TableDragDrop : public QObject
{
    Q_OBJECT

public:
    static const char *const presetFormat;
    static const char *const bankFormat;
    // How long a drag is held over an arrow before it turns the bank, and then between turns.
    static const int firstTurnMs;
    static const int nextTurnMs;

    // Watches the cells and viewports of the tables, which outlive it like the librarian and
    // the selection do; `runDrag` runs a drag until it is dropped or given up.
    TableDragDrop(LibrarianCommands &librarian, const PresetTables &tables,
                  PresetSelection &selection, std::function<void(QDrag *)> runDrag,
                  QObject *parent);

    void setModel(DataFromDevice *model);

    // The data a drag of `preset` of `bank`, or of bank `bank` (preset -1), carries from now
    // on; the caller owns it.
    QMimeData *dragData(int bank, int preset) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Carried
    {
        int bank;
        int preset; // -1 for a bank
    };
    struct Target
    {
        QTableWidget *table = nullptr;
        int row = -1;
    };
    struct Press
    {
        QTableWidget *table;
        int bank;
        int preset; // -1: a bank-number field was pressed
        QPoint globalPosition;
    };
    enum class Drop
    {
        None,
        SwapPresets,
        CopyPreset,
        SwapBanks,
        MoveBank,
        CopyBank,
    };

    void watch();
    bool mouseEvent(QObject *watched, QEvent *event);
    bool dragEvent(QObject *watched, QEvent *event);
    void startDrag(const Press &press);
    std::optional<Carried> carried(const QMimeData *data) const;
    Target targetOf(QObject *watched, const QPoint &position) const;
    // The arrow under `position` of the viewport `watched`, if any.
    QPushButton *arrowAt(QObject *watched, const QPoint &position, const Target &target) const;
    Drop dropFor(const Carried &what, const Target &where, Qt::KeyboardModifiers keys) const;
    void drop(const Carried &what, const Target &where, Drop how);
    void turnWith(QPushButton *arrow);
    void turn();

    LibrarianCommands &m_librarian;
    const PresetTables &m_tables;
    PresetSelection &m_selection;
    std::function<void(QDrag *)> m_runDrag;
    DataFromDevice *m_model = nullptr;
    // Which model a drag belongs to: it changes with every model shown.
    int m_modelGeneration = 0;
    std::optional<Press> m_press;
    QTimer m_turnTimer;
    QPointer<QPushButton> m_turnArrow;
};
