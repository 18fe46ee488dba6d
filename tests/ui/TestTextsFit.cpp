#include "LongDifferences.h"
#include "LongValuesUnit.h"
#include "ObservedMainWindow.h"
#include "ReportsOfEveryKind.h"
#include "control/jobs/PresetSetting.h"
#include "protocol/Connection.h"
#include "protocol/TrafficLog.h"
#include "ui/dialogs/AboutWindow.h"
#include "ui/dialogs/BankRangeDialog.h"
#include "ui/dialogs/BatchEditWindow.h"
#include "ui/dialogs/ComparisonWindow.h"
#include "ui/dialogs/CutJobQuestion.h"
#include "ui/dialogs/FindWindow.h"
#include "ui/dialogs/FirmwareQuestion.h"
#include "ui/dialogs/HistoryWindow.h"
#include "ui/dialogs/InstallDriversWindow.h"
#include "ui/dialogs/NumberDialog.h"
#include "ui/dialogs/PresetComparisonWindow.h"
#include "ui/dialogs/SaveQuestion.h"
#include "ui/dialogs/TrafficWindow.h"
#include "ui/look/Appearance.h"
#include "ui/look/EditorStyle.h"
#include "ui/tabs/ControllerListWindow.h"
#include "ui/tabs/MidiEditorWindow.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTextDocument>
#include <QtMath>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Names a widget for a problem line by the nearest object name at or above it, passing over Qt's
// own "qt_" names and stopping below the window. The class name follows when the name found is not
// the widget's own: the viewport of tableWidget_midi reads "tableWidget_midi > QWidget", while a
// named button reads as its name alone.
QString describe(const QWidget *widget)
{
    QStringList names;
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
            names.prepend(w->objectName());
            break;
        }
    if (names.isEmpty() || names.first() != widget->objectName())
        names << widget->metaObject()->className();
    return names.join(" > ");
}

QString sizeText(QSize size)
{
    return QString("%1x%2").arg(size.width()).arg(size.height());
}

// The part of `widget` that its ancestors leave visible, in its own coordinates.
QRect unclipped(const QWidget *widget)
{
    // The offset grows into the widget's position within each ancestor, so that ancestor's area
    // starts at minus the offset in the widget's coordinates. A widget 50 wide at x -5 in a parent
    // 40 wide keeps x 5 to 44. A window has no ancestor to cut it and keeps its whole rectangle.
    QRect visible = widget->rect();
    QPoint offset;
    for (const QWidget *w = widget; !w->isWindow(); w = w->parentWidget()) {
        offset += w->pos();
        visible &= QRect(-offset, w->parentWidget()->size());
    }
    return visible;
}

// The size `text` takes set in `metrics` with `flags`, wrapped into `width` when the flags say so.
QSize textSize(const QFontMetrics &metrics, int width, int flags, const QString &text)
{
    // Without wrapping the text gets a box far larger than any window, so the result is its
    // natural size and `width` plays no part.
    const bool wrap = flags & Qt::TextWordWrap;
    return metrics.boundingRect(QRect(0, 0, wrap ? width : 100000, 100000), flags, text).size();
}

// Where the ink of one line of `text` lands when it is set into `room` with `alignment`, as
// QStyle::drawItemText places it.
QRect inkOfLine(const QFontMetrics &metrics, const QRect &room, Qt::Alignment alignment,
                const QString &text)
{
    // Centring is the rule unless top or bottom alignment is set. A font 15 high in a room 20 high
    // starts 2 below the top; one 15 high in a room of 10 starts 2 above it, which can still fit
    // when its ink is lower than the full font height.
    int top = room.top() + (room.height() - metrics.height()) / 2;
    if (alignment & Qt::AlignTop)
        top = room.top();
    else if (alignment & Qt::AlignBottom)
        top = room.bottom() + 1 - metrics.height();
    // The tight rectangle is relative to the baseline, so its top is negative for ink above it;
    // adding the ascent to the line's top gives that baseline. The width is the advance, and the
    // left edge is the room's whatever the horizontal alignment, as callers compare only widths.
    const QRect ink = metrics.tightBoundingRect(text);
    return QRect(room.left(), top + metrics.ascent() + ink.top(), metrics.horizontalAdvance(text),
                 ink.height());
}

// Relative luminance as WCAG defines it: each channel is turned from its sRGB value into linear
// light, then weighted by how bright the eye finds it. The weights add up to 1, so black gives 0
// and white 1.
double luminance(QRgb colour)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : qPow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

// The WCAG contrast ratio, the same whichever colour comes first. It runs from 1 for equal colours
// to 21 for black and white, 1.05 / 0.05; white on the window colour #2F2F31 gives about 13.4. The
// added 0.05 also keeps black from causing a division by zero.
double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// `rect` of a widget in the pixels of its picture, which has as many per point as the screen.
QRect inPicture(const QImage &picture, const QRect &rect)
{
    // Rounding start and size down keeps the result inside the scaled rectangle, so pixels read
    // from it stay in the picture. At ratio 1.5, 7x9 at (10, 20) becomes 10x13 at (15, 30).
    const qreal ratio = picture.devicePixelRatio();
    return QRect(QPoint(qFloor(rect.left() * ratio), qFloor(rect.top() * ratio)),
                 QSize(qFloor(rect.width() * ratio), qFloor(rect.height() * ratio)));
}

// The colour most of `pixels` of `picture` have: the ground a text is drawn on.
QRgb groundOf(const QImage &picture, const QRect &pixels)
{
    QHash<QRgb, int> counts;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    return ground;
}

// The first and last pixel columns of `pixels` that hold ink, what stands out from the ground;
// an empty pair when none does.
QPair<int, int> inkColumns(const QImage &picture, const QRect &pixels)
{
    const QRgb ground = groundOf(picture, pixels);
    int left = pixels.right() + 1;
    int right = pixels.left() - 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (contrast(picture.pixel(x, y), ground) >= 1.5) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return {left, right};
}

// Room, in points, between the captions of neighbouring columns: about two word spaces, so that
// "CONTROLLERS" and "TAP CONTROLLER" never read as one caption.
constexpr int captionGap = 8;

// Every visible label, button, combo box, header section and list row of one window, compared
// with the room it has. Line edits are left out: they scroll what they cannot show.
class FitWalk
{
public:
    explicit FitWalk(QString place)
        : place(std::move(place))
    {
    }

