#include "core/IniFile.h"

#include <QList>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>

namespace IniFile {

namespace {

struct Line
{
    qsizetype start = 0; // first byte
    qsizetype end = 0;   // the byte after the line's text, before "\r\n" or "\n"
};

QList<Line> Lines(const QByteArray &file)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < file.size()) {
        qsizetype next = file.indexOf('\n', start);
        const qsizetype stop = next < 0 ? file.size() : next;
        qsizetype end = stop;
        if (end > start && file[end - 1] == '\r')
            --end;
        lines.append({start, end});
        start = next < 0 ? file.size() : next + 1;
    }
    return lines;
}

QString Decode(const QByteArray &bytes, bool gb18030)
{
    if (gb18030) {
        QStringDecoder decoder("GB18030");
        return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

QByteArray Encode(const QString &text, bool gb18030)
{
    if (gb18030) {
        QStringEncoder encoder("GB18030");
        return encoder.encode(text);
    }
    return text.toUtf8();
}

// What a line is: a section header, a key with its value, or neither.
struct Parsed
{
    enum Kind { Other, Section, Key } kind = Other;
    QString name;  // section or key
    QString value; // Key
    qsizetype equals = -1; // byte offset of the '=' in the line
};

Parsed Parse(const QByteArray &file, const Line &line, bool gb18030)
{
    const QByteArray bytes = file.mid(line.start, line.end - line.start);
    QString text = Decode(bytes, gb18030);
    if (line.start == 0 && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString trimmed = text.trimmed();
    Parsed p;
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return p;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 0) {
            p.kind = Parsed::Section;
            p.name = trimmed.mid(1, close - 1).trimmed();
        }
        return p;
    }
    // '=' never occurs inside a multi-byte character of UTF-8 or GB18030.
    const qsizetype equals = bytes.indexOf('=');
    if (equals < 0)
        return p;
    p.kind = Parsed::Key;
    p.equals = equals;
    const qsizetype textEquals = text.indexOf(QLatin1Char('='));
    p.name = text.left(textEquals).trimmed();
    QString value = text.mid(textEquals + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    p.value = value;
    return p;
}

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsGb18030(const QByteArray &file)
{
    // Line by line: a character cut at the end of a line (an editor or a
    // copy that stopped short) is no sign of another encoding, and a key
    // written later after that line must not turn the judgement round. Any
    // other byte that is not UTF-8 makes the file GB18030.
    for (const Line &line : Lines(file)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(QByteArrayView(file).sliced(line.start, line.end - line.start));
        if (utf8.hasError())
            return true;
    }
    return false;
}

std::optional<QString> Value(const QByteArray &file, const QString &section, const QString &key)
{
    const bool gb = IsGb18030(file);
    QString current;
    for (const Line &line : Lines(file)) {
        const Parsed p = Parse(file, line, gb);
        if (p.kind == Parsed::Section)
            current = p.name;
        else if (p.kind == Parsed::Key && Same(current, section) && Same(p.name, key))
            return p.value;
    }
    return std::nullopt;
}

namespace {
QByteArray Rewritten(const QByteArray &file, const QString &section, const QString &key, const QString &value)
{
    const bool gb = IsGb18030(file);
    QString written = value;
    written.replace(QLatin1String("\r\n"), QLatin1String(" "));
    written.replace(QLatin1Char('\n'), QLatin1Char(' '));
    written.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Blanks at the ends or enclosing quotes would be dropped on reading.
    if (written != written.trimmed() || (written.startsWith(QLatin1Char('"')) && written.endsWith(QLatin1Char('"'))
                                         && written.size() >= 2))
        written = QLatin1Char('"') + written + QLatin1Char('"');
    const QByteArray encoded = Encode(written, gb);
    const QByteArray newline = file.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    const QByteArray keyLine = Encode(key, gb) + '=' + encoded;

    QString current;
    bool inSection = false;
    qsizetype sectionEnd = -1; // the byte after the last key line of the section
    for (const Line &line : Lines(file)) {
        const Parsed p = Parse(file, line, gb);
        if (p.kind == Parsed::Section) {
            current = p.name;
            inSection = Same(current, section);
            if (inSection)
                sectionEnd = line.end;
        } else if (inSection && p.kind == Parsed::Key) {
            if (Same(p.name, key)) {
                QByteArray out = file;
                out.replace(line.start + p.equals + 1, line.end - line.start - p.equals - 1, encoded);
                return out;
            }
            sectionEnd = line.end;
        }
    }
    QByteArray out = file;
    if (sectionEnd >= 0) {
        out.insert(sectionEnd, newline + keyLine);
        return out;
    }
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += newline;
    out += '[' + Encode(section, gb) + ']' + newline + keyLine + newline;
    return out;
}

// A GB18030 file whose only bytes that are not UTF-8 were in the value just
// replaced would read as UTF-8 from then on: a comment in GB18030 keeps the
// file what it was, so that no other value reads differently.
QByteArray KeepingEncoding(const QByteArray &before, QByteArray after)
{
    if (!IsGb18030(before) || IsGb18030(after))
        return after;
    const QByteArray newline = after.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    if (!after.isEmpty() && !after.endsWith('\n'))
        after += newline;
    return after + Encode(QStringLiteral("; 本文件的编码：GB18030"), true) + newline;
}
} // namespace

QByteArray WithValue(const QByteArray &file, const QString &section, const QString &key, const QString &value)
{
    return KeepingEncoding(file, Rewritten(file, section, key, value));
}

} // namespace IniFile
