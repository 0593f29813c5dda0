// The cashier's member dialogs: the card chooser, the card-password check
// and its prompt, the count items, the photo and the member's history.
#include "cashier/BillQuery.h"
#include "cashier/MemberViews.h"
#include "cashier/forms/PromptSound.h"
#include "cashier/forms/Unit_CKPWD.h"
#include "cashier/forms/Unit_HY_XFQUERY.h"
#include "cashier/forms/Unit_SelKH.h"
#include "cashier/forms/Unit_ShowPic.h"
#include "cashier/forms/Unit_YCForm.h"
#include "core/CameraPhoto.h"
#include "core/ListModel.h"
#include "core/Passwords.h"
#include "core/ShopFolder.h"
#include "core/forms/ListGrid.h"
#include "members/CardPassword.h"
#include "support/TestShop.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {
// Card type S1; member K100 (card C1) with the affiliated card C2, member
// K200 (card C3) without; K300 (card C4) with a photo.
void addCards(TestShop &shop)
{
    shop.exec(QStringLiteral("INSERT INTO BASE_CARD (BM, NAME, LB, VM) VALUES ('S1', '金卡', '1001', 0)"));
    // The affiliated card C2 points to its main card through ZCARDNO and has KZ 1; main cards have
    // KZ 0 and no ZCARDNO. No photo is stored here: photo() writes K300's PIC itself.
    shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, SEX, TEL, CARDNO, HYCARD, KST, KZ, ZCARDNO, KYE) VALUES "
                             "('K100', '张三', '1001', '138', 'C1', 'S1', 1, 0, NULL, 100), "
                             "('K101', '张三附', '1002', '139', 'C2', 'S1', 1, 1, 'C1', 20), "
                             "('K200', '李四', '1002', '137', 'C3', 'S1', 1, 0, NULL, 5), "
                             "('K300', '王五', '1001', '136', 'C4', 'S1', 1, 0, NULL, 0)"));
}

// Gives the stored values of a field, while shown() gives the text the grid displays for a column.
// Codes turned into names show up only in the latter.
QStringList column(const ListModel &model, const QString &field)
{
    QStringList out;
    for (int r = 0; r < model.rowCountLoaded(); ++r) out << model.value(r, field).toString();
    return out;
}

QStringList shown(const ListModel &model, int columnIndex)
{
    QStringList out;
    for (int r = 0; r < model.rowCountLoaded(); ++r) out << model.displayText(r, columnIndex);
    return out;
}

// "#x" stands for the digest of x, "<NULL>" for NULL.
QVariant storedValue(const QString &spec)
{
    // A null variant is bound as NULL, which keeps a card without any password value apart from
    // one holding an empty string.
    if (spec == QLatin1String("<NULL>")) return QVariant();
    if (spec.startsWith(QLatin1Char('#'))) return Passwords::Digest(spec.mid(1));
    return spec;
}

// Takes the place of the sound device while it lives and notes each file it is asked to play. It
// has to be created before the dialog under test, or the sound played during construction goes
// unrecorded.
class RecordingSound final : public PromptSound
{
public:
    RecordingSound() { install(this); }
    ~RecordingSound() override { install(nullptr); }
    bool play(const QString &file) override
    {
        played << file;
        return true;
    }
    QStringList played;
};
} // namespace

