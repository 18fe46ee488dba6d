/*
 * Grabs two combo boxes as images and compares them, so that a picture kept from an earlier text
 * or colour would show up as a wrong match or a wrong difference.
 */
#include "TabTestSupport.h"
#include "ui/look/EditorLook.h"
#include "ui/tabs/EditorComboBox.h"

#include <QTest>

using namespace TabTest;

// The boxes keep what they drew per text and colour; a box must still show what it holds now.
class TestEditorComboBox : public QObject
{
    Q_OBJECT

private slots:
    void drawsWhatItHoldsNow();
};

void TestEditorComboBox::drawsWhatItHoldsNow()
{
    QTableWidget table(1, 2);
    EditorLook::addEditorRules(&table, EditorLook::footswitchComboBoxRules());
    QComboBox *first = EditorLook::newComboBox(&table);
    QComboBox *second = EditorLook::newComboBox(&table);
    // newComboBox hands back a plain QComboBox pointer; without this cast the comparisons could
    // pass on a box that keeps no pictures.
    QVERIFY(qobject_cast<EditorComboBox *>(first));
    for (QComboBox *box : {first, second}) {
        box->addItems({"ON", "OFF"});
        box->resize(115, 42);
        EditorLook::recolorByFootswitchType(box, 0);
    }
    const auto picture = [](QComboBox *box) { return box->grab().toImage(); };

    // Size and colour are equal here, so only OFF against ON can make the images differ.
    second->setCurrentIndex(1);
    QVERIFY(picture(first) != picture(second));
    second->setCurrentIndex(0);
    QCOMPARE(picture(second), picture(first));

    for (int type = 1; type <= 3; ++type) {
        EditorLook::recolorByFootswitchType(first, type);
        QCOMPARE(shownColor(first), *EditorLook::footswitchColorName(type));
        QVERIFY(picture(first) != picture(second));
    }
    EditorLook::recolorByFootswitchType(first, 0);
    QCOMPARE(picture(first), picture(second));
}

QTEST_MAIN(TestEditorComboBox)
#include "TestEditorComboBox.moc"