    // Grows over every walk and checkList call of one instance; empty means that all that was
    // measured fits.
    QStringList problems;

    void walk(QWidget *window)
    {
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisible() || widget->window() != window)
                continue;
            if (auto *label = qobject_cast<QLabel *>(widget))
                checkLabel(label);
            else if (auto *button = qobject_cast<QPushButton *>(widget))
                checkButton(button);
            else if (auto *box = qobject_cast<QCheckBox *>(widget))
                checkCheckBox(box);
            else if (auto *comboBox = qobject_cast<QComboBox *>(widget))
                checkComboBox(comboBox);
            else if (auto *header = qobject_cast<QHeaderView *>(widget))
                checkHeader(header);
            else if (auto *bar = qobject_cast<QProgressBar *>(widget))
                checkProgressBar(bar);
            else if (auto *list = qobject_cast<QListWidget *>(widget))
                checkListRows(list);
            if (auto *table = qobject_cast<QTableWidget *>(widget))
                checkCellTextsApart(table);
            if (auto *view = qobject_cast<QAbstractItemView *>(widget))
                checkWholeRows(view);
        }
    }

    // The open list of `comboBox`: every row as wide as its item needs.
    void checkList(QComboBox *comboBox)
    {
        // The list must already be open: until then its viewport need not have the width the rows
        // are drawn in. A scroll bar beside the rows is outside the viewport and so takes its
        // share of the room.
        QAbstractItemView *view = comboBox->view();
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const int room = view->viewport()->width();
        for (int row = 0; row < comboBox->count(); ++row) {
            const QModelIndex index =
                comboBox->model()->index(row, comboBox->modelColumn(), comboBox->rootModelIndex());
            // Only the width is judged. The same height is reported on both sides, so a line such
            // as "needs 180x20, has 160x20" points at the width.
            const QSize needed = view->itemDelegate()->sizeHint(option, index);
            if (needed.width() > room)
                report(comboBox, "list row " + index.data().toString(), needed,
                       QSize(room, needed.height()));
        }
    }