// The tests work at two levels: the load and check functions directly on a database and a list,
// and the dialogs through the fields that callers fill in before show() and read back after the
// choice. Tests that need data create their own TestShop, so rows written in one are not seen by
// another.
class TestMemberViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // ---- card chooser ----------------------------------------------------------------

    void chooserRows_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<QStringList>("cards");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("no affiliated card") << "C3" << QStringList{"C3"} << QStringList{"主卡"};
        // A main card brings its affiliated cards along, itself first, and the kind column tells
        // them apart. Unknown and empty numbers give an empty list rather than an error.
        QTest::newRow("with an affiliated card") << "C1" << QStringList{"C1", "C2"} << QStringList{"主卡", "附属卡"};
        QTest::newRow("unknown card") << "C9" << QStringList{} << QStringList{};
        QTest::newRow("empty number") << "" << QStringList{} << QStringList{};
    }
    void chooserRows()
    {
        QFETCH(QString, cardNo);
        QFETCH(QStringList, cards);
        QFETCH(QStringList, kinds);
        TestShop shop;
        addCards(shop);
        // A main card with an empty ZCARDNO must not pass for an affiliate of "".
        shop.exec(QStringLiteral("INSERT INTO BASE_KH (BM, NAME, CARDNO, HYCARD, KZ, ZCARDNO) "
                                 "VALUES ('K400', '空', '', 'S1', 1, '')"));
        ListModel model(shop.db(), QStringLiteral("BASE_KH"));
        MemberViews::SetupCardChoice(model);
        MemberViews::LoadCardChoice(model, cardNo);
        QCOMPARE(column(model, QStringLiteral("CARDNO")), cards);
        QCOMPARE(shown(model, 6), kinds);
    }

    // The typed card goes in through CardNo and the chosen one comes back in the same field, so it
    // must be set before show() fills the list.
    void chooserWindow()
    {
        TestShop shop;
        addCards(shop);
        TForm_SELKH w;
        w.CardNo = QStringLiteral("C1");
        w.show();
        ListModel *m = w.model();
        QCOMPARE(m->rowCountLoaded(), 2);
        // Sex, card type by name; the affiliated card in red, the main card not.
        QCOMPARE(m->displayText(1, 2), QStringLiteral("女"));
        QCOMPARE(m->displayText(1, 4), QStringLiteral("金卡"));
        QCOMPARE(m->data(m->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(m->data(m->index(0, 0), Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
        // choose() takes the current row, so the row has to be selected first.
        w.grid()->setCurrentRow(1, 0);
        w.choose();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.CardNo, QStringLiteral("C2"));
    }

    // No members are inserted, so the list stays empty. choose() still accepts and CardNo keeps
    // the number passed in, which means an unknown card comes back unchanged.
    void chooserEmptyListKeepsCard()
    {
        TestShop shop;
        TForm_SELKH w;
        w.CardNo = QStringLiteral("C9");
        w.show();
        w.choose();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.CardNo, QStringLiteral("C9"));
    }

    // ---- card password -------------------------------------------------------------------

    void passwordCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("digestAfter"); // the card holds a digest of `typed` afterwards
        QTest::newRow("digest, right") << "#1234" << "1234" << true << true;
        QTest::newRow("digest, wrong") << "#1234" << "1235" << false << false;
        QTest::newRow("digest, empty box") << "#1234" << "" << false << false;
        // Clear text that matches is accepted and replaced by a digest in the same call, hence
        // digestAfter; a failed try leaves it as clear text.
        QTest::newRow("clear text, right") << "abc1" << "abc1" << true << true;
        QTest::newRow("clear text, other case") << "abc1" << "ABC1" << false << false;
        QTest::newRow("clear text, empty box") << "abc1" << "" << false << false;
        // A card without a password opens for an empty box only. Anything typed is refused, and
        // neither NULL nor the empty string is turned into a digest.
        QTest::newRow("none (NULL), empty box") << "<NULL>" << "" << true << false;
        QTest::newRow("none (empty), empty box") << "" << "" << true << false;
        QTest::newRow("none, something typed") << "<NULL>" << "1" << false << false;
    }
    void passwordCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        QFETCH(bool, digestAfter);
        TestShop shop;
        addCards(shop);
        // Check gets the stored value as text, where NULL and the empty string look alike. The row
        // itself keeps the difference, which is compared at the end.
        const QVariant before = storedValue(stored);
        shop.exec(QStringLiteral("UPDATE BASE_KH SET CARDPWD = ? WHERE CARDNO = 'C3'"), {before});
        QCOMPARE(CardPassword::Check(shop.db(), QStringLiteral("C3"), before.toString(), typed), opens);
        const QVariant after = shop.scalar(QStringLiteral("SELECT CARDPWD FROM BASE_KH WHERE CARDNO = 'C3'"));
        if (digestAfter) {
            QVERIFY(Passwords::IsDigest(after.toString()));
            QVERIFY(CardPassword::Opens(after.toString(), typed));
        } else {
            // Comparing only the text would miss a NULL overwritten with an empty string.
            QCOMPARE(after.isNull(), before.isNull()); // untouched
            QCOMPARE(after.toString(), before.toString());
        }
    }

    // A clear-text password replaced once it passed: on the card and on its
    // affiliated card holding the same text; another member's copy stays.
    void legacyPasswordStoredAsDigest()
    {
        TestShop shop;
        addCards(shop);
        // Without a WHERE every card gets the same text, so C3 is the proof that replacing goes by
        // the card and its affiliates and not by the password text.
        shop.exec(QStringLiteral("UPDATE BASE_KH SET CARDPWD = 'pw'"));
        QVERIFY(CardPassword::Check(shop.db(), QStringLiteral("C1"), QStringLiteral("pw"), QStringLiteral("pw")));
        for (const char *card : {"C1", "C2"}) {
            const QString now = shop.scalar(QStringLiteral("SELECT CARDPWD FROM BASE_KH WHERE CARDNO = ?"),
                                            {QString::fromLatin1(card)}).toString();
            QVERIFY2(Passwords::IsDigest(now), card);
            QVERIFY(CardPassword::Opens(now, QStringLiteral("pw")));
        }
        QCOMPARE(shop.scalar(QStringLiteral("SELECT CARDPWD FROM BASE_KH WHERE CARDNO = 'C3'")).toString(),
                 QStringLiteral("pw"));
        // The old clear text the caller still holds keeps working for this prompt.
        QVERIFY(CardPassword::Check(shop.db(), QStringLiteral("C1"), QStringLiteral("pw"), QStringLiteral("pw")));
    }

    // The dialog sets no limit that three wrong tries would reach: each one keeps the window open,
    // empties the box and shows the warning. The first key typed takes the warning away again.
    void promptTriesUntilRight()
    {
        TestShop shop;
        addCards(shop);
        TForm_CKPWD w;
        w.CardNo = QStringLiteral("C1");
        w.CardPassword = Passwords::Digest(QStringLiteral("8888"));
        w.show();
        QVERIFY(w.warning()->isHidden());
        for (int i = 0; i < 3; ++i) {
            w.passwordBox()->setText(QStringLiteral("1111"));
            w.confirm();
            QVERIFY(w.isVisible());
            QVERIFY(w.passwordBox()->text().isEmpty());
            QVERIFY(w.warning()->isVisible());
            QCOMPARE(w.warning()->text(), QStringLiteral("会员卡密码验证失败 ... "));
        }
        QTest::keyClick(w.passwordBox(), Qt::Key_8);
        QVERIFY(w.warning()->isHidden());
        w.passwordBox()->setText(QStringLiteral("8888"));
        w.confirm();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // Neither a card password nor any text is set, which is the same case as the no-password rows
    // of passwordCheck.
    void promptEmptyPassword()
    {
        TestShop shop;
        TForm_CKPWD w;
        w.show();
        w.confirm();
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void promptSound_data()
    {
        QTest::addColumn<QString>("setting"); // Set.ini [SYS] TTS before; empty: not there
        QTest::addColumn<bool>("plays");
        QTest::newRow("not set") << "" << false;
        QTest::newRow("off") << "0" << false;
        QTest::newRow("on") << "1" << true;
    }
    void promptSound()
    {
        QFETCH(QString, setting);
        QFETCH(bool, plays);
        TestShop shop;
        RecordingSound sound;
        // The setting and the recorder both have to be in place before the dialog exists: the
        // check mark and the sound are examined right after construction, without show().
        if (!setting.isEmpty()) WriteIni(QStringLiteral("SYS"), QStringLiteral("TTS"), setting);
        TForm_CKPWD w;
        QCOMPARE(w.soundBox()->isChecked(), plays);
        QCOMPARE(sound.played, plays ? QStringList{MemberViews::PromptSoundFile()} : QStringList{});
        // Showing wrote nothing; the box writes the setting.
        QCOMPARE(ReadIni(QStringLiteral("SYS"), QStringLiteral("TTS")), setting);
        // Turning the box to the opposite state is a real change in each row, so it reaches the
        // setting: 1 becomes 0, while off and not set both become 1.
        w.soundBox()->setChecked(!plays);
        QCOMPARE(ReadIni(QStringLiteral("SYS"), QStringLiteral("TTS")), plays ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void missingSoundFileIsSilence()
    {
        DevicePromptSound device;
        // The real device reports an absent file by returning false, so no sound is needed to run
        // this test.
        QVERIFY(!device.play(QDir::temp().filePath(QStringLiteral("no-such-pwd.wav"))));
    }

    // ---- count items ---------------------------------------------------------------------

    void countItems()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗发'), ('F2', '烫发')"));
        // F2 has no uses left and must still be listed and selectable. K200's row shares item F1
        // and must not appear for K100.
        shop.exec(QStringLiteral("INSERT INTO BASE_KH_JC (BM, JCXM, YC, JG) VALUES ('K100', 'F1', 3, 20), "
                                 "('K100', 'F2', 0, 80), ('K200', 'F1', 5, 20)"));
        TForm_XMYC w;
        w.MemberCode = QStringLiteral("K100");
        w.MemberName = QStringLiteral("张三");
        w.CardNo = QStringLiteral("C1");
        w.show();
        QCOMPARE(w.shownName(), QStringLiteral("用户姓名：张三"));
        QCOMPARE(w.shownCardNo(), QStringLiteral("会员卡号：C1"));
        QCOMPARE(shown(*w.model(), 0), (QStringList{"洗发", "烫发"}));
        QCOMPARE(shown(*w.model(), 1), (QStringList{"3", "0"}));
        w.choose(1); // the row at 0 remaining
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.SelectedItemCode, QStringLiteral("F2"));
    }

    // ---- photo ---------------------------------------------------------------------------

    void photo()
    {
        TestShop shop;
        addCards(shop);
        QImage image(CameraPhoto::Width, CameraPhoto::Height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QByteArray jpeg = CameraPhoto::ToJpeg(image);
        shop.exec(QStringLiteral("UPDATE BASE_KH SET PIC = ? WHERE BM = 'K300'"), {jpeg});
        QVERIFY(MemberViews::ReadPhoto(shop.db(), QStringLiteral("K100")).isEmpty());
        QVERIFY(MemberViews::ReadPhoto(shop.db(), QStringLiteral("")).isEmpty());
        TForm_ShowPic w;
        w.Photo = MemberViews::ReadPhoto(shop.db(), QStringLiteral("K300"));
        QCOMPARE(w.Photo, jpeg);
        w.show();
        // JPEG is lossy, so the check is on the picture's size rather than its colour. The pixmap
        // has to keep the full camera size and not be scaled down to the window.
        QCOMPARE(w.picture()->pixmap().size(), QSize(CameraPhoto::Width, CameraPhoto::Height));
    }

    // ---- history -------------------------------------------------------------------------

    void history()
    {
        TestShop shop;
        addCards(shop);
        // Y2 has left (YST 1002), but old bills and journal rows still carry that code, so the
        // name lookups must not filter on the status.
        shop.exec(QStringLiteral("INSERT INTO BASE_YG (BM, NAME, YST) VALUES ('Y1', '小王', '1001'), ('Y2', '老李', '1002')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_FW (BM, NAME) VALUES ('F1', '洗发')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_CP (BM, NAME, FDW) VALUES ('P1', '洗发水', '01')"));
        shop.exec(QStringLiteral("INSERT INTO BASE_DICT (BM, NAME, DLB) VALUES ('01', '瓶', 3)"));
        // 2 and 4 are K100's settled bills; 1 is open, 3 a walk-in carrying the
        // code, 5 another member's.
        shop.exec(QStringLiteral(
            "INSERT INTO XS_DAN (DNO, KH_TYPE, KH_ID, CARDNO, DSTATUS, M_HJ, M_YS, M_KQ) VALUES "
            "('XS2026050100000004', '1001', 'K100', 'C1', '1002', 30, 30, 10), "
            "('XS2026050100000001', '1001', 'K100', 'C1', '1001', 99, 99, 0), "
            "('XS2026050100000002', '1001', 'k100', 'C2', '1002', 50, 45, 0), "
            "('XS2026050100000003', '1002', 'K100', '', '1002', 70, 70, 0), "
            "('XS2026050100000005', '1001', 'K200', 'C3', '1002', 80, 80, 0)"));
        // Both lines belong to bill 2: CP_LB 1001 goes to the service list and 1002 to the product
        // list. Bill 4 gets none, which showLines(1) needs below.
        shop.exec(QStringLiteral(
            "INSERT INTO XS_CPS (DNO, CP_LB, BM, CP_DW, CP_JG, CP_COU, CP_YH, CP_HJ, TC_MAN1, TC_MAN2) VALUES "
            "('XS2026050100000002', '1001', 'F1', '', 30, 1, 1, 30, 'Y1', 'Y2'), "
            "('XS2026050100000002', '1002', 'P1', '01', 20, 1, 1, 20, 'Y2', NULL)"));
        // Journal: an issue, a deposit, a transfer, a loss, another member's deposit.
        shop.exec(QStringLiteral(
            "INSERT INTO KHCARD_LOG (KST, BM, CARDNO, KYE, KCK, SCK, SXY, SALE_MAN, SALE_MAN2, MDATE, SM) VALUES "
            "(1, 'K100', 'C1', 0, 100, 60, 40, 'Y1', NULL, '2026-04-01 10:00:00', '开'), "
            "(4, 'K100', 'C1', 100, 50, 50, 0, 'Y2', 'Y1', '2026-04-02 11:00:00', '存'), "
            "(8, 'K100', 'C1', 150, 10, 0, 0, NULL, NULL, '2026-04-03 12:00:00', ''), "
            "(6, 'K100', 'C1', 160, 0, 0, 0, NULL, NULL, '2026-04-04 12:00:00', ''), "
            "(4, 'K200', 'C3', 0, 70, 70, 0, NULL, NULL, '2026-04-05 12:00:00', '')"));

        TForm_HY_QUERY w;
        w.MemberCode = QStringLiteral("K100");
        w.MemberName = QStringLiteral("张三");
        w.CardNo = QStringLiteral("C1");
        w.show();
        QCOMPARE(w.shownName(), QStringLiteral("会员姓名：张三"));
        QCOMPARE(w.shownCardNo(), QStringLiteral("会员卡号：C1"));
        // Bill 2 was stored with k100 and with the affiliated card C2, yet it belongs here: bills
        // are matched by member code, ignoring case, and not by card number. They come in number
        // order although 4 was inserted first.
        QCOMPARE(column(*w.bills(), QStringLiteral("DNO")),
                 (QStringList{"XS2026050100000002", "XS2026050100000004"}));
        QCOMPARE(shown(*w.bills(), 1), (QStringList{"已结", "已结"}));
        QCOMPARE(w.bills()->footerText(0), QStringLiteral("合计"));
        // 45 + 30 = 75 from M_YS, the amount due; adding up M_HJ would give 80.00.
        QCOMPARE(w.bills()->footerText(4), QStringLiteral("75.00")); // 应收
        // No bill has been opened yet, so the line lists start empty.
        QCOMPARE(w.serviceLines()->rowCountLoaded(), 0);

        w.showLines(0);
        QCOMPARE(shown(*w.serviceLines(), 0), QStringList{"洗发"});
        // Employees by name, one who has left included.
        QCOMPARE(shown(*w.serviceLines(), 5), QStringList{"小王"});
        QCOMPARE(shown(*w.serviceLines(), 6), QStringList{"老李"});
        QCOMPARE(shown(*w.productLines(), 0), QStringList{"洗发水"});
        QCOMPARE(shown(*w.productLines(), 1), QStringList{"瓶"});
        // Opening a bill without lines must clear the lines of the bill shown before.
        w.showLines(1);
        QCOMPARE(w.serviceLines()->rowCountLoaded(), 0);

        // Issues and deposits only, newest first.
        const ListModel &j = *w.journal();
        // KST 1 is an issue and 4 a deposit; the transfer (8) and the loss (6) are left out, and
        // so is K200's deposit. Only the date part is shown.
        QCOMPARE(shown(j, 0), (QStringList{"2026-04-02", "2026-04-01"}));
        QCOMPARE(shown(j, 1), (QStringList{"存款", "开卡"}));
        QCOMPARE(shown(j, 9), (QStringList{"老李", "小王"}));
        QCOMPARE(shown(j, 10), (QStringList{"小王", ""}));
        // The footers add up the listed rows alone: KCK 50 + 100 = 150, SCK 50 + 60 = 110, SXY 0 +
        // 40 = 40. The transfer's 10 in KCK would make the first one 160.
        QCOMPARE(j.footerText(5), QStringLiteral("150.00")); // 卡存款
        QCOMPARE(j.footerText(6), QStringLiteral("110.00")); // 现金付款
        QCOMPARE(j.footerText(7), QStringLiteral("40.00"));  // 银行卡付款
    }

    // The bill here is settled, of the member type and has an empty KH_ID, so a plain comparison
    // with an empty member code would match it. An empty code has to list nothing.
    void historyOfNoMember()
    {
        TestShop shop;
        shop.exec(QStringLiteral("INSERT INTO XS_DAN (DNO, KH_TYPE, KH_ID, DSTATUS) VALUES "
                                 "('XS2026050100000001', '1001', '', '1002')"));
        ListModel bills(shop.db(), QStringLiteral("XS_DAN"));
        MemberViews::SetupHistoryBills(bills);
        MemberViews::LoadHistoryBills(bills, QString());
        QCOMPARE(bills.rowCountLoaded(), 0);
    }
};

SALON_TEST_MAIN(TestMemberViews)
#include "tst_member_views.moc"
