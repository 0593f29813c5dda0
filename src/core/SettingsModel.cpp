/*
 * Holds the values of the settings dialog between reading and saving. load fetches each key
 * through DM and blanks choices this machine does not offer; setValue tidies an edit, adjusts the
 * keys that depend on it and reports changes by valueChanged; save checks the positions and page
 * sizes and writes back through DM in a fixed order. load has to come before save, because a key
 * that was not loaded reads as an empty string. What isEnabled answers follows from the current
 * values, so it is asked again after a change.
 */
#include "core/SettingsModel.h"

#include "core/Devices.h"
#include "core/Msg.h"
#include "core/SettingsKeys.h"
#include "core/TradeVariant.h"
#include "core/Unit_DM.h"

#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

namespace {
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

QStringList numbered(const char *prefix, int first, int last)
{
    QStringList keys;
    for (int i = first; i <= last; ++i) keys << QString::fromLatin1(prefix) + QString::number(i);
    return keys;
}

// The order is shared with the Page struct and with the array in applyPaper, which pairs values
// and keys by index; change all three together.
const QStringList &PageKeys()
{
    static const QStringList keys{S("PaperWidth"), S("PaperHeight"), S("LeftMargin"),
                                  S("RightMargin"), S("TopMargin"),   S("BottomMargin")};
    return keys;
}

// Written before the position check.
const QStringList &FirstKeys()
{
    static const QStringList keys{S("CK_PGD"), S("UP_CK"),   S("XFZSJF"),  S("SYDBT"), S("SMS_NM"), S("STYG"),
                                  S("SYSPEAK"), S("SYSMSJF"), S("MD"), S("SGDNO"), S("SY_INTM"), S("SY_DKYE")};
    return keys;
}

const QStringList PortKeys{S("PX_COM"), S("IC_COM")};
const QStringList RateKeys{S("PX_RATE"), S("IC_ICRATE")};
const QStringList PositionKeys{S("S_YG1"), S("S_YG2"), S("S_YG3")};
const QStringList MessageKeys{S("SMSC1"), S("SMSC2"), S("SMSC3"), S("CSMSC1"),
                              S("CSMSC2"), S("CSMSC3"), S("SKSMS"), S("BDSMS")};

struct Page
{
    const char *width, *height, *left, *right, *top, *bottom;
};
// Per paper "0" 5.8 cm, "1" 7.5 cm, "2" A4.
const Page Papers[] = {{"58", "160", "0", "0", "2", "2"},
                       {"75", "160", "0", "0", "2", "2"},
                       {"220", "80", "10", "0", "8", "0"}};

// Any other text, an empty one included, gives -1 and so no page sizes.
int paperIndex(const QString &paper)
{
    if (paper == QLatin1String("0")) return 0;
    if (paper == QLatin1String("1")) return 1;
    if (paper == QLatin1String("2")) return 2;
    return -1;
}

bool isSwitch(const QString &key)
{
    const SettingsKeys::Key *k = SettingsKeys::Find(key);
    return k && k->kind == SettingsKeys::Kind::Switch;
}

// Takes out blanks and apostrophes anywhere in the text, not just at its ends: "12 34'AB" becomes
// "1234AB".
QString stripped(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\''));
    return text;
}
} // namespace

SettingsModel::SettingsModel(const QStringList &ports, const QStringList &printers, const QString &tradeVariant,
                             QObject *parent)
    : QObject(parent), m_ports(ports), m_printers(printers), m_positions(PositionCategories(tradeVariant))
{
}