private:
    void report(const QWidget *widget, const QString &text, QSize needed, QSize room)
    {
        // All five texts go in with one arg call, so a percent sign and digit inside a widget's
        // own text is left as it stands instead of being taken for a place to fill.
        problems << QString("%1: %2 \"%3\" needs %4, has %5")
                        .arg(place, describe(widget), text, sizeText(needed), sizeText(room));
    }

    void compare(const QWidget *widget, const QString &text, QSize needed, QRect room)
    {
        // Text exactly as large as its room fits.
        if (needed.width() > room.width() || needed.height() > room.height())
            report(widget, text, needed, room.size());
    }

    // One line of text in `room`: wide enough, and its ink inside the room's height.
    void compareLine(const QWidget *widget, const QString &text, const QFontMetrics &metrics,
                     QRect room, Qt::Alignment alignment, int extraWidth = 0)
    {
        // Height is judged by position and not by size: ink lower than the room still fails when
        // its alignment pushes it past the top or bottom edge. `extraWidth` is what an icon takes
        // beside the text.
        QRect ink = inkOfLine(metrics, room, alignment, text);
        ink.setWidth(ink.width() + extraWidth);
        if (ink.width() > room.width() || ink.top() < room.top() || ink.bottom() > room.bottom())
            report(widget, text, ink.size(), room.size());
    }

    // The room a widget's own layout gives, less what its ancestors hide at its sides; empty
    // when none of it shows. What scrolls out of view above or below is not cut.
    static QRect visiblePart(const QWidget *widget, QRect room)
    {
        // Returns an empty rectangle for a widget wholly hidden, which the callers take as nothing
        // to measure. Otherwise only left and right shrink, so a label half scrolled out at the
        // bottom keeps its full height and is not reported.
        const QRect shown = unclipped(widget);
        if (shown.isEmpty())
            return QRect();
        room.setLeft(qMax(room.left(), shown.left()));
        room.setRight(qMin(room.right(), shown.right()));
        return room;
    }

    // Chooses one of three ways to measure: a text document for rich text, the ink of the line for
    // a single plain line, and a bounding box for plain text that wraps or has line breaks.
    void checkLabel(QLabel *label)
    {
        const QString text = label->text();
        // A label that holds a movie or a picture has no text to measure.
        if (text.isEmpty() || label->movie() || !label->pixmap(Qt::ReturnByValue).isNull())
            return;
        const int margin = label->margin();
        const QRect room =
            visiblePart(label, label->contentsRect().adjusted(margin, margin, -margin, -margin));
        if (room.isEmpty())
            return;
        // With automatic format the label itself decides by the same Qt test, so markup is
        // measured as it is drawn and tags do not count as visible letters.
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        QSize needed;
        if (rich) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            // A text document has a margin of its own by default, which would be added to the size
            // needed.
            document.setDocumentMargin(0);
            document.setHtml(text);
            if (label->wordWrap())
                document.setTextWidth(room.width());
            // A wrapped document is laid out in the room's width, so text that is too long shows
            // up as height. Without wrapping no width is set, and the ideal width is that of the
            // text itself.
            needed =
                QSize(qCeil(label->wordWrap() ? document.size().width() : document.idealWidth()),
                      qCeil(document.size().height()));
        } else if (!label->wordWrap() && !text.contains('\n')) {
            // Measured by ink, so a label lower than its font's line height passes as long as no
            // glyph is cut.
            compareLine(label, text, label->fontMetrics(), room, label->alignment());
            return;
        } else {
            // The wrap flag has to go in with the alignment: textSize looks for it to decide
            // whether the room's width limits the lines.
            const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            needed = textSize(label->fontMetrics(), room.width(), flags, text);
        }
        compare(label, text, needed, room);
    }

    void checkButton(QPushButton *button)
    {
        // The style works out the contents rectangle from this option, so text and icon must be
        // filled in as the button has them; initFrom sets only what is common to all widgets.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect room = visiblePart(button, button->style()->subElementRect(
                                                   QStyle::SE_PushButtonContents, &option, button));
        if (room.isEmpty())
            return;
        if (!button->text().isEmpty()) {
            // An icon takes its width plus a gap of 4 pixels from the text's room: with an icon 16
            // wide, text 60 wide needs 80.
            compareLine(button, button->text(), button->fontMetrics(), room, Qt::AlignVCenter,
                        button->icon().isNull() ? 0 : button->iconSize().width() + 4);
            return;
        }
        // A button without text is looked at only when its name marks it as one with a drawn
        // caption. Other icon buttons are passed over, so a new caption button needs a name ending
        // in "Tab" or an entry here.
        if (button->objectName().endsWith("Tab") || button->objectName() == "pushButton_wahPads")
            checkCaption(button, room);
    }

    // The text beside the indicator, in the room the style gives it.
    void checkCheckBox(QCheckBox *box)
    {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect room = visiblePart(
            box, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box));
        if (!room.isEmpty() && !box->text().isEmpty())
            compareLine(box, box->text(), box->fontMetrics(), room, Qt::AlignVCenter);
    }

    // A vertical caption is a picture: its text must not touch the picture's ends, and the
    // picture must fit the button.
    void checkCaption(QPushButton *button, const QRect &room)
    {
        const QImage image = button->icon().pixmap(button->iconSize()).toImage();
        if (image.isNull())
            return;
        // Grows to the smallest rectangle around every pixel that is not fully transparent, so
        // faint smoothed edges count as ink. Joining a pixel to the empty rectangle gives just
        // that pixel.
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    ink |= QRect(x, y, 1, 1);
        if (ink.isEmpty())
            return;
        // Text that reaches the picture's edge was cut when it was drawn.
        if (ink.top() == 0 || ink.bottom() == image.height() - 1 || ink.left() == 0 ||
            ink.right() == image.width() - 1)
            report(button, "caption picture", ink.size(), image.size());
        // The picture is centred on the button's contents; its ink must land inside them.
        const qreal ratio = image.devicePixelRatio();
        // The picture may have several pixels per point, while the room is in points. At ratio 2 a
        // picture of 40x200 is 20x100 points, and in a room 24 wide it starts 2 points from the
        // left.
        const QSize logical = image.size() / ratio;
        const QPoint origin(room.left() + (room.width() - logical.width()) / 2,
                            room.top() + (room.height() - logical.height()) / 2);
        // Positions are rounded down and sizes up: at ratio 2, ink starting at pixel 5 and 31 wide
        // starts at point 2 and is 16 wide.
        const QRect placed(origin + QPoint(qFloor(ink.left() / ratio), qFloor(ink.top() / ratio)),
                           QSize(qCeil(ink.width() / ratio), qCeil(ink.height() / ratio)));
        if (!room.contains(placed))
            report(button, "caption", placed.size(), room.size());
    }

    void checkComboBox(QComboBox *comboBox)
    {
        // The edit field the style returns leaves out the arrow and frame, which depend on the
        // fields set here beyond initFrom. Only the text the box shows now is measured; the rows
        // of its list are the concern of checkList.
        QStyleOptionComboBox option;
        option.initFrom(comboBox);
        option.editable = comboBox->isEditable();
        option.frame = comboBox->hasFrame();
        option.currentText = comboBox->currentText();
        option.subControls = QStyle::SC_All;
        // The label is drawn a pixel inside the field at either end.
        const QRect room =
            visiblePart(comboBox, comboBox->style()
                                      ->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, comboBox)
                                      .adjusted(1, 0, -1, 0));
        if (room.isEmpty() || comboBox->currentText().isEmpty())
            return;
        compareLine(comboBox, comboBox->currentText(), comboBox->fontMetrics(), room,
                    Qt::AlignVCenter);
    }

    void checkHeader(QHeaderView *header)
    {
        if (header->orientation() != Qt::Horizontal)
            return;
        auto *table = qobject_cast<QTableView *>(header->parentWidget());
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            QStyleOptionHeader option;
            option.initFrom(header);
            option.section = section;
            option.orientation = Qt::Horizontal;
            option.text = header->model()->headerData(section, Qt::Horizontal).toString();
            option.textAlignment = header->defaultAlignment();
            option.rect = QRect(header->sectionViewportPosition(section), 0,
                                header->sectionSize(section), header->height());
            QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
            room &= header->viewport()->rect();
            const QSize needed = textSize(QFontMetrics(header->font()), room.width(),
                                          int(option.textAlignment), option.text);
            compare(header, "header " + option.text, needed, room);
            if (!table)
                continue;
            const int sectionX =
                header->viewport()->mapTo(table, QPoint(option.rect.left(), 0)).x();
            const int columnX =
                table->viewport()
                    ->mapTo(table, QPoint(table->columnViewportPosition(section), 0))
                    .x();
            if (sectionX != columnX)
                problems << QString("%1: %2 header \"%3\" starts at %4, its column at %5")
                                .arg(place, describe(table), option.text)
                                .arg(sectionX)
                                .arg(columnX);
        }
        checkCaptionsApart(header);
    }

    // A view of rows of one height that scrolls shows whole rows only, at its top and at its
    // end: a row cut by its bottom edge reads as the last one.
    void checkWholeRows(QAbstractItemView *view)
    {
        QScrollBar *bar = view->verticalScrollBar();
        if (!bar->isVisible() || bar->maximum() == 0)
            return;
        QSet<int> heights;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
            heights << view->visualRect(view->model()->index(row, 0, view->rootIndex())).height();
        if (heights.size() > 1)
            return;
        const int kept = bar->value();
        const QRect viewport = view->viewport()->rect();
        for (const int value : {bar->minimum(), bar->maximum()}) {
            bar->setValue(value);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                const QRect rect =
                    view->visualRect(view->model()->index(row, 0, view->rootIndex()));
                if (rect.intersects(viewport) && !viewport.contains(rect))
                    problems << QString("%1: %2 cuts row %3 (%4 to %5 in %6 points)")
                                    .arg(place, describe(view))
                                    .arg(row)
                                    .arg(rect.top())
                                    .arg(rect.bottom())
                                    .arg(viewport.height());
            }
        }
        bar->setValue(kept);
    }

    // The ink of one section's caption ends `captionGap` points or more before the next one's.
    void checkCaptionsApart(QHeaderView *header)
    {
        const QImage picture = header->viewport()->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        QString previousText;
        int previousRight = -1;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int section = header->logicalIndex(visual);
            if (header->isSectionHidden(section))
                continue;
            const QRect pixels =
                inPicture(picture, QRect(header->sectionViewportPosition(section), 0,
                                         header->sectionSize(section), header->height()))
                    .intersected(picture.rect());
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            if (pixels.isEmpty() || text.isEmpty())
                continue;
            const QPair<int, int> ink = inkColumns(picture, pixels);
            if (ink.first > ink.second)
                continue;
            apart(header, previousText, previousRight, text, ink.first, ratio);
            previousText = text;
            previousRight = ink.second;
        }
    }

    // The same for the texts of neighbouring buttons in a row of a table, whose backgrounds meet.
    void checkCellTextsApart(QTableWidget *table)
    {
        for (int row = 0; row < table->rowCount(); ++row) {
            QString previousText;
            int previousRight = -1;
            for (int column = 0; column < table->columnCount(); ++column) {
                auto *button = qobject_cast<QPushButton *>(table->cellWidget(row, column));
                if (!button || !button->isVisible() || button->text().isEmpty()) {
                    previousText.clear();
                    continue;
                }
                const QImage picture = button->grab().toImage();
                const qreal ratio = picture.devicePixelRatio();
                const QPair<int, int> ink = inkColumns(picture, picture.rect());
                if (ink.first > ink.second)
                    continue;
                // In the pixels of the table's viewport, at the button's density.
                const int offset = qRound(button->x() * ratio);
                apart(button, previousText, previousRight, button->text(), offset + ink.first,
                      ratio);
                previousText = button->text();
                previousRight = offset + ink.second;
            }
        }
    }

    void apart(const QWidget *widget, const QString &previousText, int previousRight,
               const QString &text, int left, qreal ratio)
    {
        if (previousText.isEmpty())
            return;
        const double gap = (left - previousRight - 1) / ratio;
        if (gap < captionGap)
            problems << QString("%1: %2 \"%3\" and \"%4\" are %5 apart, want %6")
                            .arg(place, describe(widget), previousText, text)
                            .arg(gap, 0, 'f', 1)
                            .arg(captionGap);
    }

    // Every row in view as wide and as high as its text needs.
    void checkListRows(QListWidget *list)
    {
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        // Together with the rectangle set for each row, this makes the size hint wrap the text at
        // the row's width, so long text asks for more height.
        option.features |= QStyleOptionViewItem::WrapText;
        const QRect viewport = list->viewport()->rect();
        for (int row = 0; row < list->count(); ++row) {
            const QListWidgetItem *item = list->item(row);
            const QRect room = list->visualItemRect(item);
            if (item->isHidden() || !room.intersects(viewport))
                continue;
            option.rect = room;
            const QModelIndex index = list->model()->index(row, 0);
            const QSize needed = list->itemDelegate()->sizeHint(option, index);
            // The hint's width is not compared, since wrapping trades it for height. Width fails
            // only when the row itself runs past the right edge of the viewport.
            if (needed.height() > room.height() || room.right() > viewport.right())
                report(list, "list row " + item->text(), needed, room.size());
        }
    }

    void checkProgressBar(QProgressBar *bar)
    {
        // Passes over bars without a range, such as the busy indicator that runs from 0 to 0.
        if (!bar->isTextVisible() || bar->maximum() == bar->minimum())
            return;
        // The zero width is not used, because no wrap flag is given.
        compare(bar, bar->text(), textSize(bar->fontMetrics(), 0, 0, bar->text()),
                bar->rect().adjusted(2, 0, -2, 0));
    }

    QString place;
};

