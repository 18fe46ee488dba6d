#pragma once

#include <QColor>
#include <QProxyStyle>
#include <QString>

class QComboBox;
class QLineEdit;

// The look the forms' style sheets cannot give, for every widget of the program at once: each
// drop-down list opens below its box on the window's dark colour, at most `maxVisibleRows` rows
// high with the current row in view and marked, and at least as wide as its widest item; each
// frameless dialog is framed in `dialogFrameColor` so that it stands out from the page behind it.
// The application owns the style once it is installed (Appearance::install).
class EditorStyle : public QProxyStyle
{
    Q_OBJECT

public:
    EditorStyle();

    static constexpr int maxVisibleRows = 16;
    // The style sheet every drop-down list is given: light text on the window colour, framed.
    static const QString listStyle;
    // The same look as rules of a style sheet above the boxes (a table's), for boxes marked
    // with markListStyledByAncestor: their lists then get no sheet of their own, whose parse
    // and re-layout of the list cost about a millisecond per box on the first show of a page.
    static QString listRulesForBoxesBelow();
    static void markListStyledByAncestor(QComboBox *comboBox);
    static const QColor dialogFrameColor;
    // Rules for a window's style sheet that give the message boxes and Qt's own file dialogs
    // opened over it the window's dark look.
    static const QString standardDialogRules;
    // White text and a dimmer placeholder on a field of the window's black: with a colour in
    // its style sheet a field shows its placeholder in that colour, as bright as typed text.
    static void colourField(QLineEdit *field);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Set on a combo box once its list has the program's look.
    static const char *const listReady;

    static bool hasListWindow(const QComboBox *comboBox);
    void prepareList(QComboBox *comboBox) const;
};