// The order in which load reads. A key added here also needs its row in SettingsKeys and a write
// in save, or an edit to it is lost.
const QStringList &SettingsModel::Keys()
{
    static const QStringList keys = [] {
        QStringList k{S("P_PAGES"), S("P_CKPAGES"), S("TX_DAY"), S("P_ROWS"), S("DKYE"),   S("CK_PGD"),
                      S("SYDBT"),   S("XFZSJF"),    S("SMS_NM"), S("STYG"),   S("SYSPEAK"), S("SYSMSJF"),
                      S("SGDNO"),   S("SY_DKYE"),   S("SY_SCSNO"), S("MD"),   S("SPRINT"), S("BKPATH")};
        k << numbered("TX", 1, 11);
        k << S("SYPT") << S("TX_KYE") << S("TX_KYC") << S("TX_KDQ") << S("TX_KJF") << S("JFJL_JSR_KK")
          << S("JFXF_JSR_XF") << S("JFJL_JSR_XF") << S("BDSDSMS") << S("YYSDSMS") << S("UPTIME") << S("UP_CK")
          << S("SY_CPBCK") << S("SY_HYTZ") << S("SY_HYKXF") << S("SY_INTM") << S("SY_FXBL") << S("SY_KBXF")
          << S("SY_FCHB") << S("PT_JCXM") << S("SY_ZDKD") << S("S_YG") << S("Print") << S("LKM") << S("AD1")
          << S("AD2") << S("AUTO_BDSMS") << S("AUTO_YYSMS") << S("QK") << S("SL") << S("PT_SY") << S("PT_YG")
          << S("SY_JF_M") << S("SY_JF");
        k << numbered("STSMS", 1, 3) << numbered("SMSTY", 1, 3) << S("SYPTYS");
        k << numbered("SMSC", 1, 3) << numbered("CSMSC", 1, 3) << S("SKSMS") << S("BDSMS");
        k << PageKeys();
        k << S("S_PSET") << S("SY_SSWR") << S("SY_XB") << S("PX_COM") << S("PX_RATE") << S("PXSET")
          << S("QXSET") << S("QXSET_SY") << PositionKeys << S("IC_COM") << S("IC_ICRATE") << S("IC_ICTYPE")
          << S("IC_ICPWD");
        return k;
    }();
    return keys;
}

void SettingsModel::load()
{
    for (const QString &key : Keys()) {
        const SettingsKeys::Key *k = SettingsKeys::Find(key);
        // Checked in debug builds only, and the next line uses k, so each key of Keys() must have
        // its row in SettingsKeys.
        Q_ASSERT(k);
        QString v = k->kind == SettingsKeys::Kind::Text ? DM->GetTextParam(key, k->defaultValue)
                                                        : DM->GetSysParam(key, k->defaultValue);
        // The field then shows the real folder, and the next save stores that path in place of the
        // empty value.
        if (key == QLatin1String("BKPATH") && v.isEmpty()) v = SettingsKeys::DefaultBackupFolder();
        // Kept as read, before the tidying below changes the value.
        m_loaded.insert(key, v);

        // A switch is on only for "1", while SY_XB is "0" only for "0" and otherwise "1". A port,
        // rate, printer or position that cannot be offered becomes empty. For port, rate and
        // printer, writeIfChosen then skips the write, so the stored choice survives a save on a
        // machine without that device; an empty position makes save stop.
        if (k->kind == SettingsKeys::Kind::Switch)
            v = v == QLatin1String("1") ? S("1") : S("0");
        else if (key == QLatin1String("SY_XB"))
            v = v == QLatin1String("0") ? S("0") : S("1");
        else if (PortKeys.contains(key) && !m_ports.contains(v))
            v.clear();
        else if (RateKeys.contains(key) && !Rates().contains(v))
            v.clear();
        else if (key == QLatin1String("SPRINT") && !m_printers.contains(v))
            v.clear();
        else if (PositionKeys.contains(key) && v != QLatin1String("0") &&
                 std::none_of(m_positions.begin(), m_positions.end(), [&](const Choice &c) { return c.value == v; }))
            v.clear();
        // Inserted directly, so loading emits no valueChanged; a view reads the values itself
        // afterwards.
        m_values.insert(key, v);
    }
}

QString SettingsModel::value(const QString &key) const
{
    return m_values.value(key);
}

void SettingsModel::set(const QString &key, const QString &value)
{
    // Without this test a view that writes back what it was just told would start an endless round
    // of signals.
    if (m_values.value(key) == value) return;
    m_values.insert(key, value);
    Q_EMIT valueChanged(key);
}