// The colour of a row at its right end, where no text is.
QRgb rowBackground(const QImage &picture, const QRect &row)
{
    // Samples one pixel, two in from the right edge at mid height: for a row of 100x20 at the
    // origin and ratio 1, that is (97, 9). The row must lie wholly in the picture, and its text
    // must leave that end free.
    const QRect pixels = inPicture(picture, row);
    return picture.pixel(pixels.right() - 2, pixels.center().y());
}

// The most contrasting pixel of a row against its background.
double textContrast(const QImage &picture, const QRect &row)
{
    const QRgb background = rowBackground(picture, row);
    const QRect pixels = inPicture(picture, row);
    // A row with nothing but background stays at 1. One clear pixel is enough to raise the result,
    // so thin smoothed letters are judged by their strongest part.
    double best = 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            best = qMax(best, contrast(picture.pixel(x, y), background));
    return best;
}

// How far the text of `widget` stands out from its ground: the contrast of its most contrasting
// pixel with the colour most of its pixels have.
double inkContrast(QWidget *widget)
{
    const QImage picture = widget->grab().toImage();
    const QRgb ground = groundOf(picture, picture.rect());
    double best = 1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            best = qMax(best, contrast(picture.pixel(x, y), ground));
    return best;
}

// Lists every problem on its own line: a test message would be cut after a few of them.
bool noProblems(const QStringList &problems)
{
    // Each problem is passed as an argument and not as the format, since widget texts may contain
    // percent signs.
    for (const QString &problem : problems)
        qWarning("%s", qPrintable(problem));
    return problems.isEmpty();
}

} // namespace

// The musician's view at the fonts the program gives, at scale 1 and (as ui_texts_fit_at_scale_2)
// at twice the ordinary density: against a unit holding the longest values in use, no text of
// any page, table, dialog or overlay is cut, neighbouring captions stand apart, and every
// drop-down list is readable, short enough and shows where its box stands.
class TestTextsFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyPageFits_data();
    void everyPageFits();
    void everyDialogFits_data();
    void everyDialogFits();
    void overlaysFit_data();
    void overlaysFit();

    void dropDownListsAreReadable_data();
    void dropDownListsAreReadable();

    void textsStandOutFromTheirGround_data();
    void textsStandOutFromTheirGround();
    void messageBoxSignIsDrawnAtTheScreensDensity();

    void everyControlIsNamedAndExplained_data();
    void everyControlIsNamedAndExplained();

private:
    // Brings a page or window up and returns its window; dialogs live until the next call.
    QWidget *showPlace(const QString &place);
    // `stepped`: NEXT pressed twice.
    std::unique_ptr<QDialog> findWindow(bool stepped) const;
    void fillTrafficWindow(TrafficWindow *traffic);
    // A folder that cannot be made, even by root: its parent is a file.
    QString unwritable()
    {
        QFile(scratch.filePath("file")).open(QIODevice::WriteOnly);
        return scratch.filePath("file/folder");
    }
    static QList<HistoryWindow::Entry> longHistory();
    void openPage(const QStringList &buttons);

    LongValuesUnit unit;
    std::unique_ptr<ObservedMainWindow> window;
    DataFromDevice *model = nullptr;
    std::unique_ptr<QDialog> dialog;
    TrafficLog trafficLog;
    QTemporaryDir scratch;
};

