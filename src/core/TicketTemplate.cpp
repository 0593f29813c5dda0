/*
 * Reads the line-based text format of ticket templates into a Template, and fills and checks the
 * names used in it. Load decodes a file and hands its text to Parse, whose Parser goes through the
 * lines in order, keeping the current font and the open table between them and collecting error
 * messages with their line numbers. Escapes and bracketed variables stay in the parsed texts until
 * Substitute resolves them. Referenced gathers the names a template uses, and UnknownNames
 * compares them with the lists of VariableGroups and DataSets.
 */
#include "core/TicketTemplate.h"

#include "core/Rounding.h"

#include <cmath>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace Ticket {
namespace {
QString S(const char *text) { return QString::fromUtf8(text); }

QString lineError(int line, const QString &text)
{
    return QStringLiteral("第 %1 行：").arg(line) + text;
}

// Splits a statement at unescaped bars; escapes stay in the parts.
QStringList splitBars(const QString &line)
{
    // The line "text | a\|b" gives the parts "text " and " a\|b". The backslash is kept because
    // Substitute removes it later; dropping it here would lose the escape of a bracket. A line
    // without bars gives one part, so callers can rely on a first part.
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            current += c;
            current += line.at(++i);
        } else if (c == QLatin1Char('|')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// The text of a part after "|": one leading blank is the separator's.
QString partText(const QString &part)
{
    // Further leading blanks belong to the text, so it can be indented with them. Trailing blanks
    // at the end of the line are already gone, as run trims the line.
    return part.startsWith(QLatin1Char(' ')) ? part.mid(1) : part;
}

// A positive, finite number no larger than `most` (nan, inf and 1e300 are
// refused before any size is worked out from them).
bool positiveNumber(const QString &text, double *out, double most)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The target is written only when all checks pass, so a refused option leaves the previous
    // value in place.
    if (!ok || !std::isfinite(v) || v <= 0 || v > most) return false;
    *out = v;
    return true;
}

// ASCII letters, digits and underscores, not starting with a digit. Substitute uses the same test,
// so brackets around other text, Chinese words for instance, print as they stand.
bool isName(const QString &text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return name.match(text).hasMatch();
}

// Holds the state of one pass over one text, so each Parse call makes a new one. After the first
// line is accepted, a faulty statement is reported and left out while reading goes on, so one run
// can list several mistakes.
class Parser
{
public:
    ParseResult run(const QString &source)
    {
        const QStringList lines = source.split(QLatin1Char('\n'));
        bool seenMagic = false;
        for (int i = 0; i < lines.size(); ++i) {
            m_line = i + 1;
            QString raw = lines.at(i);
            if (raw.endsWith(QLatin1Char('\r'))) raw.chop(1);
            const QString trimmed = raw.trimmed();
            // Blank lines and # comments are passed over even before the opening line, yet still
            // counted, so the reported numbers match the text as an editor shows it.
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
            if (!seenMagic) {
                seenMagic = true;
                magic(trimmed);
                // A wrong opening line ends the run at once, since the rest may not be a template
                // at all and would only add misleading errors.
                if (!m_result.ok()) return m_result;
                continue;
            }
            statement(trimmed);
        }
        if (!seenMagic) m_result.errors << S("不是票据模板文件：缺少首行 \"SALON-TICKET 1\"。");
        // The error names the line where the table began, which is where the reader has to look.
        if (m_table) error(m_tableLine, S("表格没有以 end 结束。"));
        return m_result;
    }

private:
    void error(int line, const QString &text) { m_result.errors << lineError(line, text); }
    void error(const QString &text) { error(m_line, text); }

    // Expects exactly two words, the format's name and a whole version number from 1 to
    // FormatVersion. A newer version gets its own message, so the user can tell it from a damaged
    // line.
    void magic(const QString &line)
    {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.value(0) != Magic) {
            m_result.errors << S("不是票据模板文件：缺少首行 \"SALON-TICKET 1\"。");
            return;
        }
        bool ok = false;
        const int version = words.value(1).toInt(&ok);
        if (!ok || version < 1 || words.size() != 2) {
            error(S("版本号无效。"));
        } else if (version > FormatVersion) {
            error(QStringLiteral("模板格式版本 %1 比本程序支持的版本 %2 新。").arg(version).arg(FormatVersion));
        }
        m_result.tmpl.version = version;
    }