void SettingsModel::setValue(const QString &key, const QString &value)
{
    // The first branch that fits decides. Each stores through set, so a value that tidies to the
    // same text emits nothing.
    if (isSwitch(key)) {
        set(key, value == QLatin1String("1") ? S("1") : S("0"));
    } else if (key == QLatin1String("IC_ICPWD")) {
        set(key, stripped(value));
    } else if (PositionKeys.contains(key)) {
        // A number that is no known category is stored as empty, which save reports as a missing
        // position.
        const bool known = std::any_of(m_positions.begin(), m_positions.end(),
                                       [&](const Choice &c) { return c.value == value; });
        set(key, value == QLatin1String("0") || known ? value : QString());
    } else if (PortKeys.contains(key)) {
        set(key, value.trimmed());
    } else if (MaxLength(key) > 0) {
        set(key, value.left(MaxLength(key)));
    } else {
        set(key, value);
    }

    // The dependent keys follow after the key itself, and even when its value did not change:
    // choosing the same paper again restores that paper's page sizes.
    if (key == QLatin1String("Print")) {
        applyPaper(value);
    } else if (key == QLatin1String("SYPTYS")) {
        // The short form lowers the height from 160 to 80 on paper "0" and to 85 on paper "1"; on
        // other papers the height stays.
        const bool brief = value == QLatin1String("1");
        const QString paper = this->value(S("Print"));
        if (paper == QLatin1String("0"))
            set(S("PaperHeight"), brief ? S("80") : S("160"));
        else if (paper == QLatin1String("1"))
            set(S("PaperHeight"), brief ? S("85") : S("160"));
    } else if (key == QLatin1String("IC_ICTYPE")) {
        // Types "2" and "3" bring their own default key, replacing what was typed. Other types
        // leave the key alone.
        if (value == QLatin1String("2"))
            set(S("IC_ICPWD"), ContactCardKey);
        else if (value == QLatin1String("3"))
            set(S("IC_ICPWD"), Devices::DefaultCardKey);
    }
}

void SettingsModel::applyPaperDefaults()
{
    applyPaper(value(S("Print")));
}

// An unknown paper keeps the page sizes but still resets SYPTYS. That reset goes through set, not
// setValue, so it does not trigger the height rule of SYPTYS.
void SettingsModel::applyPaper(const QString &paper)
{
    const int i = paperIndex(paper);
    if (i >= 0) {
        const Page &p = Papers[i];
        const char *values[] = {p.width, p.height, p.left, p.right, p.top, p.bottom};
        for (int n = 0; n < PageKeys().size(); ++n) set(PageKeys()[n], S(values[n]));
    }
    set(S("SYPTYS"), S("0"));
}

bool SettingsModel::isEnabled(const QString &control) const
{
    // Besides settings keys, the names of controls such as PX_TEST and QX_TEST are accepted; a
    // name without a rule is enabled.
    if (control == QLatin1String("PX_COM") || control == QLatin1String("PX_RATE") ||
        control == QLatin1String("PX_TEST"))
        return isOn(S("PXSET"));
    if (control == QLatin1String("QXSET_SY") || control == QLatin1String("QX_TEST")) return isOn(S("QXSET"));
    if (control == QLatin1String("SY_JF_M")) return isOn(S("SY_JF"));
    // Only "0" disables the field. An empty position stays enabled, so that the user can fill the
    // gap that save complains about.
    if (PositionKeys.contains(control)) return value(control) != QLatin1String("0");
    if (control == QLatin1String("IC_COM") || control == QLatin1String("IC_ICRATE") ||
        control == QLatin1String("IC_ICPWD"))
        return Devices::CardReaderUsesLibrary(value(S("IC_ICTYPE")));
    return true;
}

int SettingsModel::cardKeyMaxLength() const
{
    return value(S("IC_ICTYPE")) == QLatin1String("2") ? 6 : 12;
}