namespace {

struct Page
{
    // Serves both as the name of the data row and as the key showPlace looks up, so it must be
    // unique.
    const char *name;
    // Clicked from first to last: the outer tab has to come before the tab or pad button inside
    // it.
    QStringList buttons;
};

const QVector<Page> &pages()
{
    // The first entry is also the page overlaysFit opens under its overlays, so it should stay a
    // presets page.
    static const QVector<Page> all = {
        {"presets: footswitch function",
         {"pushButton_presetsTab", "pushButton_footswitchFunctionTab"}},
        {"presets: loops", {"pushButton_presetsTab", "pushButton_loopsTab"}},
        {"presets: switch", {"pushButton_presetsTab", "pushButton_switchTab"}},
        {"presets: midi", {"pushButton_presetsTab", "pushButton_midiTab"}},
        {"presets: wah pad", {"pushButton_presetsTab", "pushButton_wahPads"}},
        {"settings", {"pushButton_settingsTab"}},
        {"midi in", {"pushButton_midiMidiIn"}},
        {"expression pedal", {"pushButton_midiExpressionPedal"}},
        {"switch out", {"pushButton_midiSwitchOut"}},
        {"midi devices", {"pushButton_midiDevicesTab"}},
    };
    return all;
}

QStringList dialogPlaces()
{
    QStringList places = {"about",
                          "drivers",
                          "find",
                          "find, stepped",
                          "compare",
                          "send",
                          "move bank",
                          "import bank question",
                          "import device question",
                          "save question",
                          "history",
                          "cut job question",
                          "traffic",
                          "batch edit refused",
                          "batch edit program change",
                          "compare presets",
                          "firmware question",
                          "bank range",
                          "message box",
                          "file dialog"};
    for (int device = 0; device < 10; ++device)
        places << QString("midi editor %1").arg(device + 1)
               << QString("controller list %1").arg(device + 1);
    return places;
}

} // namespace

void TestTextsFit::initTestCase()
{
    Appearance::install();
    qInfo("logical dpi %.0f, font %s %g pt", QGuiApplication::primaryScreen()->logicalDotsPerInch(),
          qPrintable(QApplication::font().family()), QApplication::font().pointSizeF());
    QVERIFY(unit.start());
    window = std::make_unique<ObservedMainWindow>(nullptr, QStringList{unit.portPath()});
    connect(window.get(), &MainWindow::connected, this,
            [this](DataFromDevice *found) { model = found; });
    window->show();
    QTRY_VERIFY_WITH_TIMEOUT(model != nullptr, 10000);

    // Every record once, so that every page shows the unit's values.
    for (const Page &page : pages())
        openPage(page.buttons);
    QTRY_VERIFY_WITH_TIMEOUT(window->combo("comboBox_switchOut1")->currentIndex() >= 0 &&
                                 window->combo("comboBox_wahPad1")->currentIndex() >= 0 &&
                                 window->combo("comboBox_channel")->currentIndex() >= 0 &&
                                 window->combo("comboBox_characteristic")->currentIndex() >= 0,
                             10000);
    auto *midi = window->widget<QTableWidget>("tableWidget_midi");
    QTRY_VERIFY_WITH_TIMEOUT(
        qobject_cast<QPushButton *>(midi->cellWidget(1, 4))->text() == "AMP HEAD", 10000);
    auto *names = window->widget<QTableWidget>("tableWidget_footswitchFunction");
    QTRY_COMPARE_WITH_TIMEOUT(qobject_cast<QLineEdit *>(names->cellWidget(1, 4))->text(),
                              QString("STEREO WIDE LEAD"), 10000);
    // Every page is walked with the status line telling a failure longer than the window.
    window->statusReported(new StatusReport{
        StatusReport::Failed,
        "PASTE SETTINGS TO BANK 99 PRESET 9 FAILED: THE UNIT REFUSED THE VALUE OF THE PRESET'S "
        "FOOTSWITCH FUNCTION; THE UNIT COULD NOT BE RETURNED TO ITS STATE BEFORE; ITS JOURNAL "
        "OFFERS THE REST AT THE NEXT START"});
    QVERIFY(!window->widget<QLabel>("label_status")->text().isEmpty());
}

void TestTextsFit::cleanupTestCase()
{
    // The dialog may hold the model, so it goes first. The window can be null here, as this slot
    // also runs when initTestCase fails before building it.
    dialog.reset();
    if (window)
        window->close();
    window.reset();
}

void TestTextsFit::openPage(const QStringList &buttons)
{
    for (const QString &name : buttons)
        window->widget<QPushButton>(name)->click();
}

// Bank 0 holds the longest names; the search "E" finds all of them but one.
std::unique_ptr<QDialog> TestTextsFit::findWindow(bool stepped) const
{
    QVector<FindWindow::Entry> entries;
    for (int bank = 0; bank < 2; ++bank) {
        entries.append({bank, -1, QString::fromStdString(model->bankCopy(bank)->name)});
        for (int preset = 0; preset < 10; ++preset)
            entries.append(
                {bank, preset, QString::fromStdString(model->presetCopy(bank, preset)->name)});
    }
    auto window = std::make_unique<FindWindow>(entries);
    window->findChild<QLineEdit *>("lineEdit_find")->setText("E");
    if (stepped)
        for (int step = 0; step < 2; ++step)
            window->findChild<QPushButton *>("pushButton_next")->click();
    return window;
}

// The traffic window at its longest texts: every line kept, paused with as many come since,
// filtered, and a save that failed.
void TestTextsFit::fillTrafficWindow(TrafficWindow *traffic)
{
    const std::string chunk = "\x02"
                              "9999\x1c"
                              "WFW\x1d"
                              "A" +
                              std::string(1024, 'F') + "\x03";
    QString error;
    trafficLog.startFile(unwritable() + "/state/keltra-editor", error);
    Connection::enableLog = true;
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < TrafficWindow::keptLines; ++n)
            trafficLog.record(n % 2 ? TrafficLine::Received : TrafficLine::Sent, chunk, true);
        QCoreApplication::processEvents();
        if (round == 0)
            traffic->findChild<QPushButton *>("pushButton_pause")->click();
    }
    traffic->findChild<QLineEdit *>("lineEdit_filter")->setText("PC >>");
    traffic->findChild<QPushButton *>("pushButton_save")->click();
    Connection::enableLog = false;
}

