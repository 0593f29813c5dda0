/*
 * Keeps one table that gives each settings key its kind, its subsystem and its default. The table
 * is built at the first call of All() and then stays unchanged until the program ends, so Find can
 * hand out pointers into it. SettingsModel goes through Find to choose how a key is read and how
 * its value is tidied. Stored values are not kept here.
 */
#include "core/SettingsKeys.h"

#include "core/ShopFolder.h"

namespace {
using SettingsKeys::Key;
using SettingsKeys::Kind;

// Builds the rows through three small helpers. Find returns the first match regardless of case, so
// a key must not appear twice, not even in another case.
QList<Key> makeKeys()
{
    QList<Key> keys;
    auto add = [&](const QString &key, Kind kind, int subsystem, const QString &def) {
        keys.append({key, kind, subsystem, def});
    };
    // Both ends are included: "TX", 1, 11 makes TX1 to TX11, all with the same kind, subsystem and
    // default.
    auto addN = [&](const char *prefix, int first, int last, Kind kind, int subsystem, const char *def) {
        for (int i = first; i <= last; ++i)
            add(QString::fromLatin1(prefix) + QString::number(i), kind, subsystem, QString::fromUtf8(def));
    };
    // Keys are read as Latin-1 and defaults as UTF-8, so a key must stay plain ASCII while a
    // default may hold Chinese text.
    auto one = [&](const char *key, Kind kind, int subsystem, const char *def) {
        add(QString::fromLatin1(key), kind, subsystem, QString::fromUtf8(def));
    };
    constexpr Kind S = Kind::Switch, N = Kind::Number, T = Kind::Text;

    // The keys of the settings dialog, in the order the dialog reads them.
    one("P_PAGES", N, 4, "1");
    one("P_CKPAGES", N, 1, "1");
    one("TX_DAY", N, 1, "0");
    one("P_ROWS", N, 1, "0");
    one("DKYE", N, 4, "0");
    one("CK_PGD", S, 4, "0");
    one("SYDBT", S, 3, "0");
    one("XFZSJF", S, 3, "0");
    one("SMS_NM", N, 6, "1");
    one("STYG", S, 4, "0");
    one("SYSPEAK", S, 4, "0");
    one("SYSMSJF", S, 6, "0");
    one("SGDNO", S, 4, "0");
    one("SY_DKYE", S, 4, "0");
    one("SY_SCSNO", S, 4, "0");
    one("MD", S, 4, "0");
    one("SPRINT", T, 1, "");
    // Empty stands for the shop's backup folder: DefaultBackupFolder().
    one("BKPATH", T, 1, "");
    addN("TX", 1, 11, S, 1, "0");
    one("SYPT", N, 4, "0");
    one("TX_KYE", N, 1, "0");
    one("TX_KYC", N, 1, "0");
    one("TX_KDQ", N, 1, "0");
    one("TX_KJF", N, 1, "0");
    one("JFJL_JSR_KK", N, 3, "0");
    one("JFXF_JSR_XF", N, 4, "0");
    one("JFJL_JSR_XF", N, 4, "0");
    // The data module's LoadSysParams reads these three hours with "0".
    one("BDSDSMS", N, 6, "6");
    one("YYSDSMS", N, 6, "6");
    one("UPTIME", N, 1, "22");
    one("UP_CK", S, 1, "0");
    one("SY_CPBCK", S, 4, "0");
    one("SY_HYTZ", S, 4, "0");
    one("SY_HYKXF", S, 4, "0");
    one("SY_INTM", S, 2, "0");
    one("SY_FXBL", S, 5, "0"); // commission sharing
    one("SY_KBXF", S, 4, "0");
    one("SY_FCHB", S, 4, "0");
    one("PT_JCXM", S, 1, "0");
    one("SY_ZDKD", S, 4, "0");
    one("S_YG", S, 4, "0");
    one("Print", N, 1, "0");
    one("LKM", S, 4, "0");
    one("AD1", T, 1, "");
    one("AD2", T, 1, "");
    one("AUTO_BDSMS", S, 6, "0");
    one("AUTO_YYSMS", S, 6, "0");
    one("QK", S, 4, "0");
    one("SL", S, 4, "0");
    // This switch and the next are the ones that begin switched on; the other switches default to
    // "0".
    one("PT_SY", S, 4, "1");
    one("PT_YG", S, 4, "1");
    one("SY_JF_M", N, 4, "0");
    one("SY_JF", S, 4, "0");
    addN("STSMS", 1, 3, S, 6, "0");
    addN("SMSTY", 1, 3, N, 6, "0");
    one("SYPTYS", N, 1, "0");
    addN("SMSC", 1, 3, T, 6, "");
    addN("CSMSC", 1, 3, T, 6, "");
    one("SKSMS", T, 6, "");
    one("BDSMS", T, 6, "");
    // Ticket page in mm. The ticket sequences read PaperHeight with "140" and
    // the left and right margins with "0".
    one("PaperWidth", N, 1, "56");
    // Holds while nothing is stored. Choosing a paper in SettingsModel fills in its own sizes
    // instead, such as a height of 160 for paper "0".
    one("PaperHeight", N, 1, "130");
    one("LeftMargin", N, 1, "2");
    one("RightMargin", N, 1, "2");
    one("TopMargin", N, 1, "2");
    one("BottomMargin", N, 1, "2");
    one("S_PSET", S, 1, "0");
    one("SY_SSWR", N, 4, "0");
    one("SY_XB", N, 3, "0");
    one("PX_COM", T, 4, "COM1");
    one("PX_RATE", N, 4, "2400");
    one("PXSET", S, 4, "0");
    one("QXSET", S, 4, "0");
    one("QXSET_SY", S, 4, "0");
    // S_YG1 to S_YG3 hold numbers, unlike the switch S_YG above.
    addN("S_YG", 1, 3, N, 4, "0");
    one("IC_COM", T, 3, "COM1");
    one("IC_ICRATE", N, 3, "9600");
    one("IC_ICTYPE", N, 3, "0");
    one("IC_ICPWD", T, 3, "3A7C91E4B25D");

    // Keys each kept by its own window.
    one("FW_SHOWS", S, 2, "0");
    one("CP_SHOWS", S, 2, "0");
    one("CK_SHOWS", S, 3, "0");
    one("YG_SHOWS", S, 5, "0");
    one("KAUTOSJ", S, 3, "0");
    one("CX_FA", S, 4, "0");
    one("CX_ST", T, 4, ""); // yyyy-MM-dd
    one("CX_ED", T, 4, "");
    one("KCB", S, 5, "0");
    one("TC_KCB1", N, 5, "1");
    one("CPKCB", S, 5, "0");
    one("TC_CPKCB1", N, 5, "1");
    one("TC_KCL", S, 5, "0");
    one("KQ_FK", N, 5, "1");
    // Twelve fields in one value, each ended by a semicolon, so the key is text although its parts
    // are digits.
    one("FSMSCK", T, 6, "0;0;0;0;0;0;0;0;0;0;0;0;");
    return keys;
}
} // namespace

const QList<Key> &SettingsKeys::All()
{
    static const QList<Key> keys = makeKeys();
    return keys;
}

// Walks the table and ignores case, so "print" finds Print. An unknown key gives null, which
// callers must test before use.
const Key *SettingsKeys::Find(const QString &key)
{
    for (const Key &k : All())
        if (k.key.compare(key, Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

bool SettingsKeys::IsText(const QString &key)
{
    const Key *k = Find(key);
    // An unknown key counts as not text.
    return k && k->kind == Kind::Text;
}

QString SettingsKeys::DefaultBackupFolder()
{
    // Worked out at each call, which lets the table keep an empty BKPATH.
    return ShopFolder::file(QStringLiteral("DataBK"));
}
