#pragma once
// A report row's cells as text for comparing with expected rows: null as
// "~", numbers without trailing zeros.
#include "reports/ReportService.h"

#include <QStringList>
#include <QVariant>

inline QStringList ReportCellTexts(const QVariantList &row)
{
    QStringList out;
    for (const QVariant &v : row) {
        if (v.isNull()) out << QStringLiteral("~");
        else if (v.typeId() == QMetaType::Double) out << QString::number(v.toDouble(), 'g', 15);
        else out << v.toString();
    }
    return out;
}

// Every row of a report, its cells joined by "|".
inline QStringList ReportRowTexts(const Reports::Table &table)
{
    QStringList rows;
    for (const QVariantList &row : table.rows) rows << ReportCellTexts(row).join(QLatin1Char('|'));
    return rows;
}
