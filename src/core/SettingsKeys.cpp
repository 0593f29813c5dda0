#include "core/SettingsKeys.h"

namespace {
using SettingsKeys::Key;
using SettingsKeys::Kind;

QList<Key> makeKeys()
{
    QList<Key> keys;
    auto add = [&](const char *key, Kind kind, int subsystem, const char *def) {
        keys.append({QString::fromUtf8(key), kind, subsystem, QString::fromUtf8(def)});
    };
    // Reminder switches and thresholds.
    for (int i = 1; i <= 11; ++i)
        keys.append({QStringLiteral("TX%1").arg(i), Kind::Switch, 1, QStringLiteral("0")});
    add("TX_DAY", Kind::Number, 1, "0");
    // Cashier and staff behaviour kept by the data module.
    add("SL", Kind::Switch, 4, "0");
    add("S_YG", Kind::Switch, 5, "0");
    add("LKM", Kind::Switch, 4, "0");
    // Messages.
    add("AUTO_BDSMS", Kind::Switch, 6, "0");
    add("AUTO_YYSMS", Kind::Switch, 6, "0");
    add("BDSDSMS", Kind::Number, 6, "0");
    add("YYSDSMS", Kind::Number, 6, "0");
    add("UPTIME", Kind::Number, 1, "0");
    add("BDSMS", Kind::Text, 6, "");
    // Ticket printing.
    add("SYPT", Kind::Switch, 1, "0");
    add("AD1", Kind::Text, 1, "");
    add("AD2", Kind::Text, 1, "");
    add("Print", Kind::Number, 1, "0");
    add("SYPTYS", Kind::Number, 1, "0");
    add("PT_JCXM", Kind::Switch, 1, "0");
    add("SY_SCSNO", Kind::Switch, 4, "0");
    add("UP_CK", Kind::Switch, 1, "0");
    return keys;
}
} // namespace

const QList<Key> &SettingsKeys::All()
{
    static const QList<Key> keys = makeKeys();
    return keys;
}

const Key *SettingsKeys::Find(const QString &key)
{
    for (const Key &k : All())
        if (k.key.compare(key, Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

bool SettingsKeys::IsText(const QString &key)
{
    const Key *k = Find(key);
    return k && k->kind == Kind::Text;
}
