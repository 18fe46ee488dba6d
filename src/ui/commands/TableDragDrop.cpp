/*
 * Lets the user drag presets and banks between the bank tables and turns a drop into a swap, copy
 * or move request to the librarian. One event filter watches the tables' viewports and cells.
 * Mouse events remember a press, which ends as a click for the selection or as a drag; drag events
 * read the carried place, find the row under the cursor and choose the action from the keys held.
 * While a drag rests on an arrow, a timer clicks it to turn the banks. Nothing can be dragged
 * until setModel has supplied a model.
 */
#include "ui/commands/TableDragDrop.h"

#include "control/DataFromDevice.h"
#include "device/UnitLayout.h"
#include "ui/commands/LibrarianCommands.h"
#include "ui/pages/PresetSelection.h"
#include "ui/pages/PresetTables.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

const char *const TableDragDrop::presetFormat = "application/x-keltra-preset-place";
const char *const TableDragDrop::bankFormat = "application/x-keltra-bank-place";
const int TableDragDrop::firstTurnMs = 700;
const int TableDragDrop::nextTurnMs = 300;

namespace {

QPoint positionOf(const QDropEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->position().toPoint();
#else
    return event->pos();
#endif
}

Qt::KeyboardModifiers keysOf(const QDropEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->modifiers();
#else
    return event->keyboardModifiers();
#endif
}

QPoint globalOf(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->globalPosition().toPoint();
#else
    return event->globalPos();
#endif
}

// What is dragged, as a label under the cursor.
QPixmap dragPicture(const QString &text, const QWidget *source)
{
    const QFontMetrics metrics(source->font());
    const QSize size(metrics.horizontalAdvance(text) + 24, metrics.height() + 14);
    // The pixmap is sized in device pixels but painted in logical ones once it knows its ratio. A
    // text 76 wide and 16 high gives a label of 100 by 30, and at a ratio of 2 a pixmap of 200 by
    // 60.
    const qreal ratio = source->devicePixelRatioF();
    QPixmap picture(size * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x52, 0x50, 0x51));
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), 5, 5);
    painter.setPen(Qt::white);
    painter.setFont(source->font());
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
    return picture;
}

} // namespace

TableDragDrop::TableDragDrop(LibrarianCommands &librarian, const PresetTables &tables,
                             PresetSelection &selection, std::function<void(QDrag *)> runDrag,
                             QObject *parent)
    : QObject(parent)
    , m_librarian(librarian)
    , m_tables(tables)
    , m_selection(selection)
    , m_runDrag(std::move(runDrag))
{
    // The timer fires once per start, because the first wait and the following ones differ in
    // length; turn() starts it again itself.
    m_turnTimer.setSingleShot(true);
    connect(&m_turnTimer, &QTimer::timeout, this, &TableDragDrop::turn);
    watch();
}

void TableDragDrop::watch()
{
    const QString presetHint = QStringLiteral(
        "CLICK TO SELECT THE PRESET, WITH CTRL ONE MORE, WITH SHIFT ALL FROM THE LAST ONE.\n"
        "DRAG IT ONTO ANOTHER PRESET TO SWAP THEM, WITH CTRL HELD TO COPY IT THERE.\n"
        "HOLD IT OVER AN ARROW TO TURN THE BANKS.");
    const QString bankHint =
        QStringLiteral("TYPE A BANK NUMBER AND PRESS RETURN.\n"
                       "DRAG THE BANK ONTO A TABLE SHOWING ANOTHER BANK TO SWAP THEM,\n"
                       "WITH SHIFT HELD TO MOVE IT THERE, WITH CTRL HELD TO COPY IT THERE.\n"
                       "HOLD IT OVER AN ARROW TO TURN THE BANKS.");
    // Only cell widgets that exist now get the filter, so the tables must be filled before this
    // object is constructed. A cell widget put in later would not be watched.
    for (QTableWidget *table : m_tables.bankTables()) {
        table->viewport()->setAcceptDrops(true);
        table->viewport()->installEventFilter(this);
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                if (QWidget *cell = table->cellWidget(row, column)) {
                    cell->installEventFilter(this);
                    if (column == 0 && qobject_cast<QLineEdit *>(cell))
                        cell->setToolTip(bankHint);
                }
        for (int preset = 0; preset < UnitLayout::presetsPerBank; ++preset)
            if (QWidget *number = m_tables.presetCell(table, preset, QStringLiteral("P")))
                number->setToolTip(presetHint);
    }
}

