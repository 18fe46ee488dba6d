#include "ui/EditorStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QItemDelegate>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

namespace {

// Room left of an item's text for the mark of the current item, and above and below the text so
// that a row is easy to hit.
constexpr int markRoom = 8;
constexpr int markWidth = 3;
constexpr int rowPadding = 4;

// Paints a list row as the combo box's own delegate would, on the full row, and marks the row of
// the box's current item with a bar at its left edge, so that it stays marked while the mouse
// highlights another row.
class CurrentItemDelegate : public QItemDelegate
{
public:
    explicit CurrentItemDelegate(QComboBox *comboBox)
        : QItemDelegate(comboBox)
        , comboBox(comboBox)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        drawBackground(painter, option, index);
        QStyleOptionViewItem text = option;
        text.rect.adjust(markRoom, 0, 0, 0);
        QItemDelegate::paint(painter, text, index);
        if (index.row() != comboBox->currentIndex())
            return;
        const QColor mark = option.palette.color(
            option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
        painter->fillRect(QRect(option.rect.left() + 2, option.rect.top() + rowPadding, markWidth,
                                option.rect.height() - 2 * rowPadding),
                          mark);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QItemDelegate::sizeHint(option, index) + QSize(markRoom, 2 * rowPadding);
    }

private:
    QComboBox *comboBox;
};

// The program's own dialogs have no frame of the window system; in the page colour they would
// merge with the page behind them.
QDialog *framelessDialog(QObject *object)
{
    auto *dialog = qobject_cast<QDialog *>(object);
    return dialog && dialog->windowFlags().testFlag(Qt::FramelessWindowHint) ? dialog : nullptr;
}

void drawFrame(QWidget *window)
{
    QPainter painter(window);
    const QRect r = window->rect();
    for (const QRect &edge : {QRect(0, 0, r.width(), 1), QRect(0, r.height() - 1, r.width(), 1),
                              QRect(0, 0, 1, r.height()), QRect(r.width() - 1, 0, 1, r.height())})
        painter.fillRect(edge, EditorStyle::dialogFrameColor);
}

QComboBox *comboBoxOfList(QObject *container)
{
    // The list's frame is a child window of its combo box.
    return container->parent() ? qobject_cast<QComboBox *>(container->parent()) : nullptr;
}

// Widens an open list to its widest item; the list starts as wide as its box.
void fitWidestItem(QWidget *container, QComboBox *comboBox)
{
    QAbstractItemView *view = comboBox->view();
    int needed = view->sizeHintForColumn(comboBox->modelColumn()) + container->width() -
                 view->viewport()->width();
    if (comboBox->count() > comboBox->maxVisibleItems() && !view->verticalScrollBar()->isVisible())
        needed += view->verticalScrollBar()->sizeHint().width();
    if (needed <= container->width())
        return;
    QRect geometry = container->geometry();
    geometry.setWidth(needed);
    if (const QScreen *screen = comboBox->screen()) {
        const QRect available = screen->availableGeometry();
        if (geometry.right() > available.right())
            geometry.moveRight(available.right());
    }
    container->setGeometry(geometry);
}

} // namespace

namespace {

// The look of a drop-down list, as selectors (each as seen from the list) and declarations.
const std::pair<const char *, const char *> listRules[] = {
    {"QAbstractItemView", "background-color: #2F2F31; color: #ffffff; border: 1px solid #525051;"},
    {"QScrollBar:vertical", "width: 10px; background: #525051; border: none; margin: 0px;"},
    {"QScrollBar::handle:vertical", "background: #828282; border: none; min-height: 20px;"},
    {"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical",
     "height: 0px; border: none; background: none;"},
    {"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical", "background: none;"},
};

const char *const styledByAncestor = "_keltra_listStyledByAncestor";

// The rules with every selector behind `scope` (empty: as they are).
QString listSheet(const QString &scope)
{
    QString sheet;
    for (const auto &rule : listRules) {
        QStringList selectors = QString::fromLatin1(rule.first).split(QStringLiteral(", "));
        for (QString &selector : selectors)
            selector.prepend(scope);
        sheet += selectors.join(QStringLiteral(", ")) + '{' + QLatin1String(rule.second) + '}';
    }
    return sheet;
}

} // namespace

