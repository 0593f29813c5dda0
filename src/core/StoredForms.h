#pragma once
#include "core/Rounding.h"

#include <QDate>
#include <QStringView>
#include <QTime>

// The hot paths of lists and SQL functions read dates as they are stored
// and write numbers as digits, without the general parser, a time zone or
// a QString in between.
namespace StoredForms {
// A stored date text read field by field: exactly "yyyy-MM-dd" or
// "yyyy-MM-dd HH:mm:ss" with a valid day and time (00:00:00 for a day
// alone). False for any other text, which DateUtil::Parse then decides.
bool ReadDate(QStringView text, QDate *day, QTime *time);
bool ReadDate(const char *utf8, qsizetype size, QDate *day, QTime *time);

// Rounding::DecimalText as Latin-1 bytes into `out` (room for 420 bytes);
// returns the length.
int DecimalChars(double value, int decimals, Rounding::Tie tie, char *out);
// Rounding::PlainText as Latin-1 bytes into `out` (room for 420 bytes);
// returns the length.
int PlainChars(double value, char *out);
} // namespace StoredForms
