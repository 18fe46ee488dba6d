#include "ui/dialogs/NumberDialog.h"
#include "ui_NumberDialog.h"

#include "control/DataFromDevice.h"

#include <QFontMetrics>
#include <QIntValidator>
#include <QStringList>

NumberDialog::NumberDialog(const QString &caption, int first, int last, int initial,
                           QWidget *parent)
    : FramelessDialog(parent)
    , ui(new Ui::NumberDialog)
    , m_first(first)
    , m_last(last)
{
    ui->setupUi(this);
    ui->label_caption->setFont(DataFromDevice::fontSettingsLabel);
    fitCaption(caption);
    ui->label_range->setText(QStringLiteral("%1 TO %2").arg(first).arg(last));
    ui->lineEdit_number->setValidator(new QIntValidator(first, last, this));
    ui->lineEdit_number->setText(QString::number(initial));
    // The field answers the caption's question; a screen reader says it whole, even where the
    // label shortened a file's name.
    ui->lineEdit_number->setAccessibleName(caption);
    ui->lineEdit_number->setAccessibleDescription(ui->label_range->text());
    ui->lineEdit_number->selectAll();
    ui->lineEdit_number->setFocus();
    ui->pushButton_ok->setDefault(true);
}

// A caption may name a file: a name too long for a line is shortened in its middle, and the
// caption takes as many lines as it needs, the rest of the dialog moving down.
void NumberDialog::fitCaption(const QString &caption)
{
    QLabel *label = ui->label_caption;
    const QFontMetrics metrics(label->font());
    QStringList words = caption.split(QLatin1Char(' '));
    for (QString &word : words)
        if (metrics.horizontalAdvance(word) > label->width())
            word = metrics.elidedText(word, Qt::ElideMiddle, label->width());
    label->setText(words.join(QLatin1Char(' ')));
    // The lines as drawn can take a pixel more than the label's own estimate.
    const QRect lines =
        metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 100000),
                             int(label->alignment()) | Qt::TextWordWrap, label->text());
    const int needed = qMax(lines.height(), label->heightForWidth(label->width()));
    const int extra = needed - label->contentsRect().height();
    if (extra <= 0)
        return;
    label->resize(label->width(), label->height() + extra);
    for (QWidget *below :
         {static_cast<QWidget *>(ui->lineEdit_number), static_cast<QWidget *>(ui->label_range),
          static_cast<QWidget *>(ui->pushButton_ok), static_cast<QWidget *>(ui->pushButton_cancel)})
        below->move(below->pos() + QPoint(0, extra));
    resize(width(), height() + extra);
}

NumberDialog::~NumberDialog()
{
    delete ui;
}

// The validator lets half-typed text through ("" or a number with digits to come); only a
// number within the range closes the dialog.
void NumberDialog::on_pushButton_ok_clicked()
{
    // A failed toInt returns 0, which may lie within the range, so the flag has to be checked as
    // well.
    bool isNumber = false;
    const int typed = ui->lineEdit_number->text().toInt(&isNumber);
    if (!isNumber || typed < m_first || typed > m_last)
        return;
    m_number = typed;
    accept();
}

void NumberDialog::on_pushButton_cancel_clicked()
{
    reject();
}
