#pragma once
// A report row's cells as text for comparing with expected rows: null as
// "~", numbers without trailing zeros.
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
