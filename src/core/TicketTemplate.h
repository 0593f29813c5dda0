#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The ticket template format: a small, versioned, line-based UTF-8 text that
// the shop edits in the template designer and the ticket printer fills.
//
//   SALON-TICKET 1                      first statement: the format and its version
//   # a comment                         blank lines and lines starting with # are skipped
//   font <pt> [family words...]         the font of what follows (file-wide before the
//                                       first page, else for the rest of that page)
//   page <n> [width=<mm>] [height=<mm>] starts page n (1 customer copy, 2 staff copy);
//                                       no height: a roll page as long as its content
//   text [left|center|right] [bold] [size=<pt>] | <text>
//   pair [bold] [size=<pt>] | <left text> | <right text>
//   rule [solid]                        a dashed (or solid) line across the page
//   space [<mm>]                        empty space, one text line when no size is given
//   table <data set> [noheader] [bold] [size=<pt>]
//     column <FIELD> [w=<weight>] [left|center|right] [money] | <caption>
//   end                                 closes the table: a title row, then one row per record
//
// In the texts after "|", [NAME] is replaced by the value of the variable
// NAME (empty when it has none). Values are inserted as they are, in one
// pass: a value is never read as template text, so quotes, brackets or bars
// in it print unchanged. "\|", "\[" and "\\" write a literal bar, bracket
// and backslash. A "money" column shows numbers with two decimals; other
// numbers are shown in their shortest form.
namespace Ticket {

inline constexpr int FormatVersion = 1;
// The largest sizes a template may state: a page no wider than the long side
// of an A4 sheet, a cut ticket or page no longer than a metre, fonts up to
// 72 pt. Larger, non-finite or negative numbers are refused with their line.
inline constexpr double MaxPageWidthMm = 297;
inline constexpr double MaxPageHeightMm = 1000;
inline constexpr double MaxFontPt = 72;
inline constexpr double MaxColumnWeight = 1000;
inline const QString Magic = QStringLiteral("SALON-TICKET");

enum class Align { Left, Center, Right };

struct Column
{
    QString field;
    QString caption;
    double weight = 1;
    Align align = Align::Left;
    bool money = false;
};

struct Element
{
    enum Kind { Text, Pair, Rule, Space, Table };
    Kind kind = Text;
    QString text, text2; // Text: text; Pair: left and right
    Align align = Align::Left;
    bool bold = false;
    double fontSize = 0; // 0: the current font's size
    QString fontFamily;  // the font in force where the element stands
    bool solid = false;  // Rule
    double spaceMm = 0;  // Space; 0: one text line
    QString dataSet;     // Table
    bool header = true;  // Table
    QList<Column> columns;
    int line = 0; // the source line, for messages
};

struct Page
{
    int number = 1;
    double widthMm = 0;  // 0: not given
    double heightMm = 0; // 0: roll, as long as the content
    QList<Element> elements;
};

struct Template
{
    int version = FormatVersion;
    QString fontFamily;
    double fontSize = 9;
    QList<Page> pages;

    bool isEmpty() const { return pages.isEmpty(); }
    const Page *page(int number) const;
};

struct ParseResult
{
    Template tmpl;
    QStringList errors; // "第 n 行：..." per fault; the template is unusable when not empty
    bool ok() const { return errors.isEmpty(); }
};

ParseResult Parse(const QString &text);

// A template file; a missing or unreadable file gives an empty template.
ParseResult Load(const QString &file);

// A data set handed to a template: named fields and rows of values.
struct DataSet
{
    QStringList fields;
    QList<QVariantList> rows;
    QVariant value(int row, const QString &field) const;
};

// What a template is filled with.
struct Data
{
    QHash<QString, QString> variables;
    QHash<QString, DataSet> dataSets;
};

// The text with its [NAME] references replaced and its escapes resolved.
QString Substitute(const QString &text, const QHash<QString, QString> &variables);
// A data-set value as a cell shows it.
QString CellText(const QVariant &value, bool money);

// The names a template refers to, for the designer's check.
struct References
{
    QStringList variables;
    QHash<QString, QStringList> fields; // data set -> fields
};
References Referenced(const Template &tmpl);

// ---- what the designer offers ---------------------------------------------------
struct Variable
{
    QString name;
    QString meaning;
};
struct VariableGroup
{
    QString name; // " 表头", " 表尾", " 广告" (with their leading blank), " 票据"
    QList<Variable> variables;
};
const QList<VariableGroup> &VariableGroups();
struct DataSetInfo
{
    QString name;
    QString meaning;
    QList<Variable> fields;
};
const QList<DataSetInfo> &DataSets();
// Names the catalogue does not know: "变量 X", "数据集 X", "字段 X.Y".
QStringList UnknownNames(const Template &tmpl);

// The text of a new template: an A4 portrait page.
QString NewTemplateText();
} // namespace Ticket
