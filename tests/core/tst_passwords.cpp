// Password digests: stored values are argon2id strings; plain values of an
// older database still match and are flagged for replacement.
#include "core/Passwords.h"
#include "support/TestSupport.h"

// Checks the password functions without a database. One test makes a digest and tries it against
// the right, a wrong and an empty password; the other feeds Matches pairs of stored and typed
// text, where a plain stored value must equal the typed one exactly.
class TestPasswords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void digest()
    {
        const QString d = Passwords::Digest(QStringLiteral("店长123"));
        QVERIFY(Passwords::IsDigest(d));
        QVERIFY(!d.contains(QStringLiteral("店长123")));
        QVERIFY(Passwords::Matches(d, QStringLiteral("店长123")));
        QVERIFY(!Passwords::Matches(d, QStringLiteral("店长124")));
        QVERIFY(!Passwords::Matches(d, QString()));
        QVERIFY(Passwords::Digest(QStringLiteral("x")) != Passwords::Digest(QStringLiteral("x"))); // salted
        QVERIFY(!Passwords::NeedsUpgrade(d));
    }

    void plainStoredValue_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same") << "8888" << "8888" << true;
        QTest::newRow("different") << "8888" << "888" << false;
        QTest::newRow("case matters") << "abc" << "ABC" << false;
        // Both texts are equal and still must not match: a value with the digest prefix is not
        // compared as plain text.
        QTest::newRow("looks like a digest prefix only") << "$argon2id$" << "$argon2id$" << false;
    }
    void plainStoredValue()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(Passwords::Matches(stored, typed), matches);
    }
};

SALON_TEST_MAIN(TestPasswords)
#include "tst_passwords.moc"
