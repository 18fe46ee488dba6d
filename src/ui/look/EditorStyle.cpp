#include "ui/look/EditorStyle.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QIconEngine>
#include <QItemDelegate>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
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

// A message box's sign, drawn for every size asked (and so sharp at any density) rather than
// scaled from the platform's few bitmaps, which on a dark box show a light fringe.
class MessageIconEngine : public QIconEngine
{
public:
    explicit MessageIconEngine(QStyle::StandardPixmap kind)
        : kind(kind)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const QRectF r(rect);
        const qreal side = qMin(r.width(), r.height());
        const QRectF square(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
        QString sign;
        QColor ground;
        QColor ink = Qt::white;
        switch (kind) {
        case QStyle::SP_MessageBoxWarning: {
            ground = QColor(0xE8, 0xA8, 0x20);
            ink = QColor(0x2F, 0x2F, 0x31);
            sign = QStringLiteral("!");
            QPainterPath triangle;
            triangle.moveTo(square.center().x(), square.top() + side * 0.04);
            triangle.lineTo(square.right() - side * 0.02, square.bottom() - side * 0.06);
            triangle.lineTo(square.left() + side * 0.02, square.bottom() - side * 0.06);
            triangle.closeSubpath();
            painter->setBrush(ground);
            painter->drawPath(triangle);
            break;
        }
        case QStyle::SP_MessageBoxCritical:
            ground = QColor(0xC6, 0x28, 0x28);
            sign = QStringLiteral("\u00D7");
            break;
        case QStyle::SP_MessageBoxQuestion:
            ground = QColor(0x82, 0x82, 0x82);
            sign = QStringLiteral("?");
            break;
        default:
            ground = QColor(0x82, 0x82, 0x82);
            sign = QStringLiteral("i");
            break;
        }
        if (kind != QStyle::SP_MessageBoxWarning) {
            painter->setBrush(ground);
            painter->drawEllipse(
                square.adjusted(side * 0.02, side * 0.02, -side * 0.02, -side * 0.02));
        }
        QFont font = painter->font();
        font.setBold(true);
        font.setPixelSize(
            qMax(1, qRound(side * (kind == QStyle::SP_MessageBoxCritical ? 0.8 : 0.6))));
        painter->setFont(font);
        painter->setPen(ink);
        const QRectF room = kind == QStyle::SP_MessageBoxWarning
                                ? square.adjusted(0, side * 0.22, 0, -side * 0.02)
                                : square;
        painter->drawText(room, Qt::AlignCenter, sign);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QIconEngine *clone() const override { return new MessageIconEngine(kind); }

private:
    QStyle::StandardPixmap kind;
};

QIcon messageIcon(QStyle::StandardPixmap kind)
{
    return QIcon(new MessageIconEngine(kind));
}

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
    // The house scroll bar, as in the dialogs (FramelessDialog::scrollBarStyle).
    {"QScrollBar:vertical", "width: 10px; background: transparent; border: none; margin: 0px;"},
    {"QScrollBar::handle:vertical",
     "background: #A8A8A8; border: none; border-radius: 4px; min-height: 24px; margin: 0px 1px;"},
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

// Each rule for both kinds of window: everything inside them, the file dialog's question about
// replacing a file included, is a descendant of one of them.
const QString EditorStyle::standardDialogRules = QStringLiteral(
    "QMessageBox, QFileDialog{background-color: #2F2F31; color: #ffffff;}"
    "QMessageBox QLabel, QFileDialog QLabel{color: #ffffff; background: transparent;}"
    "QMessageBox QPushButton, QFileDialog QPushButton{background-color: #525051; color: #ffffff;"
    " border: none; border-radius: 5px; padding: 6px 18px; min-width: 60px;}"
    "QMessageBox QPushButton:hover, QFileDialog QPushButton:hover{background-color: #6A6869;}"
    "QMessageBox QPushButton:pressed, QFileDialog QPushButton:pressed{background-color: #828282;}"
    "QMessageBox QPushButton:focus, QFileDialog QPushButton:focus{border: 1px solid #A8A8A8;}"
    "QFileDialog QPushButton:disabled{color: #8C8C8C;}"
    "QFileDialog QLineEdit, QFileDialog QComboBox{background-color: #000000; color: #ffffff;"
    " border: 1px solid #525051; border-radius: 3px; padding: 3px 6px;"
    " selection-background-color: #828282;}"
    "QFileDialog QComboBox::drop-down{border: none; width: 18px;}"
    "QFileDialog QComboBox QAbstractItemView{background-color: #2F2F31; color: #ffffff;"
    " selection-background-color: #525051;}"
    "QFileDialog QTreeView, QFileDialog QListView{background-color: #1E1E1F; color: #ffffff;"
    " border: 1px solid #525051; selection-background-color: #828282;"
    " selection-color: #ffffff; outline: 0px;}"
    "QFileDialog QHeaderView{background-color: #525051; border: none;}"
    "QFileDialog QHeaderView::section{background-color: #525051; color: #ffffff; border: none;"
    " padding: 4px 8px;}"
    "QFileDialog QToolButton{background-color: #828282; border: none; border-radius: 3px;"
    " padding: 2px;}"
    "QFileDialog QToolButton:hover{background-color: #A8A8A8;}"
    "QFileDialog QToolButton:disabled{background-color: #525051;}"
    "QFileDialog QSplitter::handle{background-color: #2F2F31;}"
    "QFileDialog QMenu{background-color: #2F2F31; color: #ffffff; border: 1px solid #525051;}"
    "QFileDialog QMenu::item:selected{background-color: #525051;}"
    "QFileDialog QScrollBar:vertical{width: 10px; background: transparent; border: none;"
    " margin: 0px;}"
    "QFileDialog QScrollBar:horizontal{height: 10px; background: transparent; border: none;"
    " margin: 0px;}"
    "QFileDialog QScrollBar::handle{background: #A8A8A8; border: none; border-radius: 4px;"
    " min-height: 20px; min-width: 20px; margin: 1px;}"
    "QFileDialog QScrollBar::add-line, QFileDialog QScrollBar::sub-line{height: 0px;"
    " width: 0px; border: none; background: none;}"
    "QFileDialog QScrollBar::add-page, QFileDialog QScrollBar::sub-page{background: none;}");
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
    case SH_DialogButtonBox_ButtonsHaveIcons:
        // The platform's small bitmaps (a green arrow on OK) on the dark buttons, blurred at
        // twice the density; the program's own buttons have none either.
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void EditorStyle::colourField(QLineEdit *field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8C, 0x8C, 0x8C));
    field->setPalette(palette);
}

QIcon EditorStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_MessageBoxInformation:
    case SP_MessageBoxWarning:
    case SP_MessageBoxCritical:
    case SP_MessageBoxQuestion:
        return messageIcon(standardIcon);
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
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