    // Reads the words before the first bar as options into `e`.
    bool options(const QStringList &words, Element &e, const QSet<QString> &allowed)
    {
        // `allowed` holds the kinds of option the statement takes; a word of another kind is
        // reported just like an unknown one. Reading stops at the first bad word with `e` perhaps
        // partly filled, and the callers then drop the element.
        for (const QString &w : words) {
            if (allowed.contains(QStringLiteral("align")) && (w == QLatin1String("left") || w == QLatin1String("center") ||
                                                             w == QLatin1String("right"))) {
                e.align = w == QLatin1String("left") ? Align::Left : w == QLatin1String("center") ? Align::Center : Align::Right;
            } else if (allowed.contains(QStringLiteral("bold")) && w == QLatin1String("bold")) {
                e.bold = true;
            } else if (allowed.contains(QStringLiteral("size")) && w.startsWith(QLatin1String("size="))) {
                if (!positiveNumber(w.mid(5), &e.fontSize, MaxFontPt)) {
                    error(S("字号无效（最大 %1 磅）：").arg(MaxFontPt) + w);
                    return false;
                }
            } else if (allowed.contains(QStringLiteral("solid")) && w == QLatin1String("solid")) {
                e.solid = true;
            } else if (allowed.contains(QStringLiteral("noheader")) && w == QLatin1String("noheader")) {
                e.header = false;
            } else {
                error(S("无法识别的选项：") + w);
                return false;
            }
        }
        return true;
    }

    // Reports the error itself, so callers only have to stop on null. The pointer goes into the
    // page list and holds until a page is added.
    Page *currentPage()
    {
        if (m_result.tmpl.pages.isEmpty()) {
            error(S("内容之前缺少 page 语句。"));
            return nullptr;
        }
        return &m_result.tmpl.pages.last();
    }

