/*
 * Tests the field tree: parsing text into descriptors, values and subfields, rendering it back,
 * inserting subfields, converting integers and looking up children. Level 0 splits at RS, level 1
 * at US, and level 2 holds only a value. Parsed trees are compared through the fieldTree()
 * notation and rendered bytes through hexOf(), so a mismatch can be read in the failure message.
 * Each test builds its own fields, and the table-driven ones get their rows from the matching
 * _data slot.
 */
#include "ProtocolText.h"
#include "protocol/Field.h"

#include <QtTest>

#include <boost/lexical_cast.hpp>

#include <climits>
#include <stdexcept>

class TestField : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void renderNestedTree();
    void singleSubfieldRendersLikeValue();
    void subfieldsHideValue();
    void insertionErrors_data();
    void insertionErrors();
    void insertIntValue_data();
    void insertIntValue();
    void intValue_data();
    void intValue();
    void lookups();
};

void TestField::parse_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("tree");
    // Kept apart from the input because parsing drops empty pieces, so rendering need not give
    // back the same bytes.
    QTest::addColumn<QByteArray>("rendered");

    QTest::newRow("plain value") << 0 << QByteArray("4133") << "A=3" << QByteArray("4133");
    QTest::newRow("descriptor alone") << 0 << QByteArray("41") << "A=" << QByteArray("41");
    QTest::newRow("two subfields")
        << 0 << QByteArray("4178311e7932") << "A[x=1,y=2]" << QByteArray("4178311e7932");
    // The pieces after A are empty, x1, empty, y2 and empty. Only x1 and y2 survive, and rendering
    // writes a single RS between them.
    QTest::newRow("empty pieces dropped")
        << 0 << QByteArray("411e78311e1e79321e") << "A[x=1,y=2]" << QByteArray("4178311e7932");
    // RS separates x1 from yp5<US>q6; the second piece is then a level 1 field and splits at US
    // into p5 and q6.
    QTest::newRow("two levels of subfields")
        << 0 << QByteArray("4178311e7970351f7136") << "A[x=1,y[p=5,q=6]]"
        << QByteArray("4178311e7970351f7136");
    QTest::newRow("level 1 splits at US")
        << 1 << QByteArray("4178311f7932") << "A[x=1,y=2]" << QByteArray("4178311f7932");
    // Level 0 looks only for RS, so a US on its own is ordinary value text.
    QTest::newRow("US without RS stays in a level 0 value")
        << 0 << QByteArray("41781f79") << "A=x<US>y" << QByteArray("41781f79");
    QTest::newRow("level 2 never has subfields")
        << 2 << QByteArray("41781e791f7a") << "A=x<RS>y<US>z" << QByteArray("41781e791f7a");
    // The first byte is the descriptor even when it is RS, yet it still makes the rest a subfield;
    // after a plain descriptor x1 would be a value.
    QTest::newRow("separator as descriptor starts subfields")
        << 0 << QByteArray("1e7831") << "<RS>[x=1]" << QByteArray("1e7831");
    // Once the empty pieces are gone nothing remains, so the field ends up like a bare descriptor.
    QTest::newRow("container of empty pieces")
        << 0 << QByteArray("411e1e") << "A=" << QByteArray("41");
}

void TestField::parse()
{
    QFETCH(int, level);
    QFETCH(QByteArray, text);
    QFETCH(QString, tree);
    QFETCH(QByteArray, rendered);

    const Field field(static_cast<FieldLevel>(level), hexText(text));
    QCOMPARE(fieldTree(field), tree);
    // hexOf() gives upper-case digits while the table is written in lower case.
    QCOMPARE(hexOf(field.toString()), QString(rendered).toUpper());
    QCOMPARE(int(field.level), level);
    for (const Field &subfield : field.subfields)
        QCOMPARE(int(subfield.level), level + 1);
}

void TestField::renderNestedTree()
{
    // Must be level 1, one below its parent a, or the insertion further down would be refused.
    Field y('y', LEVEL_1);
    y.insertSubField('p', 5);
    y.insertSubField('q', std::string("6"));
    Field a('A', LEVEL_0);
    a.insertSubField('x', 1);
    a.insertSubField(y);

    // No separator stands between a descriptor and its first subfield; RS and US appear only
    // between neighbours.
    QCOMPARE(hexOf(a.toString()), QString("4178311E7970351F7136"));
    QCOMPARE(hexOf(a.getValuePart()), QString("78311E7970351F7136"));
}

