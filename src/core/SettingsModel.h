#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The values of the settings dialog "系统参数设置": loads every key it edits
// from BASE_SET, applies the rules between its controls, checks and saves in
// the dialog's order. Values are the texts stored; a switch is "1" or "0".
//
// Choice keys keep what the dialog has chosen: a port, rate or printer that is
// not in this machine's list, or a position slot without a chosen category,
// has the empty value (no selection). A position slot holds "0" for "不限".
class SettingsModel : public QObject
{
    Q_OBJECT
public:
    struct Choice
    {
        QString value;
        QString text;
    };

    // `ports` and `printers` are this machine's lists (MachinePorts() and the
    // printer names); `tradeVariant` names the first position category.
    SettingsModel(const QStringList &ports, const QStringList &printers, const QString &tradeVariant,
                  QObject *parent = nullptr);

    // The keys the dialog edits, in the order it reads them.
    static const QStringList &Keys();

    // Reads every key with its default and sets the card-reader type's rule.
    void load();

    QString value(const QString &key) const;
    bool isOn(const QString &key) const { return value(key) == QLatin1String("1"); }
    // The value stored when the dialog was loaded (the key's default when it
    // was missing), also for a choice that found no match in its list.
    QString loadedValue(const QString &key) const { return m_loaded.value(key); }

    // A change made in the dialog; applies the dependent rules. valueChanged
    // is emitted for every key that changed, the key itself first.
    void setValue(const QString &key, const QString &value);
    void setOn(const QString &key, bool on) { setValue(key, on ? QStringLiteral("1") : QStringLiteral("0")); }
    // "默认设置": the page of the chosen paper and the detailed layout.
    void applyPaperDefaults();

    // Whether a control is enabled: a key, or "PX_TEST" / "QX_TEST" for the
    // two device tests.
    bool isEnabled(const QString &control) const;

    // The card key box: 6 characters for reader type "2", else 12.
    int cardKeyMaxLength() const;
    // An edit of the card key box from `before` to `after`: spaces and single
    // quotes are removed; nothing but hexadecimal digits is taken, and the
    // text may not grow beyond `maxLength`. nullopt refuses the edit.
    static std::optional<QString> FilterCardKey(const QString &before, const QString &after, int maxLength);
    static inline const QString ContactCardKey = QStringLiteral("B8E2D7");

    const QStringList &ports() const { return m_ports; }
    const QStringList &printers() const { return m_printers; }
    static const QStringList &Rates();
    static QList<Choice> PositionCategories(const QString &tradeVariant);
    const QList<Choice> &positionCategories() const { return m_positions; }
    // What a number box accepts (a regular expression); empty for other keys.
    static QString InputPattern(const QString &key);
    // Longest text of a message key; 0 for no limit.
    static int MaxLength(const QString &key);

    // This machine's serial ports as they are stored: /dev/ttyS<n> as
    // "COM<n+1>", any other port as its device path.
    static QStringList MachinePorts();
    static QString StoredPortName(const QString &systemLocation);

    struct SaveResult
    {
        enum Status { Saved, MissingPosition, EmptyPage };
        Status status = Saved;
        int slot = 0; // the position slot 1..3 of MissingPosition
    };
    // "确定": writes the first switches, checks the position slots, shows the
    // busy window (`busy(true)`), checks the page, writes the rest, reloads the
    // data module's settings and closes the busy window (`busy(false)`). A
    // failed check shows its message and stops (the busy window is closed
    // before the message); what was written before it stays written.
    SaveResult save(const std::function<void(bool)> &busy = {});

    // The device tests: the chosen port and rate show 01234567 with lamp "1";
    // the drawer is kicked.
    bool testPoleDisplay() const;
    bool testCashBox() const;

    static inline const QString MsgChoosePosition = QStringLiteral("请选择职位");
    static inline const QString MsgEmptyPage = QStringLiteral("打印配置信息不能为空。");

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    void set(const QString &key, const QString &value);
    void applyPaper(const QString &paper);
    void write(const QString &key) const;
    void writeIfChosen(const QString &key) const;

    QStringList m_ports, m_printers;
    QList<Choice> m_positions;
    QHash<QString, QString> m_values, m_loaded;
};