void TableDragDrop::setModel(DataFromDevice *model)
{
    m_model = model;
    // The number travels in the drag data, so a drag begun under number 4 is refused by carried()
    // once another setModel call has made it 5.
    ++m_modelGeneration;
}

QMimeData *TableDragDrop::dragData(int bank, int preset) const
{
    QJsonObject place{{"program", qint64(QCoreApplication::applicationPid())},
                      {"model", m_modelGeneration},
                      {"bank", bank}};
    if (preset >= 0)
        place["preset"] = preset;
    auto *data = new QMimeData;
    data->setData(QLatin1String(preset >= 0 ? presetFormat : bankFormat),
                  QJsonDocument(place).toJson(QJsonDocument::Compact));
    return data;
}

std::optional<TableDragDrop::Carried> TableDragDrop::carried(const QMimeData *data) const
{
    if (!data || !m_model)
        return std::nullopt;
    const bool preset = data->hasFormat(QLatin1String(presetFormat));
    if (!preset && !data->hasFormat(QLatin1String(bankFormat)))
        return std::nullopt;
    const QJsonObject place =
        QJsonDocument::fromJson(data->data(QLatin1String(preset ? presetFormat : bankFormat)))
            .object();
    // A missing number becomes -1. As the preset, -1 also marks that a whole bank is carried, here
    // as in Press.
    const Carried what{place["bank"].toInt(-1), preset ? place["preset"].toInt(-1) : -1};
    // Bank and preset numbers mean something only within one program and one model: the process id
    // turns away a drag from a second running copy, and the generation one begun before the model
    // was set anew.
    if (place["program"].toVariant().toLongLong() != QCoreApplication::applicationPid() ||
        place["model"].toInt(-1) != m_modelGeneration || !UnitLayout::isBank(what.bank) ||
        (preset && !UnitLayout::isPreset(what.bank, what.preset)))
        return std::nullopt;
    return what;
}

bool TableDragDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return mouseEvent(watched, event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return dragEvent(watched, event);
    default:
        return false;
    }
}

// The position is relative to the watched widget, so it gives a row only for the viewport; for a
// cell the row is found from the widget itself. Below the last row the viewport gives a table with
// row -1, which callers have to expect.
TableDragDrop::Target TableDragDrop::targetOf(QObject *watched, const QPoint &position) const
{
    for (QTableWidget *table : m_tables.bankTables()) {
        if (watched == table->viewport())
            return {table, table->rowAt(position.y())};
        const int row = PresetTables::rowOf(table, qobject_cast<QWidget *>(watched));
        if (row >= 0)
            return {table, row};
    }
    return {};
}