// One subfield needs no separator, so its bytes equal those of a plain value. Parsing A, x, 1
// therefore gives the value x1 and no subfield: the bytes survive a round trip, the structure does
// not.
void TestField::singleSubfieldRendersLikeValue()
{
    Field container('A', LEVEL_0);
    container.insertSubField('x', 1);
    QCOMPARE(hexOf(container.toString()), QString("417831"));

    const Field reparsed(LEVEL_0, container.toString());
    QVERIFY(reparsed.subfields.empty());
    QCOMPARE(reparsed.value, std::string("x1"));
    QCOMPARE(reparsed.getValuePart(), container.getValuePart());
}

void TestField::subfieldsHideValue()
{
    Field field('A', std::string("old"), LEVEL_0);
    field.insertSubField('x', std::string("1"));
    field.insertSubField("y2");
    // The old value stays stored, but rendering ignores it as long as there are subfields.
    QCOMPARE(field.value, std::string("old"));
    QCOMPARE(hexOf(field.toString()), QString("4178311E7932"));
    QCOMPARE(field.parseSubField(), field.getValuePart());
    QCOMPARE(Field('A', LEVEL_0).parseSubField(), std::string());
}

// How a subfield is handed over; every form must apply the same checks.
enum InsertForm
{
    ByField,
    ByText,
    ByDescriptor,
    ByTextValue,
    ByIntValue
};

void TestField::insertionErrors_data()
{
    QTest::addColumn<int>("parentLevel");
    // Used only by the ByField rows; the other forms pass no level, so their 0 has no effect.
    QTest::addColumn<int>("childLevel");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("message");

    // The messages are compared word for word, so changing their text in Field breaks these rows.
    const QString tooDeep = "za glebokie pole";
    const QString wrongLevel = "Niepoprawny poziom pola";
    QTest::newRow("field into level 2") << 2 << 2 << int(ByField) << tooDeep;
    QTest::newRow("text into level 2") << 2 << 0 << int(ByText) << tooDeep;
    QTest::newRow("descriptor into level 2") << 2 << 0 << int(ByDescriptor) << tooDeep;
    QTest::newRow("text value into level 2") << 2 << 0 << int(ByTextValue) << tooDeep;
    QTest::newRow("int value into level 2") << 2 << 0 << int(ByIntValue) << tooDeep;
    // A subfield must be exactly one level below its parent: 2 into 0 skips a level, and the two
    // rows after it do not go down at all.
    QTest::newRow("level 2 into level 0") << 0 << 2 << int(ByField) << wrongLevel;
    QTest::newRow("level 0 into level 0") << 0 << 0 << int(ByField) << wrongLevel;
    QTest::newRow("level 0 into level 1") << 1 << 0 << int(ByField) << wrongLevel;
}

void TestField::insertionErrors()
{
    QFETCH(int, parentLevel);
    QFETCH(int, childLevel);
    QFETCH(int, form);
    QFETCH(QString, message);

    Field parent('P', static_cast<FieldLevel>(parentLevel));
    // Gives the parent a subfield where its level allows one, so that a refused insertion that
    // still altered the list would show in the final comparison. A level 2 parent stays bare.
    if (parentLevel < 2)
        parent.insertSubField(
            Field('k', std::string("1"), static_cast<FieldLevel>(parentLevel + 1)));
    const std::string before = parent.toString();
    try {
        switch (form) {
        case ByField:
            parent.insertSubField(
                Field('c', std::string("1"), static_cast<FieldLevel>(childLevel)));
            break;
        case ByText:
            parent.insertSubField(std::string("c1"));
            break;
        case ByDescriptor:
            parent.insertSubField('c');
            break;
        case ByTextValue:
            parent.insertSubField('c', std::string("1"));
            break;
        case ByIntValue:
            parent.insertSubField('c', 1);
            break;
        }
        QFAIL("insertion was accepted");
    } catch (const std::invalid_argument &e) {
        QCOMPARE(QString(e.what()), message);
    }
    QCOMPARE(parent.toString(), before);
}