// The longest entries the history shows: the longest job names and change lines.
QList<HistoryWindow::Entry> TestTextsFit::longHistory()
{
    const QDateTime late(QDate(2026, 12, 31), QTime(23, 59, 59));
    return {
        {"a", late, "RETURN TO BEFORE SWAP BANK 99 PRESET 9 WITH BANK 98 PRESET 8",
         longDifferences()},
        {"b", late, "PASTE SETTINGS TO BANK 99 PRESET 9", {}},
        {"c", late, "UNDO SWAP BANKS 99 AND 98", longDifferences()},
    };
}

QWidget *TestTextsFit::showPlace(const QString &place)
{
    dialog.reset();
    for (const Page &page : pages())
        if (place == page.name) {
            openPage(page.buttons);
            return window.get();
        }
    const int device = place.section(' ', -1).toInt() - 1;
    if (place == "about")
        dialog = std::make_unique<AboutWindow>();
    else if (place == "drivers") {
        auto drivers = std::make_unique<InstallDriversWindow>();
        drivers->setReportSource(reportsOfEveryKind);
        drivers->show();
        drivers->findChild<QPushButton *>("pushButton_installDrivers")->click();
        dialog = std::move(drivers);
    } else if (place.startsWith("midi editor"))
        // Preset 7 of bank 0 sends to several devices and has its pedal on one.
        dialog = std::make_unique<MidiEditorWindow>(model, 0, 7, device);
    else if (place.startsWith("controller list"))
        dialog = std::make_unique<ControllerListWindow>(model, device);
    else if (place.startsWith("find"))
        dialog = findWindow(place == "find, stepped");
    else if (place == "compare")
        dialog = std::make_unique<ComparisonWindow>(longDifferences(),
                                                    ComparisonWindow::Purpose::Compare);
    else if (place == "send")
        dialog =
            std::make_unique<ComparisonWindow>(longDifferences(), ComparisonWindow::Purpose::Send);
    else if (place == "move bank")
        dialog = std::make_unique<NumberDialog>("MOVE BANK 99 TO BANK", 0, 99, 99);
    // A file's name in the question: a long one with spaces, and one without any.
    else if (place == "import bank question")
        dialog = std::make_unique<NumberDialog>(
            "IMPORT BANK FILE MY SETLIST FOR THE SUMMER FESTIVAL 2026 WITH THE NEW BAND."
            "KELTRABANK INTO WHICH BANK?",
            0, 99, 99);
    else if (place == "import device question")
        dialog = std::make_unique<NumberDialog>(
            "IMPORT MIDI DEVICE FILE THE_MAP_OF_THE_MULTI_EFFECT_RACK_IN_THE_REHEARSAL_ROOM."
            "KELTRADEVICE INTO WHICH MIDI DEVICE?",
            1, 10, 10);
    else if (place.startsWith("batch edit")) {
        // Bank 0 holds the longest names and every footswitch function; TOGGLE is refused for
        // most of its presets, at length.
        QVector<QPair<int, PresetData>> presets;
        for (int preset = 0; preset < 10; ++preset)
            presets.append({preset, *model->presetCopy(0, preset)});
        const PresetSetting setting =
            place.endsWith("refused") ? PresetSetting(PresetSetting::Kind::Loop, 5, LOOP_TOGGLE)
                                      : PresetSetting(PresetSetting::Kind::ProgramChange, 9, 128);
        dialog = std::make_unique<BatchEditWindow>(0, presets, setting);
    } else if (place == "compare presets")
        dialog = std::make_unique<PresetComparisonWindow>(
            PresetComparisonWindow::Side{"BANK 99 PRESET 9", *model->presetCopy(0, 0)},
            PresetComparisonWindow::Side{"COPIED FROM BANK 99 PRESET 9", *model->presetCopy(0, 7)},
            model);
    else if (place == "save question")
        dialog = std::make_unique<SaveQuestion>("MY SETLIST FOR THE SUMMER FESTIVAL 2026.JSON");
    else if (place == "history")
        dialog = std::make_unique<HistoryWindow>(longHistory(), true);
    else if (place == "cut job question")
        dialog = std::make_unique<CutJobQuestion>(
            "RETURN TO BEFORE SWAP BANK 99 PRESET 9 WITH BANK 98 PRESET 8, STARTED 2026-12-31 "
            "23:59:59 BY KELTRA-EDITOR (PROCESS 4194304)");
    else if (place == "message box")
        // Over the window, as MainWindow::showMessageBox opens it.
        dialog = std::make_unique<QMessageBox>(
            QMessageBox::Warning, "SETUP FILE",
            "NO UNIT IS CONNECTED: THE SETUP FILE CAN BE OPENED, EDITED AND SAVED, BUT NOT SENT.",
            QMessageBox::Ok, window.get());
    else if (place == "file dialog") {
        // Qt's own, over the window, as MainWindow::chooseFile opens it on Linux.
        auto files = std::make_unique<QFileDialog>(window.get(), "Open KELTRA Setup File",
                                                   scratch.path(), "KELTRA Setup (*.json)");
        files->setOption(QFileDialog::DontUseNativeDialog);
        dialog = std::move(files);
    } else if (place == "traffic")
        dialog = std::make_unique<TrafficWindow>(trafficLog, [this] {
            return unwritable() + "/the traffic of the summer festival.txt";
        });
    else if (place == "firmware question")
        // The longest size the unit takes, and a name as long as a file dialog leaves room for.
        dialog = std::make_unique<FirmwareQuestion>(
            "keltra-firmware-2.14-release-candidate-for-the-summer-tour-2027.bin", 983040);
    else if (place == "bank range")
        dialog = std::make_unique<BankRangeDialog>("PRINT THE SETLIST SHEET OF BANKS", 99, 99);
    if (!dialog)
        return nullptr;
    dialog->show();
    if (auto *traffic = qobject_cast<TrafficWindow *>(dialog.get()))
        fillTrafficWindow(traffic);
    return dialog.get();
}

void TestTextsFit::everyPageFits_data()
{
    QTest::addColumn<QString>("place");
    for (const Page &page : pages())
        QTest::newRow(page.name) << QString(page.name);
}

void TestTextsFit::everyPageFits()
{
    QFETCH(QString, place);
    QWidget *shown = showPlace(place);
    QVERIFY(shown);
    FitWalk walk(place);
    walk.walk(shown);
    // Judged after the whole walk, so one run lists every misfit of the place and not just the
    // first.
    QVERIFY2(noProblems(walk.problems), "texts do not fit, listed above");
}