const QString EditorStyle::listStyle = listSheet(QString());

QString EditorStyle::listRulesForBoxesBelow()
{
    return listSheet(QStringLiteral("QComboBox "));
}

void EditorStyle::markListStyledByAncestor(QComboBox *comboBox)
{
    comboBox->setProperty(styledByAncestor, true);
}

const QColor EditorStyle::dialogFrameColor(0x52, 0x50, 0x51);
const char *const EditorStyle::listReady = "_keltra_listReady";

EditorStyle::EditorStyle()
    : QProxyStyle()
{
}

int EditorStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_ComboBox_Popup:
        // Asked first when a list is about to open, before the list's window exists: the last
        // moment to give it the program's look (see polish).
        if (auto *comboBox = qobject_cast<QComboBox *>(const_cast<QWidget *>(widget))) {
            if (!comboBox->property(listReady).toBool() && !hasListWindow(comboBox))
                prepareList(comboBox);
        }
        // A list rather than a menu: a menu-like list ignores the row limit and grows to the
        // height of the screen to centre the current item on the box.
        return 0;
    case SH_ComboBox_PopupFrameStyle:
        // The list's own style draws the frame.
        return QFrame::NoFrame;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void EditorStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (framelessDialog(widget))
        widget->installEventFilter(this);
    auto *comboBox = qobject_cast<QComboBox *>(widget);
    if (!comboBox)
        return;
    comboBox->setMaxVisibleItems(maxVisibleRows);
    if (comboBox->property(listReady).toBool())
        return;
    // A box's list is made ready when it is about to open, or when the box is shown if Qt built
    // the list's window already: asking a box for its list builds the list's window, view and
    // scroll bars, which for the hundreds of boxes of the pages would cost more than the rest
    // of the window's construction, and every recolouring of a box with a list window passes
    // the new palette on to all of it.
    comboBox->installEventFilter(this);
}

bool EditorStyle::hasListWindow(const QComboBox *comboBox)
{
    // The list's window is the box's only child window; it exists from the start of its
    // construction, during which asking the box for its list would build a second one.
    for (QObject *child : comboBox->children()) {
        auto *childWidget = qobject_cast<QWidget *>(child);
        if (childWidget && childWidget->isWindow())
            return true;
    }
    return false;
}

void EditorStyle::prepareList(QComboBox *comboBox) const
{
    auto *self = const_cast<EditorStyle *>(this);
    comboBox->setProperty(listReady, true);
    comboBox->removeEventFilter(self);
    comboBox->setItemDelegate(new CurrentItemDelegate(comboBox));
    QAbstractItemView *view = comboBox->view();
    if (!comboBox->property(styledByAncestor).toBool())
        view->setStyleSheet(listStyle);
    view->parentWidget()->installEventFilter(self);
}

bool EditorStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        if (QDialog *dialog = framelessDialog(watched)) {
            // The dialog paints itself first; the frame goes on top.
            static_cast<QObject *>(dialog)->event(event);
            drawFrame(dialog);
            return true;
        }
    }
    auto *comboBox = qobject_cast<QComboBox *>(watched);
    if (comboBox && !comboBox->property(listReady).toBool()) {
        // A press opens the list before the box asks the style anything.
        const bool opening = event->type() == QEvent::MouseButtonPress;
        const bool built = event->type() == QEvent::Show && hasListWindow(comboBox);
        if (opening || built)
            prepareList(comboBox);
    } else if (event->type() == QEvent::Show && (comboBox = comboBoxOfList(watched))) {
        fitWidestItem(static_cast<QWidget *>(watched), comboBox);
    }
    return QProxyStyle::eventFilter(watched, event);
}
