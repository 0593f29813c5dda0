#include "core/DateUtil.h"

#include "core/Clock.h"

QString DateUtil::ToDb(const QDateTime &when)
{
    return when.toString(DbFormat);
}

QString DateUtil::ToDb(const QDate &day)
{
    return day.startOfDay().toString(DbFormat);
}

QString DateUtil::ToDbTime(const QTime &time)
{
    return QDateTime(TimeOnlyDay, time).toString(DbFormat);
}

QString DateUtil::NowText()
{
    return ToDb(Clock::now());
}

QDateTime DateUtil::Parse(const QVariant &value)
{
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QTime:
        return QDateTime(TimeOnlyDay, value.toTime());
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    static const QString DateTimeForms[] = {
        QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
        QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"), QStringLiteral("yyyy-MM-dd HH:mm"),
        QStringLiteral("yyyy/MM/dd HH:mm:ss"),
    };
    for (const QString &form : DateTimeForms) {
        const QDateTime t = QDateTime::fromString(text, form);
        if (t.isValid()) return t;
    }
    for (const QString &form : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/MM/dd"),
                                QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy/M/d")}) {
        const QDate d = QDate::fromString(text, form);
        if (d.isValid()) return d.startOfDay();
    }
    for (const QString &form : {QStringLiteral("HH:mm:ss"), QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm")}) {
        const QTime t = QTime::fromString(text, form);
        if (t.isValid()) return QDateTime(TimeOnlyDay, t);
    }
    return {};
}

QString DateUtil::DayEnd(const QDate &last)
{
    if (!last.isValid()) return {};
    return last >= LastDay ? EndOfText : ToDb(last.addDays(1));
}

std::pair<QString, QString> DateUtil::DayRange(const QDate &day)
{
    return {ToDb(day), DayEnd(day)};
}

std::pair<QString, QString> DateUtil::MonthRange(int year, int month)
{
    const QDate first(year, month, 1);
    return {ToDb(first), DayEnd(first.addMonths(1).addDays(-1))};
}

QString DateUtil::Caption(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy年MM月dd日"));
}