    // Splits a line into a keyword, its options and the texts after the bars. "pair bold | Total |
    // [D_HJ]" gives the keyword pair, the option bold and two texts.
    void statement(const QString &line)
    {
        const QStringList parts = splitBars(line);
        QStringList words = parts.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString keyword = words.isEmpty() ? QString() : words.takeFirst();
        const int texts = int(parts.size()) - 1;

        // Any statement but column and end closes a table left open. After the error the statement
        // is still handled normally, so one forgotten end does not spoil the lines that follow.
        if (m_table && keyword != QLatin1String("column") && keyword != QLatin1String("end")) {
            error(m_tableLine, S("表格没有以 end 结束。"));
            m_table = false;
        }

        if (keyword == QLatin1String("font")) {
            double size = 0;
            if (texts != 0 || words.isEmpty() || !positiveNumber(words.first(), &size, MaxFontPt)) {
                error(S("font 语句应为：font <字号> [字体名]（字号最大 %1 磅）").arg(MaxFontPt));
                return;
            }
            // The rest of the line is the family name, so it may contain blanks. Without one it
            // stays empty, and the font is chosen when the page is laid out.
            const QString family = words.mid(1).join(QLatin1Char(' '));
            // Before the first page the statement sets the template's default; later it changes
            // only the elements that follow on the same page. With "font 9", page 1, "font 14" and
            // page 2, the elements after "font 14" are 14 pt and those of page 2 are 9 pt again.
            if (m_result.tmpl.pages.isEmpty()) {
                m_result.tmpl.fontSize = size;
                m_result.tmpl.fontFamily = family;
            }
            m_fontSize = size;
            m_fontFamily = family;
        } else if (keyword == QLatin1String("page")) {
            Page p;
            bool ok = false;
            p.number = words.value(0).toInt(&ok);
            if (texts != 0 || !ok || p.number < 1) {
                error(S("page 语句应为：page <页号> [width=<毫米>] [height=<毫米>]"));
                return;
            }
            for (const QString &w : words.mid(1)) {
                // Points at the field the option sets, and so also tells which upper limit applies
                // below.
                double *target = w.startsWith(QLatin1String("width="))    ? &p.widthMm
                                 : w.startsWith(QLatin1String("height=")) ? &p.heightMm
                                                                          : nullptr;
                if (!target) {
                    error(S("无法识别的页面选项：") + w);
                    return;
                }
                const double most = target == &p.widthMm ? MaxPageWidthMm : MaxPageHeightMm;
                if (!positiveNumber(w.mid(w.indexOf(QLatin1Char('=')) + 1), target, most)) {
                    error(S("无法识别的页面选项：") + w + S("（宽度最大 %1 毫米，高度最大 %2 毫米）").arg(MaxPageWidthMm).arg(MaxPageHeightMm));
                    return;
                }
            }
            // Page numbers must be unique because Template::page returns the first match, and a
            // second page of that number could not be reached by it. The new page is added only
            // after all checks, so a refused one leaves no trace.
            for (const Page &other : m_result.tmpl.pages) {
                if (other.number == p.number) {
                    error(QStringLiteral("第 %1 页重复定义。").arg(p.number));
                    return;
                }
            }
            m_result.tmpl.pages << p;
            m_fontSize = m_result.tmpl.fontSize;
            m_fontFamily = m_result.tmpl.fontFamily;
        } else if (keyword == QLatin1String("text") || keyword == QLatin1String("pair")) {
            Element e;
            e.kind = keyword == QLatin1String("text") ? Element::Text : Element::Pair;
            const int wanted = e.kind == Element::Text ? 1 : 2;
            if (texts != wanted) {
                error(e.kind == Element::Text ? S("text 语句应为：text [选项] | 文字")
                                              : S("pair 语句应为：pair [选项] | 左侧文字 | 右侧文字"));
                return;
            }
            // A pair takes no alignment, as its texts are fixed to the left and right edges.
            const QSet<QString> allowed = e.kind == Element::Text
                                              ? QSet<QString>{QStringLiteral("align"), QStringLiteral("bold"), QStringLiteral("size")}
                                              : QSet<QString>{QStringLiteral("bold"), QStringLiteral("size")};
            if (!options(words, e, allowed)) return;
            e.text = partText(parts.at(1));
            if (wanted == 2) e.text2 = partText(parts.at(2));
            add(e);
        } else if (keyword == QLatin1String("rule") || keyword == QLatin1String("space")) {
            Element e;
            e.kind = keyword == QLatin1String("rule") ? Element::Rule : Element::Space;
            if (texts != 0) {
                error(keyword + S(" 语句后不能有文字。"));
                return;
            }
            if (e.kind == Element::Rule) {
                if (!options(words, e, {QStringLiteral("solid")})) return;
            } else if (!words.isEmpty()) {
                if (words.size() != 1 || !positiveNumber(words.first(), &e.spaceMm, MaxPageHeightMm)) {
                    error(S("space 语句应为：space [毫米]（最大 %1 毫米）").arg(MaxPageHeightMm));
                    return;
                }
            }
            add(e);
        } else if (keyword == QLatin1String("table")) {
            Element e;
            e.kind = Element::Table;
            if (texts != 0 || words.isEmpty() || !isName(words.first())) {
                error(S("table 语句应为：table <数据集> [noheader] [bold] [size=<字号>]"));
                return;
            }
            e.dataSet = words.takeFirst();
            if (!options(words, e, {QStringLiteral("noheader"), QStringLiteral("bold"), QStringLiteral("size")})) return;
            // The table must be on the page before m_table is set, because each column statement
            // appends to the last element of the last page. If it was refused, no table is open
            // and its column lines are reported too.
            if (!add(e)) return;
            m_table = true;
            m_tableLine = m_line;
        } else if (keyword == QLatin1String("column")) {
            if (!m_table) {
                error(S("column 语句只能写在 table 与 end 之间。"));
                return;
            }
            Column c;
            if (texts > 1 || words.isEmpty() || !isName(words.first())) {
                error(S("column 语句应为：column <字段> [w=<宽度比例>] [left|center|right] [money] | 标题"));
                return;
            }
            c.field = words.takeFirst();
            // A repeated option is allowed and the last one counts. The w= value is a share
            // relative to the other columns, not a size in millimetres.
            for (const QString &w : words) {
                if (w == QLatin1String("left")) c.align = Align::Left;
                else if (w == QLatin1String("center")) c.align = Align::Center;
                else if (w == QLatin1String("right")) c.align = Align::Right;
                else if (w == QLatin1String("money")) c.money = true;
                else if (!(w.startsWith(QLatin1String("w=")) && positiveNumber(w.mid(2), &c.weight, MaxColumnWeight))) {
                    error(S("无法识别的选项：") + w);
                    return;
                }
            }
            // The caption is optional; without it the header cell is empty.
            if (texts == 1) c.caption = partText(parts.at(1));
            // This element is the open table: add put it there, and a statement that could add
            // another element or page first clears m_table.
            m_result.tmpl.pages.last().elements.last().columns << c;
        } else if (keyword == QLatin1String("end")) {
            if (!m_table) {
                error(S("end 之前没有 table。"));
                return;
            }
            m_table = false;
            // Checked only at end, as the columns arrive one line at a time after the table itself
            // was added.
            if (m_result.tmpl.pages.last().elements.last().columns.isEmpty()) error(m_tableLine, S("表格没有列。"));
        } else {
            error(S("无法识别的语句：") + keyword);
        }
    }