// Follows one press to its end: it is stored, then becomes a drag when the pointer moves far
// enough, or a click on release. Returning true keeps the event from the widget, false lets the
// widget handle it as well.
bool TableDragDrop::mouseEvent(QObject *watched, QEvent *event)
{
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press) {
        // Each new press drops the old one, so a press whose release never came here cannot start
        // a drag later.
        m_press.reset();
        if (mouse->button() != Qt::LeftButton || !m_model)
            return false;
        const Target target = targetOf(watched, mouse->pos());
        if (!target.table)
            return false;
        const int bank = PresetTables::shownBank(target.table);
        // A press on a preset's number comes to the viewport: the field is disabled.
        if (watched == target.table->viewport()) {
            const int preset = m_tables.presetInRow(target.table, target.row);
            const QWidget *cell =
                target.table->cellWidget(target.row, target.table->columnAt(mouse->pos().x()));
            // Only the number cell starts a drag; a press elsewhere in the row is left to the
            // table.
            if (preset < 0 || !cell ||
                cell != m_tables.presetCell(target.table, preset, QStringLiteral("P")))
                return false;
            m_press = Press{target.table, bank, preset, globalOf(mouse)};
            return true;
        }
        // A bank-number field keeps its press, so that a click edits it.
        if (watched == target.table->cellWidget(target.row, 0) &&
            qobject_cast<QLineEdit *>(watched))
            m_press = Press{target.table, bank, -1, globalOf(mouse)};
        return false;
    }
    if (!m_press)
        return false;
    const bool onNumber = m_press->preset >= 0;
    const QObject *pressedOn =
        onNumber ? static_cast<QObject *>(m_press->table->viewport()) : nullptr;
    if (onNumber && watched != pressedOn)
        return false;
    if (!onNumber && targetOf(watched, mouse->pos()).table != m_press->table)
        return false;
    if (event->type() == QEvent::MouseMove) {
        // Global positions are compared because the viewport and the cells each have their own
        // origin. With a start distance of 10, a move by 6 and 3 remains a click, and one by 6 and
        // 4 starts the drag. Until then a bank-number field still gets its moves.
        if (!(mouse->buttons() & Qt::LeftButton) ||
            (globalOf(mouse) - m_press->globalPosition).manhattanLength() <
                QApplication::startDragDistance())
            return onNumber;
        const Press started = *m_press;
        // The press is cleared before the drag runs, so mouse events arriving meanwhile find none
        // and cannot start a second drag.
        m_press.reset();
        startDrag(started);
        return true;
    }
    // The release of a press that did not become a drag: a click.
    const Press clicked = *m_press;
    m_press.reset();
    if (onNumber)
        m_selection.click(clicked.preset, mouse->modifiers());
    return onNumber;
}

void TableDragDrop::startDrag(const Press &press)
{
    // The model may have been taken away between the press and the move.
    if (!m_model)
        return;
    QString text = QStringLiteral("BANK %1").arg(press.bank);
    if (press.preset >= 0) {
        text += QStringLiteral(" PRESET %1").arg(press.preset);
        if (const std::optional<PresetData> preset = m_model->presetCopy(press.bank, press.preset))
            text += ' ' + QString::fromStdString(preset->name);
    } else if (const std::optional<BankData> bank = m_model->bankCopy(press.bank)) {
        text += ' ' + QString::fromStdString(bank->name);
    }
    // Qt deletes a drag it ran later; one that a test did not run is deleted here.
    const std::unique_ptr<QDrag> drag = std::make_unique<QDrag>(press.table);
    drag->setMimeData(dragData(press.bank, press.preset));
    const QPixmap picture = dragPicture(text, press.table);
    drag->setPixmap(picture);
    // The pixmap's height is in device pixels and the hot spot in logical ones: 60 at a ratio of 2
    // gives 15, the middle of a label 30 high.
    drag->setHotSpot(QPoint(12, int(picture.height() / picture.devicePixelRatio() / 2)));
    m_runDrag(drag.get());
    // However the drag ended, the banks must not go on turning after it.
    turnWith(nullptr);
}

QPushButton *TableDragDrop::arrowAt(QObject *watched, const QPoint &position,
                                    const Target &target) const
{
    // The button's geometry is in viewport coordinates, so only a position from the viewport can
    // be compared with it. Buttons take no drops by default, which is why a drag over one reaches
    // the viewport.
    if (watched != target.table->viewport())
        return nullptr;
    auto *arrow = qobject_cast<QPushButton *>(target.table->cellWidget(target.row, 0));
    if (!arrow || !arrow->geometry().contains(position))
        return nullptr;
    return arrow;
}