void TestTextsFit::everyDialogFits_data()
{
    QTest::addColumn<QString>("place");
    for (const QString &place : dialogPlaces())
        QTest::newRow(qPrintable(place)) << place;
}

void TestTextsFit::everyDialogFits()
{
    // The shared body fetches the column "place" from the row now running, so both data functions
    // must use that column name.
    everyPageFits();
}

void TestTextsFit::overlaysFit_data()
{
    QTest::addColumn<QString>("job");
    QTest::newRow("firmware") << "firmware";
    QTest::newRow("firmware after a backup") << "firmware backup";
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
}

// Each overlay with its own text, over the presets page, before the unit's answer to a file
// that is not there ends it.
void TestTextsFit::overlaysFit()
{
    QFETCH(QString, job);
    openPage(pages().first().buttons);
    window->firmwarePath = "/nonexistent/firmware.bin";
    window->backupPath = "/nonexistent/backup.json";
    // The question before the upload is answered with UPLOAD, the backup as the row says.
    window->dialogShown = [job](QDialog *dialog) {
        if (auto *box = dialog->findChild<QCheckBox *>("checkBox_backup"))
            box->setChecked(job == "firmware backup");
        if (auto *upload = dialog->findChild<QPushButton *>("pushButton_upload"))
            upload->click();
    };
    if (job.startsWith("firmware"))
        window->updateFirmware();
    else if (job == "backup")
        window->backupAll();
    else
        window->restoreAll();
    window->dialogShown = nullptr;
    auto *overlay = window->widget<QLabel>("label_loadingText");
    QVERIFY(overlay->isVisible());
    FitWalk walk(job + " overlay");
    walk.walk(window.get());
    // A backup reads the whole unit before it fails to write; the overlay's button ends it.
    if (auto *cancel = window->widget<QPushButton>("pushButton_cancelJob"))
        if (cancel->isVisible())
            cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!overlay->isVisible(), 10000);
    window->boxes.clear();
    QVERIFY2(noProblems(walk.problems), "texts do not fit, listed above");
}

void TestTextsFit::dropDownListsAreReadable_data()
{
    QTest::addColumn<QString>("place");
    for (const Page &page : pages())
        if (QString(page.name) != "presets: midi")
            QTest::newRow(page.name) << QString(page.name);
    QTest::newRow("batch edit") << QString("batch edit refused");
    for (int device = 1; device <= 10; ++device)
        for (const char *kind : {"midi editor", "controller list"}) {
            const QString place = QString("%1 %2").arg(kind).arg(device);
            QTest::newRow(qPrintable(place)) << place;
        }
}

// Every list of the place opened: light text on the window colour, at most 16 rows with the
// current one in view, every row as wide as its item, and the current row still marked while
// another row is highlighted.
void TestTextsFit::dropDownListsAreReadable()
{
    QFETCH(QString, place);
    QWidget *shown = showPlace(place);
    QVERIFY(shown);
    const QRgb windowColour = qRgb(0x2F, 0x2F, 0x31);
    FitWalk walk(place);
    QStringList problems;
    int lists = 0;
    for (QComboBox *comboBox : shown->findChildren<QComboBox *>()) {
        if (!comboBox->isVisible() || !comboBox->isEnabled() || comboBox->count() < 2)
            continue;
        const QString who =
            place + ": " + describe(comboBox) + " at \"" + comboBox->currentText() + "\"";
        const QSignalBlocker quiet(comboBox);
        const int current = comboBox->currentIndex();
        comboBox->showPopup();
        QAbstractItemView *view = comboBox->view();
        QWidget *list = view->window();
        if (!list->isVisible()) {
            problems << who + ": the list does not open";
            continue;
        }
        ++lists;
        walk.checkList(comboBox);
        const QRect viewport = view->viewport()->rect();
        auto rowRect = [&](int row) {
            return view->visualRect(comboBox->model()->index(row, comboBox->modelColumn()));
        };
        int shownRows = 0;
        for (int row = 0; row < comboBox->count(); ++row)
            shownRows += rowRect(row).intersects(viewport) ? 1 : 0;
        if (shownRows > EditorStyle::maxVisibleRows)
            problems << who + QString(": %1 rows shown").arg(shownRows);
        // A screen lower than the window (the offscreen platform's 800 x 600 at scale 2) says
        // nothing of a list on a screen the window fits.
        const int screenHeight = list->screen()->availableGeometry().height();
        if (screenHeight >= window->height() && list->height() > screenHeight)
            problems << who + ": the list is higher than the screen";
        if (current >= 0 && !viewport.contains(rowRect(current)))
            problems << who + ": the current row is out of view";

        // Highlight another row, as the mouse does, and look at the current one; the mouse
        // cannot highlight a row that is not offered.
        int other = -1;
        for (int row = 0; row < comboBox->count() && other < 0; ++row)
            if (row != current &&
                (comboBox->model()->flags(comboBox->model()->index(row, comboBox->modelColumn())) &
                 Qt::ItemIsEnabled))
                other = row;
        if (other < 0) {
            comboBox->hidePopup();
            continue;
        }
        view->setCurrentIndex(comboBox->model()->index(other, comboBox->modelColumn()));
        const QImage marked = view->viewport()->grab().toImage();
        for (int row = 0; row < comboBox->count(); ++row) {
            const QRect rect = rowRect(row) & viewport;
            if (rect.height() < rowRect(row).height() || row == other)
                continue;
            const QRgb background = rowBackground(marked, rect);
            const bool ownColour =
                comboBox->itemData(row, Qt::BackgroundRole).value<QBrush>().style() != Qt::NoBrush;
            if (!ownColour && background != windowColour)
                problems << who + QString(": row \"%1\" on %2")
                                      .arg(comboBox->itemText(row), QColor(background).name());
            if (!comboBox->itemText(row).isEmpty() && textContrast(marked, rect) < 2.0)
                problems << who + QString(": row \"%1\" unreadable").arg(comboBox->itemText(row));
        }
        if (current >= 0 && viewport.contains(rowRect(current))) {
            // The same row once the box stands on the highlighted one: being current must show.
            comboBox->setCurrentIndex(other);
            view->setCurrentIndex(comboBox->model()->index(other, comboBox->modelColumn()));
            const QImage unmarked = view->viewport()->grab().toImage();
            const QRect rect = rowRect(current);
            if (marked.copy(inPicture(marked, rect)) == unmarked.copy(inPicture(unmarked, rect)))
                problems << who + ": the current row is not marked";
            comboBox->setCurrentIndex(current);
        }
        comboBox->hidePopup();
    }
    QVERIFY2(lists > 0, qPrintable(place + ": no list"));
    problems << walk.problems;
    QVERIFY2(noProblems(problems), "lists are not right, listed above");
}