    // Puts the element on the current page with its line number and the font in force. An own
    // size= is kept; otherwise the current size is copied, so a later font statement does not
    // change elements already added.
    bool add(Element e)
    {
        Page *p = currentPage();
        if (!p) return false;
        e.line = m_line;
        e.fontFamily = m_fontFamily;
        if (e.fontSize <= 0) e.fontSize = m_fontSize;
        p->elements << e;
        return true;
    }

    ParseResult m_result;
    int m_line = 0;
    // True from an accepted table statement to its end; meanwhile the last element of the last
    // page is that table.
    bool m_table = false;
    int m_tableLine = 0;
    double m_fontSize = 9;
    QString m_fontFamily;
};

QList<Variable> V(std::initializer_list<std::pair<const char *, const char *>> list)
{
    QList<Variable> out;
    for (const auto &[name, meaning] : list) out << Variable{QString::fromLatin1(name), S(meaning)};
    return out;
}
} // namespace

// Returns null when no page has the number. The pointer goes into the template's own list, so it
// must not outlive the template or a change to its pages.
const Page *Template::page(int number) const
{
    for (const Page &p : pages)
        if (p.number == number) return &p;
    return nullptr;
}

ParseResult Parse(const QString &text)
{
    Parser parser;
    return parser.run(text);
}

ParseResult Load(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened gives a default result without a message from here, unlike one
    // that is not UTF-8, which is reported as an error.
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(f.readAll());
    // The decoder converts while the QString above is being made, so errors can be asked for only
    // after that line.
    if (decode.hasError()) {
        ParseResult r;
        r.errors << S("模板文件不是 UTF-8 文本。");
        return r;
    }
    return Parse(text);
}

// Finds the column by its field name. An unknown field, a row out of range or a row with too few
// values gives an invalid QVariant instead of failing.
QVariant DataSet::value(int row, const QString &field) const
{
    const qsizetype column = fields.indexOf(field);
    if (column < 0 || row < 0 || row >= rows.size()) return {};
    return rows.at(row).value(column);
}