// Decides about one edit: the text to keep, or nothing when the edit is to be refused. The hex
// test runs after the blanks are out, so a key pasted in groups passes.
std::optional<QString> SettingsModel::FilterCardKey(const QString &before, const QString &after, int maxLength)
{
    const QString text = stripped(after);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]*$"));
    if (!hex.match(text).hasMatch()) return std::nullopt;
    // Too long is refused only when the text also grew. With a limit of 6, going from 6 to 7
    // characters is refused, but a leftover key of 12 can be cut to 11 and so on down.
    if (text.size() > maxLength && text.size() > before.size()) return std::nullopt;
    return text;
}

const QStringList &SettingsModel::Rates()
{
    static const QStringList rates{S("1200"),  S("2400"),  S("4800"),  S("9600"),
                                   S("19200"), S("38400"), S("57600"), S("115200")};
    return rates;
}

QList<SettingsModel::Choice> SettingsModel::PositionCategories(const QString &tradeVariant)
{
    // Only the name of "200" depends on the trade; load and setValue compare the numbers.
    return {{S("200"), TradeVariant::FirstPositionCategory(tradeVariant)},
            {S("201"), S("技师类")},
            {S("202"), S("助理类")}};
}

QString SettingsModel::InputPattern(const QString &key)
{
    static const QStringList whole{S("P_PAGES"), S("P_CKPAGES"), S("P_ROWS"),      S("TX_DAY"),     S("TX_KYC"),
                                   S("TX_KDQ"),  S("TX_KJF"),    S("JFJL_JSR_KK"), S("JFJL_JSR_XF")};
    static const QStringList hours{S("BDSDSMS"), S("YYSDSMS"), S("UPTIME")};
    static const QStringList amounts = QStringList{S("DKYE"), S("TX_KYE"), S("JFXF_JSR_XF"), S("SY_JF_M")} +
                                       PageKeys();
    // Like the two patterns below it also matches an empty text, so a field can be cleared while
    // typing.
    if (whole.contains(key)) return QStringLiteral("\\d{0,6}");
    // Matches 0 to 23, with or without a leading zero: "7", "07" and "23" fit, "24" does not.
    if (hours.contains(key)) return QStringLiteral("([01]?\\d|2[0-3])?");
    // Up to two decimals: "12.5", "12." and ".5" fit, "12.345" does not.
    if (amounts.contains(key)) return QStringLiteral("\\d{0,8}(\\.\\d{0,2})?");
    return {};
}

int SettingsModel::MaxLength(const QString &key)
{
    // 0 means no limit, which is how setValue reads it.
    return MessageKeys.contains(key) ? 130 : 0;
}

QStringList SettingsModel::MachinePorts()
{
    QStringList com, other;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = StoredPortName(info.systemLocation());
        (name.startsWith(QLatin1String("COM")) ? com : other) << name;
    }
    // Sorted by the number after "COM", so COM10 follows COM9; as text it would come before COM2.
    std::sort(com.begin(), com.end(),
              [](const QString &a, const QString &b) { return a.mid(3).toInt() < b.mid(3).toInt(); });
    other.sort();
    return com + other;
}

QString SettingsModel::StoredPortName(const QString &systemLocation)
{
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS(\\d+)$"));
    const auto m = ttyS.match(systemLocation);
    // Linux counts from 0 and the stored names from 1: /dev/ttyS0 is COM1. Other paths, such as
    // /dev/ttyUSB0, are kept whole.
    return m.hasMatch() ? QStringLiteral("COM%1").arg(m.captured(1).toInt() + 1) : systemLocation;
}

void SettingsModel::write(const QString &key) const
{
    DM->SetSysParam(key, value(key));
}

void SettingsModel::writeIfChosen(const QString &key) const
{
    if (!value(key).isEmpty()) write(key);
}

