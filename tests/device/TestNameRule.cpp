// The one rule for names, as the encoder, the backup file check and the name
// fields apply it.

#include "device/NameRule.h"

#include <QtTest>

// QtTest runs a slot once for each row of the slot that has the same name plus _data. To cover
// another name, add a row; the bodies hold only the rules that must be true of every row in their
// table.
class TestNameRule : public QObject
{
    Q_OBJECT

private slots:
    void namesAreJudgedAlikeAsTextAndAsBytes_data();
    void namesAreJudgedAlikeAsTextAndAsBytes();
    void cleanedDropsExactlyWhatIsRefused_data();
    void cleanedDropsExactlyWhatIsRefused();
    void bytesThatAreNotUtf8AreRefused_data();
    void bytesThatAreNotUtf8AreRefused();
};

void TestNameRule::namesAreJudgedAlikeAsTextAndAsBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");
    QTest::newRow("plain") << "CLEAN 1"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("space and tilde") << " ~"
                                     << "";
    QTest::newRow("accents and a guitar")
        << QString::fromUtf8("CAF\xC3\x89 \xF0\x9F\x8E\xB8") << "";
    // U+0085 becomes the two bytes C2 85 in UTF-8. Neither is a reserved byte, so the name passes
    // in both forms.
    QTest::newRow("C1 control as a character") << QString(QChar(0x85)) << "";
    QTest::newRow("0x01") << "A\x01"
                          << "holds the reserved byte 0x01";
    QTest::newRow("line feed") << "A\nB"
                               << "holds the reserved byte 0x0a";
    QTest::newRow("field separator") << "A\x1D"
                                     << "holds the reserved byte 0x1d";
    QTest::newRow("DEL") << "\x7F"
                         << "holds the reserved byte 0x7f";
}

void TestNameRule::namesAreJudgedAlikeAsTextAndAsBytes()
{
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QCOMPARE(NameRule::problem(name), problem);
    // toStdString() gives the UTF-8 bytes, so both overloads must return the same wording for the
    // same name, and an empty string when it is allowed.
    QCOMPARE(NameRule::problem(name.toStdString()), problem);
    QCOMPARE(NameRule::allows(name.toStdString()), problem.isEmpty());
}

void TestNameRule::cleanedDropsExactlyWhatIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("nothing to drop")
        << QString::fromUtf8("GR\xC3\x9c\xC3\x9f") << QString::fromUtf8("GR\xC3\x9c\xC3\x9f");
    // Dropped characters leave no blank behind, so the words on both sides run together.
    QTest::newRow("pasted lines") << "VERSE\r\nCHORUS\t2"
                                  << "VERSECHORUS2";
    // Built from single QChars because a NUL inside a string literal would end the text there.
    QTest::newRow("DEL and NUL") << QString("A") + QChar(0x7F) + QChar(0) + "B"
                                 << "AB";
    // D83C and, in the next row, DFB8 are the two halves of the guitar U+1F3B8. Alone, neither can
    // be written as UTF-8; together they stay.
    QTest::newRow("lone high surrogate") << QString("A") + QChar(0xD83C) << "A";
    QTest::newRow("lone low surrogate") << QString(QChar(0xDFB8)) + "A"
                                        << "A";
    QTest::newRow("surrogate pair stays")
        << QString::fromUtf8("\xF0\x9F\x8E\xB8") << QString::fromUtf8("\xF0\x9F\x8E\xB8");
}

void TestNameRule::cleanedDropsExactlyWhatIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(NameRule::cleaned(typed), kept);
    QCOMPARE(NameRule::problem(kept), QString());
    // Cleaning changes a text exactly when the rule refuses it, so an allowed name is never
    // altered.
    QCOMPARE(NameRule::problem(typed).isEmpty(), typed == kept);
}

void TestNameRule::bytesThatAreNotUtf8AreRefused_data()
{
    // The column holds raw bytes, since a QString would replace the malformed sequences before the
    // rule saw them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("cut sequence") << QByteArray("CAF\xC3");
    QTest::newRow("lone continuation byte") << QByteArray("\x80");
    // C0 AF, like E0 80 AF in the next row, spells the slash 0x2F with more bytes than it needs,
    // which UTF-8 forbids.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF");
    QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF");
    // ED A0 80 would decode to U+D800, half of a surrogate pair.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    // E9 opens a three-byte sequence, but the text ends right after it.
    QTest::newRow("Latin-1 e acute") << QByteArray("CAF\xE9");
}

void TestNameRule::bytesThatAreNotUtf8AreRefused()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(NameRule::problem(bytes.toStdString()).startsWith("is not UTF-8 at byte "));
    QVERIFY(!NameRule::allows(bytes.toStdString()));
}

QTEST_APPLESS_MAIN(TestNameRule)
#include "TestNameRule.moc"