// Works in one pass and does not look at inserted values again, so brackets or backslashes in a
// customer's name print as they are. A variable without a value becomes empty text. A backslash
// makes the next character literal: "\[CARDNO]" prints as "[CARDNO]".
QString Substitute(const QString &text, const QHash<QString, QString> &variables)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            out += text.at(++i);
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            const QString name = close < 0 ? QString() : text.mid(i + 1, close - i - 1);
            // When the brackets hold no valid name only the opening one is copied, and reading
            // goes on right after it. With CARDNO set to 1001, "[[CARDNO]]" therefore gives
            // "[1001]".
            if (isName(name)) {
                out += variables.value(name);
                i = close;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString CellText(const QVariant &value, bool money)
{
    // Money as every grid, footer and print shows the same figure.
    return Rounding::ShownText(value, money ? Rounding::MoneyFormat : QString());
}

// Collects each variable and each field once, in the order they first appear. It reads the
// unresolved texts, where the pattern leaves out a bracket that follows a backslash.
References Referenced(const Template &tmpl)
{
    References refs;
    static const QRegularExpression ref(QStringLiteral("(?<!\\\\)\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    auto scan = [&](const QString &text) {
        auto it = ref.globalMatch(text);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            if (!refs.variables.contains(name)) refs.variables << name;
        }
    };
    for (const Page &p : tmpl.pages) {
        for (const Element &e : p.elements) {
            scan(e.text);
            scan(e.text2);
            if (e.kind != Element::Table) continue;
            // Creates the entry even for a table without columns, so its data set is still
            // checked. Several tables on one data set share the entry.
            QStringList &fields = refs.fields[e.dataSet];
            for (const Column &c : e.columns) {
                scan(c.caption);
                if (!fields.contains(c.field)) fields << c.field;
            }
        }
    }
    return refs;
}

// The variables a template may use, grouped by heading. UnknownNames accepts only these, so a new
// variable has to be added here too or templates using it are reported. The list is built on the
// first call and lives as long as the program, so references to it stay valid.
const QList<VariableGroup> &VariableGroups()
{
    static const QList<VariableGroup> groups{
        {S(" 表头"), V({{"D_NAME", "店名"},
                        {"D_DATE", "单据日期时间"},
                        {"CARDNO", "会员卡号"},
                        {"D_KYE", "卡余额或票据金额"},
                        {"D_KJF", "卡积分"},
                        {"D_KNAME", "顾客姓名"},
                        {"D_SYMAN", "操作员"},
                        {"D_DNO", "单号"},
                        {"D_KYC", "剩余次数"}})},
        {S(" 表尾"), V({{"D_HJ", "合计金额"},
                        {"D_XJ", "现金支付"},
                        {"D_XY", "银行卡支付"},
                        {"D_HY", "会员卡支付"},
                        {"D_ZL", "找零"},
                        {"D_DJ", "代金券支付"}})},
        {S(" 广告"), V({{"AD1", "小票广告语1"},
                        {"AD2", "小票广告语2"},
                        {"AD3", "小票广告语3"},
                        {"D_ADDR", "店铺地址"},
                        {"D_TEL", "店铺电话"}})},
        {S(" 票据"), V({{"D_TITLE", "票据标题"},
                        {"D_CM", "附属卡存入金额"},
                        {"D_ZC", "主卡转出金额"},
                        {"D_YH", "银行卡还款"}})},
        {S(" 员工业绩"), V({{"D_YNAME", "员工姓名"}, {"D_PERIOD", "统计日期"}})}};
    return groups;
}

// The data sets and fields a template may use. The names have to match the keys and field names of
// the supplied data exactly, including case, because the lookups compare them as text.
const QList<DataSetInfo> &DataSets()
{
    static const QList<DataSetInfo> sets{
        {QStringLiteral("frxDB_FWCPS"), S("收银单明细"),
         V({{"FW", "项目名称"},
            {"CP_COU", "数量"},
            {"CP_JG", "单价"},
            {"CP_YH", "折扣"},
            {"CP_HJ", "金额"},
            {"TC1", "提成"}})},
        {QStringLiteral("frxDB_FWCPS1"), S("员工留底明细 / 办卡销售员工"),
         V({{"FW", "项目名称"},
            {"CP_COU", "数量"},
            {"CP_YH", "折扣"},
            {"TM", "员工"},
            {"CP_HJ", "金额"},
            {"TC1", "提成"},
            {"YNAME", "销售员工"},
            {"YTC", "员工提成"}})},
        {QStringLiteral("frxDB_K_JC"), S("会员计次项目"), V({{"JCXM", "计次项目"}, {"YC", "剩余次数"}})},
        {QStringLiteral("frxDB_YJ"), S("员工业绩"), V({{"XMMC", "项目名称"}, {"YJ", "业绩"}})}};
    return sets;
}

// Returns one text for each name that is not in the lists, marked as variable, data set or field;
// an empty list means that all names are known. A known name can still be without a value on a
// given ticket and then prints as empty.
QStringList UnknownNames(const Template &tmpl)
{
    QSet<QString> variables;
    for (const VariableGroup &g : VariableGroups())
        for (const Variable &v : g.variables) variables.insert(v.name);
    QStringList unknown;
    const References refs = Referenced(tmpl);
    for (const QString &v : refs.variables)
        if (!variables.contains(v)) unknown << S("变量 ") + v;
    for (auto it = refs.fields.cbegin(); it != refs.fields.cend(); ++it) {
        const DataSetInfo *info = nullptr;
        for (const DataSetInfo &d : DataSets())
            if (d.name == it.key()) info = &d;
        // An unknown data set is reported once and its fields are passed over, as there is no list
        // to compare them with.
        if (!info) {
            unknown << S("数据集 ") + it.key();
            continue;
        }
        for (const QString &f : it.value()) {
            bool known = false;
            for (const Variable &v : info->fields) known = known || v.name == f;
            if (!known) unknown << S("字段 ") + it.key() + QLatin1Char('.') + f;
        }
    }
    return unknown;
}

// The smallest useful start for a template: the opening line, a default font and an A4 page. It
// has no elements yet, so the layout shows it as one blank sheet.
QString NewTemplateText()
{
    return QStringLiteral("SALON-TICKET 1\nfont 10\npage 1 width=210 height=297\n");
}
} // namespace Ticket