SettingsModel::SaveResult SettingsModel::save(const std::function<void(bool)> &busy)
{
    // These stay written even when one of the checks below ends the save.
    for (const QString &key : FirstKeys()) write(key);

    // Stops at the first empty position and returns its number, 1 to 3, so the caller can point to
    // it. "0" counts as chosen.
    for (int slot = 1; slot <= 3; ++slot) {
        if (value(PositionKeys[slot - 1]).isEmpty()) {
            ShowInfo(MsgChoosePosition);
            return {SaveResult::MissingPosition, slot};
        }
    }

    // From here on each way out has to call busy(false), as the early return below does before its
    // message appears.
    if (busy) busy(true);
    for (const QString &key : PageKeys()) {
        // Tested before the first page key is written, so an incomplete page never replaces the
        // stored one. A margin of "0" counts as filled.
        if (value(key).trimmed().isEmpty()) {
            if (busy) busy(false);
            ShowInfo(MsgEmptyPage);
            return {SaveResult::EmptyPage, 0};
        }
    }

    for (const char *key : {"P_PAGES", "P_CKPAGES", "P_ROWS", "DKYE", "SY_KBXF", "SY_SCSNO", "Print", "SY_FCHB",
                            "SY_FXBL", "SY_ZDKD", "S_YG"})
        write(S(key));
    // DM holds its own copy of this setting; setting it here, as with HideCashierFlow and the
    // receipt lines below, keeps it equal to what was stored.
    DM->PickStaffByPosition = value(S("S_YG"));
    for (const QString &key : PositionKeys) write(key);
    for (const char *key : {"SY_CPBCK", "AUTO_BDSMS", "AUTO_YYSMS", "SL"}) write(S(key));
    DM->HideCashierFlow = value(S("SL"));
    for (const char *key : {"BDSDSMS", "YYSDSMS", "UPTIME"}) write(S(key));
    for (const QString &key : PageKeys()) write(key);
    for (const char *key : {"TX_KYE", "TX_KYC", "TX_KDQ", "TX_KJF", "TX_DAY", "S_PSET"}) write(S(key));
    // Empty when the stored printer is not on this machine; skipping the write keeps its name.
    writeIfChosen(S("SPRINT"));
    for (const char *key : {"JFJL_JSR_KK", "JFXF_JSR_XF", "JFJL_JSR_XF"}) write(S(key));
    // A folder cleared by the user is stored empty, and load then shows the default folder again.
    DM->SetSysParam(S("BKPATH"), value(S("BKPATH")).trimmed());
    for (const QString &key : numbered("TX", 1, 11)) write(key);
    const QString ad1 = value(S("AD1")).trimmed(), ad2 = value(S("AD2")).trimmed();
    DM->SetSysParam(S("AD1"), ad1);
    DM->SetSysParam(S("AD2"), ad2);
    DM->ReceiptAd1 = ad1;
    DM->ReceiptAd2 = ad2;
    for (const char *key : {"QK", "LKM", "SY_HYTZ", "SYPT", "PT_SY", "PT_YG", "PT_JCXM", "STSMS1", "STSMS2",
                            "STSMS3", "SY_JF", "SY_SSWR", "SY_XB", "SY_HYKXF", "PXSET"})
        write(S(key));
    // A display switched off keeps its last port and rate.
    if (isOn(S("PXSET"))) {
        writeIfChosen(S("PX_COM"));
        writeIfChosen(S("PX_RATE"));
    }
    for (const char *key : {"QXSET", "QXSET_SY", "SY_JF_M", "SYPTYS", "SMSTY1", "SMSTY2", "SMSTY3", "SMSC1",
                            "CSMSC1", "SKSMS", "SMSC2", "CSMSC2", "SMSC3", "CSMSC3", "BDSMS"})
        write(S(key));
    writeIfChosen(S("IC_COM"));
    writeIfChosen(S("IC_ICRATE"));
    write(S("IC_ICPWD"));
    write(S("IC_ICTYPE"));

    // Comes after the last write, so that what DM reads again is the saved state.
    DM->LoadSysParams();
    if (busy) busy(false);
    return {};
}

bool SettingsModel::testPoleDisplay() const
{
    // Uses the port and rate now in the dialog, so a choice can be tried before it is saved.
    return ShowPoleDisplay(value(S("PX_COM")), value(S("PX_RATE")), S("1"), S("01234567"));
}

bool SettingsModel::testCashBox() const
{
    // Takes no value from this model, so unsaved edits are not passed on to it.
    return OpenCashBox();
}
