#pragma once

#include <QHeaderView>

// A table's column header whose captions wrap onto further lines when their column is too
// narrow for them, and which grows to the height of its longest caption.
class WrappingHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit WrappingHeaderView(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