bool TableDragDrop::dragEvent(QObject *watched, QEvent *event)
{
    // A leave event is no QDropEvent, unlike enter and move, so it has to be handled before the
    // cast below.
    if (event->type() == QEvent::DragLeave) {
        turnWith(nullptr);
        return false;
    }
    auto *dragged = static_cast<QDropEvent *>(event);
    const std::optional<Carried> what = carried(dragged->mimeData());
    // Anything else is the widget's own: text dropped into a name field.
    if (!what)
        return false;
    const Target where = targetOf(watched, positionOf(dragged));
    QPushButton *arrow = where.table ? arrowAt(watched, positionOf(dragged), where) : nullptr;
    turnWith(event->type() == QEvent::Drop ? nullptr : arrow);
    // An arrow is never a place to drop, even though its row belongs to a table.
    const Drop how = where.table && !arrow ? dropFor(*what, where, keysOf(dragged)) : Drop::None;
    if (how == Drop::None) {
        // Entered, the table keeps getting the moves, also over an arrow.
        if (event->type() == QEvent::DragEnter)
            dragged->accept();
        else
            dragged->ignore();
        return true;
    }
    const bool copies = how == Drop::CopyPreset || how == Drop::CopyBank;
    // The action is set anew on every move, so the cursor follows when Ctrl is pressed or let go
    // during the drag.
    dragged->setDropAction(copies ? Qt::CopyAction : Qt::MoveAction);
    dragged->accept();
    if (event->type() == QEvent::Drop)
        drop(*what, where, how);
    return true;
}

// Decides what a drop here would do. Preset 2 of bank 3 held over itself gives None; over preset 4
// of the same bank it gives a swap, or a copy with Ctrl. A bank needs a table showing another
// bank, where any row will do, and Ctrl wins when Shift is held too.
TableDragDrop::Drop TableDragDrop::dropFor(const Carried &what, const Target &where,
                                           Qt::KeyboardModifiers keys) const
{
    const int bank = PresetTables::shownBank(where.table);
    if (what.preset >= 0) {
        const int preset = m_tables.presetInRow(where.table, where.row);
        if (preset < 0 || (bank == what.bank && preset == what.preset))
            return Drop::None;
        return keys & Qt::ControlModifier ? Drop::CopyPreset : Drop::SwapPresets;
    }
    if (where.row < 0 || bank == what.bank)
        return Drop::None;
    if (keys & Qt::ControlModifier)
        return Drop::CopyBank;
    return keys & Qt::ShiftModifier ? Drop::MoveBank : Drop::SwapBanks;
}

void TableDragDrop::drop(const Carried &what, const Target &where, Drop how)
{
    const int bank = PresetTables::shownBank(where.table);
    const int preset = m_tables.presetInRow(where.table, where.row);
    switch (how) {
    case Drop::SwapPresets:
        // Swaps name the target first and the dragged place second; copies and the move name the
        // dragged place first. Mixing these up would overwrite the wrong side of a copy.
        m_librarian.requestPresetSwap(bank, preset, what.bank, what.preset);
        break;
    case Drop::CopyPreset:
        m_librarian.requestPresetCopy(what.bank, what.preset, bank, preset);
        break;
    case Drop::SwapBanks:
        m_librarian.requestBankSwap(bank, what.bank);
        break;
    case Drop::MoveBank:
        m_librarian.requestBankMove(what.bank, bank);
        break;
    case Drop::CopyBank:
        m_librarian.requestBankCopy(what.bank, bank);
        break;
    case Drop::None:
        break;
    }
}

void TableDragDrop::turnWith(QPushButton *arrow)
{
    // Moves over the same arrow keep coming; restarting the timer for each would put off the turn
    // as long as the pointer moves. At rest the clicks come after about 700, 1000 and 1300 ms.
    if (arrow == m_turnArrow)
        return;
    m_turnArrow = arrow;
    if (arrow)
        m_turnTimer.start(firstTurnMs);
    else
        m_turnTimer.stop();
}

void TableDragDrop::turn()
{
    const QPointer<QPushButton> arrow = m_turnArrow;
    // A disabled arrow ends the turning: the timer is not started again until the drag has left
    // this arrow and reached one anew.
    if (!arrow || !arrow->isEnabled())
        return;
    arrow->click();
    // What the click set off may have ended the drag's stay over the arrow.
    if (m_turnArrow == arrow)
        m_turnTimer.start(nextTurnMs);
}