void TestTextsFit::textsStandOutFromTheirGround_data()
{
    QTest::addColumn<QString>("place");
    for (const char *place : {"presets: wah pad", "settings", "message box", "file dialog", "find",
                              "compare", "traffic"})
        QTest::newRow(place) << QString(place);
}

// Text at 4.5 : 1 or more against its ground; a placeholder at 3 : 1 or more, and visibly
// dimmer than what is typed in the same field. On the pages only the tabs are looked at: they
// are what tells the musician where they are, so the chosen ones also stand apart.
void TestTextsFit::textsStandOutFromTheirGround()
{
    QFETCH(QString, place);
    QWidget *shown = showPlace(place);
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QStringList problems;
    auto want = [&](QWidget *widget, const QString &what, double least) {
        const double found = inkContrast(widget);
        if (found < least)
            problems << QString("%1: %2 %3 stands out %4 : 1, want %5 : 1")
                            .arg(place, what, widget->objectName())
                            .arg(found, 0, 'f', 2)
                            .arg(least);
        return found;
    };
    const bool page = shown == window.get();
    QStringList chosen;
    for (const Page &candidate : pages())
        if (place == candidate.name)
            chosen = candidate.buttons;
    QVector<QRgb> chosenGrounds, otherGrounds;
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->window() != shown)
            continue;
        auto *button = qobject_cast<QPushButton *>(widget);
        const bool tab = button && (button->objectName().endsWith("Tab") ||
                                    button->objectName().startsWith("pushButton_midi") ||
                                    button->objectName() == "pushButton_wahPads");
        if (page) {
            if (tab) {
                want(button, "tab", 4.5);
                const QImage picture = button->grab().toImage();
                (chosen.contains(button->objectName()) ? chosenGrounds : otherGrounds)
                    << groundOf(picture, picture.rect());
            }
            continue;
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->text().isEmpty())
                want(label, "label", 4.5);
        } else if (button && !button->text().isEmpty()) {
            want(button, "button", 4.5);
        } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            if (field->placeholderText().isEmpty())
                continue;
            // The cursor would be the brightest ink of an empty field.
            field->clearFocus();
            const QString typed = field->text();
            field->setText(QString());
            const double placeholder = want(field, "placeholder", 3);
            field->setText(field->placeholderText());
            const double text = want(field, "text", 4.5);
            field->setText(typed);
            if (placeholder * 1.5 > text)
                problems << QString("%1: placeholder of %2 stands out %3 : 1, its text %4 : 1")
                                .arg(place, field->objectName())
                                .arg(placeholder, 0, 'f', 2)
                                .arg(text, 0, 'f', 2);
        }
    }
    // The chosen tabs can be told from the others at a glance.
    for (const QRgb mine : qAsConst(chosenGrounds))
        for (const QRgb other : qAsConst(otherGrounds))
            if (contrast(mine, other) < 1.8)
                problems << QString("%1: a chosen tab stands out %2 : 1 from another, want 1.8 : 1")
                                .arg(place)
                                .arg(contrast(mine, other), 0, 'f', 2);
    QVERIFY2(noProblems(problems), "texts that do not stand out, listed above");
}

// The sign of a message box is drawn for the screen it is on, not scaled up from a small bitmap.
void TestTextsFit::messageBoxSignIsDrawnAtTheScreensDensity()
{
    QMessageBox box(QMessageBox::Warning, "SETUP FILE", "A TEXT", QMessageBox::Ok, window.get());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPixmap sign = box.iconPixmap();
    const qreal ratio = box.devicePixelRatioF();
    const int side = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    QCOMPARE(sign.devicePixelRatio(), ratio);
    QCOMPARE(sign.width(), qRound(side * ratio));
}

void TestTextsFit::everyControlIsNamedAndExplained_data()
{
    everyPageFits_data();
    // The message box and the file dialog are Qt's own: their controls speak Qt's words.
    for (const QString &place : dialogPlaces())
        if (place != "message box" && place != "file dialog")
            QTest::newRow(qPrintable(place)) << place;
}

// What a screen reader is told of each control the user can reach: a name for everything that
// takes the focus (its own, or its text's or buddy's as Qt hands it on), and a tooltip on
// everything the user works; hidden ones included, for they show in other states of the page.
void TestTextsFit::everyControlIsNamedAndExplained()
{
    QFETCH(QString, place);
    QWidget *shown = showPlace(place);
    QVERIFY(shown);
    QStringList problems;
    for (QWidget *widget : shown->findChildren<QWidget *>()) {
        // Scroll bars and a table's corner button belong to Qt's own parts of the view.
        if (widget->window() != shown || qobject_cast<QScrollBar *>(widget) ||
            widget->inherits("QTableCornerButton"))
            continue;
        // A combo box's or spin box's own line edit is part of its box.
        if (qobject_cast<QComboBox *>(widget->parentWidget()) ||
            qobject_cast<QAbstractSpinBox *>(widget->parentWidget()))
            continue;
        const bool control =
            qobject_cast<QAbstractButton *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QLineEdit *>(widget) || qobject_cast<QAbstractSpinBox *>(widget) ||
            qobject_cast<QAbstractSlider *>(widget);
        const bool focusable = widget->focusPolicy() != Qt::NoFocus && widget->isEnabled();
        if (!control && !focusable)
            continue;
        QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(widget);
        const QString name = spoken ? spoken->text(QAccessible::Name) : widget->accessibleName();
        if (focusable && name.trimmed().isEmpty())
            problems << place + ": " + describe(widget) + " has no accessible name";
        if (control && widget->toolTip().trimmed().isEmpty())
            problems << place + ": " + describe(widget) + " has no tooltip";
    }
    QVERIFY2(noProblems(problems), "controls are not named, listed above");
}

int main(int argc, char *argv[])
{
    // Called before the application object is built, because some of Qt's settings take effect
    // only when made by then.
    Appearance::prepareApplication();
    QApplication application(argc, argv);
    // Built after the application and destroyed before it, so every widget the test owns goes
    // while the application still exists.
    TestTextsFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestTextsFit.moc"
