#include "ui/look/PresetRowMark.h"

#include "ui/pages/PresetTables.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTableWidget>

#include <optional>

namespace {

// A frame drawn over the row's cells, above their own look; it takes no focus and no clicks.
class Outline : public QWidget
{
public:
    explicit Outline(QWidget *viewport)
        : QWidget(viewport)
    {
        setObjectName(QStringLiteral("widget_presetMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(QColor(255, 255, 255), width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(
            QRectF(rect()).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    }

private:
    static constexpr int width = 2;
};

// The cells of `row`, in the viewport's coordinates.
QRect cellsOf(QTableWidget *table, int row)
{
    QRect cells;
    for (int column = 0; column < table->columnCount(); ++column)
        if (const QWidget *cell = table->cellWidget(row, column))
            if (!cell->isHidden())
                cells |= cell->geometry();
    return cells;
}

} // namespace

PresetRowMark::PresetRowMark(QWidget *window, const PresetTables &tables)
    : m_window(window)
    , m_tables(tables)
{
    for (QTableWidget *table : tables.presetTables()) {
        m_outlines.append(new Outline(table->viewport()));
        // Shown and hidden as its table is chosen, resized as its page is laid out.
        table->installEventFilter(this);
        table->viewport()->installEventFilter(this);
    }
    connect(qApp, &QApplication::focusChanged, this, &PresetRowMark::follow);
}

QTableWidget *PresetRowMark::markedTable() const
{
    return m_table;
}

int PresetRowMark::markedRow() const
{
    return m_table ? m_row : -1;
}

QWidget *PresetRowMark::outlineOf(QTableWidget *table) const
{
    const int index = m_tables.presetTables().indexOf(table);
    return index >= 0 ? m_outlines[index] : nullptr;
}

bool PresetRowMark::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        follow();
        break;
    default:
        break;
    }
    return false;
}

void PresetRowMark::follow()
{
    const std::optional<PresetTables::PresetPlace> place =
        m_tables.presetOf(m_window->focusWidget());
    QTableWidget *table = place ? place->table : nullptr;
    const int row = place ? PresetTables::rowOf(table, m_window->focusWidget()) : -1;
    m_table = table;
    m_row = row;
    for (QTableWidget *each : m_tables.presetTables()) {
        QWidget *outline = outlineOf(each);
        const QRect cells = each == table ? cellsOf(each, row) : QRect();
        if (cells.isEmpty()) {
            outline->hide();
            continue;
        }
        // Rows above may change height, or the table scroll, without the viewport changing size:
        // the marked row's cells say when they move.
        for (int column = 0; column < each->columnCount(); ++column)
            if (QWidget *cell = each->cellWidget(row, column))
                cell->installEventFilter(this);
        outline->setGeometry(cells);
        outline->raise();
        outline->show();
    }
}