void TestField::insertIntValue_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("positive") << 42 << "42";
    QTest::newRow("minus one") << -1 << "-1";
    QTest::newRow("negative") << -7 << "-7";
    // The smallest int has no positive counterpart, so code that negates the number before
    // printing it would overflow.
    QTest::newRow("smallest") << INT_MIN << "-2147483648";
    QTest::newRow("largest") << INT_MAX << "2147483647";
}

void TestField::insertIntValue()
{
    QFETCH(int, number);
    QFETCH(QString, text);

    // Starts with a value to show that insertIntValue() replaces the text instead of appending to
    // it.
    Field field('A', std::string("old"), LEVEL_0);
    field.insertIntValue(number);
    QCOMPARE(QString::fromStdString(field.value), text);
    QCOMPARE(field.intValue(), number);
    QCOMPARE(QString::fromStdString(Field('A', number, LEVEL_1).toString()), "A" + text);
}

void TestField::intValue_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("number");

    QTest::newRow("plain") << QByteArray("42") << true << 42;
    QTest::newRow("plus sign") << QByteArray("+5") << true << 5;
    QTest::newRow("minus zero") << QByteArray("-0") << true << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("smallest") << QByteArray("-2147483648") << true << INT_MIN;
    QTest::newRow("largest") << QByteArray("2147483647") << true << INT_MAX;

    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("lone plus") << QByteArray("+") << false << 0;
    QTest::newRow("lone minus") << QByteArray("-") << false << 0;
    QTest::newRow("two signs") << QByteArray("+-5") << false << 0;
    QTest::newRow("leading space") << QByteArray(" 5") << false << 0;
    QTest::newRow("trailing space") << QByteArray("5 ") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << false << 0;
    QTest::newRow("trailing letter") << QByteArray("12a") << false << 0;
    // The length is given because the constructor would otherwise stop at the zero byte, and the
    // literal is split so that \0 and 2 are not read as one octal escape.
    QTest::newRow("embedded zero byte") << QByteArray("1\0"
                                                      "2",
                                                      3)
                                        << false << 0;
    QTest::newRow("one above the range") << QByteArray("2147483648") << false << 0;
    QTest::newRow("one below the range") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("far above the range") << QByteArray("99999999999999999999") << false << 0;
}

void TestField::intValue()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, accepted);
    QFETCH(int, number);

    const Field field('A', value.toStdString(), LEVEL_0);
    if (accepted) {
        QCOMPARE(field.intValue(), number);
    } else {
        // A refused conversion throws rather than returning 0, and must leave the stored text as
        // it was.
        QVERIFY_EXCEPTION_THROWN(field.intValue(), boost::bad_lexical_cast);
        QCOMPARE(field.value, value.toStdString());
    }
}

void TestField::lookups()
{
    // The literals are split after \x1E because the B or C that follows is itself a hexadecimal
    // digit and would be taken into the escape.
    Field field(LEVEL_0, std::string("A") + "B1\x1E"
                                            "B2\x1E"
                                            "Cp\x1Fq");

    QVERIFY(field.doesContain('B'));
    QVERIFY(!field.doesContain('p')); // only direct subfields count
    QVERIFY(!field['p']);
    QVERIFY(!field['Z']);

    // With two B subfields the lookup returns the first, as a reference into the tree: writing 9
    // through it changes subfields[0] and leaves the second at 2.
    boost::optional<Field &> first = field['B'];
    QVERIFY(first);
    QCOMPARE(first->value, std::string("1"));
    first->insertIntValue(9);
    QCOMPARE(field.subfields[0].value, std::string("9"));
    QCOMPARE(field.subfields[1].value, std::string("2"));

    // C was parsed at level 1 and already holds p and q without values, so r joins them as a third
    // level 2 subfield.
    field['C']->insertSubField('r', 3);
    QCOMPARE(fieldTree(field), QString("A[B=9,B=2,C[p=,q=,r=3]]"));
}

QTEST_APPLESS_MAIN(TestField)
#include "tst_field.moc"
