#include "core/ListStore.h"

#include <QStringDecoder>
#include <QVarLengthArray>
#include <cstring>
#include <sqlite3.h>

namespace {
constexpr int LengthBits = 20;
constexpr int OffsetBits = 20;
constexpr quint64 LengthMask = (quint64(1) << LengthBits) - 1;
constexpr quint64 OffsetMask = (quint64(1) << OffsetBits) - 1;

quint64 bitsOf(double x)
{
    quint64 u;
    std::memcpy(&u, &x, sizeof u);
    return u;
}

double doubleOf(quint64 u)
{
    double x;
    std::memcpy(&x, &u, sizeof x);
    return x;
}

// UTF-8 bytes read as QString::toDouble reads their text, without making
// the QString.
double textNumber(QByteArrayView utf8, bool *ok)
{
    QVarLengthArray<char16_t, 64> buffer(utf8.size());
    qsizetype n = 0;
    bool ascii = true;
    for (const char c : utf8) {
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
        buffer[n++] = char16_t(uchar(c));
    }
    if (!ascii) {
        // A byte-order mark at the start is a character of the text, as in
        // the driver's QString: QString::toDouble refuses it.
        QStringDecoder decode(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        buffer.resize(decode.requiredSpace(utf8.size()));
        n = decode.appendToBuffer(reinterpret_cast<QChar *>(buffer.data()), utf8) -
            reinterpret_cast<QChar *>(buffer.data());
    }
    return QStringView(buffer.data(), n).toDouble(ok);
}

// Whether SQLite hands these bytes to the driver as their plain UTF-8
// reading: well-formed UTF-8 (no overlong form, surrogate, stray or missing
// continuation byte, nothing beyond U+10FFFF) without U+FFFE or U+FFFF, which
// SQLite's conversion to UTF-16 turns into U+FFFD. Any other bytes are read
// through SQLite's own conversion.
bool plainUtf8(const uchar *p, qsizetype length)
{
    const uchar *const end = p + length;
    constexpr quint64 HighBits = 0x8080808080808080ull;
    auto word = [](const uchar *q, auto type) {
        decltype(type) w;
        std::memcpy(&w, q, sizeof w);
        return quint64(w);
    };
    // Most texts are ASCII (dates, numbers, codes): their bytes are read a
    // word at a time, the last word overlapping the one before.
    quint64 high = 0;
    if (length >= 8) {
        for (const uchar *q = p; q < end - 8; q += 8) high |= word(q, quint64());
        high |= word(end - 8, quint64());
    } else if (length >= 4) {
        high = word(p, quint32()) | word(end - 4, quint32());
    } else if (length > 0) {
        high = p[0] | p[length / 2] | end[-1];
    }
    if (!(high & HighBits)) return true;
    auto tails = [](const uchar *q, int n) {
        for (int i = 1; i < n; ++i)
            if ((q[i] & 0xC0) != 0x80) return false;
        return true;
    };
    for (;;) {
        // A run of ASCII, eight bytes at a time.
        while (end - p >= 8 && !(word(p, quint64()) & HighBits)) p += 8;
        while (p < end && *p < 0x80) ++p;
        if (p == end) return true;
        // A run of longer sequences; most are three bytes (CJK).
        do {
            const uchar c = *p;
            if (c >= 0xE0 && c < 0xF0) {
                if (end - p < 3 || !tails(p, 3)) return false;
                if (c == 0xE0 ? p[1] < 0xA0 : c == 0xED ? p[1] > 0x9F : c == 0xEF && p[1] == 0xBF && p[2] >= 0xBE)
                    return false;
                p += 3;
            } else if (c >= 0xC2 && c < 0xE0) {
                if (end - p < 2 || !tails(p, 2)) return false;
                p += 2;
            } else if (c >= 0xF0 && c < 0xF5) {
                if (end - p < 4 || !tails(p, 4)) return false;
                if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)) return false;
                p += 4;
            } else {
                return false;
            }
        } while (p < end && *p >= 0x80);
    }
}

// A text as the driver reads it: through SQLite's conversion to UTF-16.
QString driverText(sqlite3_stmt *st, int column)
{
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(st, column));
    return QString(text, sqlite3_column_bytes16(st, column) / qsizetype(sizeof(QChar)));
}

// Stored UTF-8 bytes as the QString they were stored from. QString::fromUtf8
// drops a byte-order mark at the start; here it stays a character.
QString textOf(QByteArrayView utf8)
{
    if (utf8.isEmpty()) return QStringLiteral("");
    if (!utf8.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(utf8);
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decode(utf8);
}
} // namespace

ListStore::ListStore(const QStringList &fieldNames) : m_names(fieldNames)
{
    for (int i = 0; i < m_names.size(); ++i) m_fields.insert(m_names[i].toUpper(), i);
}

qint32 ListStore::newRecord(State state)
{
    const auto record = qint32(m_states.size());
    if ((record & (BlockRows - 1)) == 0) {
        const size_t cells = size_t(width()) * size_t(BlockRows);
        m_blocks.push_back({std::make_unique_for_overwrite<quint64[]>(cells), std::make_unique_for_overwrite<quint8[]>(cells)});
    }
    m_states.push_back(quint8(state));
    return record;
}

qint32 ListStore::addRecord(State state)
{
    const qint32 record = newRecord(state);
    for (int f = 0; f < width(); ++f) setCell(record, f, Invalid, 0);
    return record;
}

void ListStore::setCell(qint32 record, int field, Kind kind, quint64 payload)
{
    Block &b = m_blocks[size_t(record >> BlockShift)];
    const qsizetype s = slot(record, field);
    b.kinds[s] = kind;
    b.cells[s] = payload;
}

quint64 ListStore::store(const char *data, qsizetype length)
{
    // An empty value takes no room: its offset could be one past a full
    // chunk, which the payload cannot carry.
    if (!length) return 0;
    if (m_chunks.empty() || m_chunkFill + length > m_chunkSize) {
        m_chunkSize = std::max(std::min(m_chunkSize ? m_chunkSize * 2 : qsizetype(4096), ChunkMax), length);
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size_t(m_chunkSize)));
        m_arenaBytes += m_chunkSize;
        m_chunkFill = 0;
    }
    std::memcpy(m_chunks.back().get() + m_chunkFill, data, size_t(length));
    const quint64 payload = (quint64(m_chunks.size() - 1) << (OffsetBits + LengthBits)) |
                            (quint64(m_chunkFill) << LengthBits) | quint64(length);
    m_chunkFill += length;
    return payload;
}

QByteArrayView ListStore::bytesOf(quint64 payload) const
{
    if (!(payload & LengthMask)) return {};
    const char *chunk = m_chunks[size_t(payload >> (OffsetBits + LengthBits))].get();
    return QByteArrayView(chunk + ((payload >> LengthBits) & OffsetMask), qsizetype(payload & LengthMask));
}

quint64 ListStore::keep(const QVariant &value)
{
    m_others.push_back(value);
    return m_others.size() - 1;
}

void ListStore::addRow(sqlite3_stmt *st)
{
    const qint32 record = newRecord(State::Clean);
    Block &b = m_blocks[size_t(record >> BlockShift)];
    const qsizetype at = record & (BlockRows - 1);
    const int n = width();
    for (int f = 0; f < n; ++f) {
        const qsizetype s = qsizetype(f) * BlockRows + at;
        switch (sqlite3_column_type(st, f)) {
        case SQLITE_INTEGER:
            b.kinds[s] = Int;
            b.cells[s] = quint64(sqlite3_column_int64(st, f));
            break;
        case SQLITE_FLOAT:
            b.kinds[s] = Real;
            b.cells[s] = bitsOf(sqlite3_column_double(st, f));
            break;
        case SQLITE_NULL:
            b.kinds[s] = Null;
            b.cells[s] = 0;
            break;
        case SQLITE_BLOB: {
            const char *data = static_cast<const char *>(sqlite3_column_blob(st, f));
            const qsizetype length = sqlite3_column_bytes(st, f);
            if (length > ArenaLimit) {
                b.kinds[s] = Other;
                b.cells[s] = keep(QByteArray(data, length));
            } else {
                b.kinds[s] = Blob;
                b.cells[s] = store(data, length);
            }
            break;
        }
        default: {
            // The driver reads a text through SQLite's conversion to UTF-16;
            // bytes whose plain UTF-8 reading is the same are kept as they
            // are, others as the driver's text in UTF-8. The first row has
            // been converted by the driver already.
            const auto *text = sqlite3_column_text(st, f);
            const qsizetype length = sqlite3_column_bytes(st, f);
            if (length > ArenaLimit) {
                b.kinds[s] = Other;
                b.cells[s] = keep(driverText(st, f));
            } else if (plainUtf8(text, length)) {
                b.kinds[s] = Text;
                b.cells[s] = store(reinterpret_cast<const char *>(text), length);
            } else {
                // At most three bytes for each byte read: within a chunk.
                const QByteArray utf8 = driverText(st, f).toUtf8();
                b.kinds[s] = Text;
                b.cells[s] = store(utf8.constData(), utf8.size());
            }
        }
        }
    }
}

void ListStore::setValue(qint32 record, int field, const QVariant &value)
{
    if (!value.isValid()) return setCell(record, field, Invalid, 0);
    const int type = value.typeId();
    if (value.isNull()) {
        // Only the driver's NULL (a QString-typed null) has a kind of its own.
        if (type == QMetaType::QString) return setCell(record, field, Null, 0);
        return setCell(record, field, Other, keep(value));
    }
    switch (type) {
    case QMetaType::LongLong:
        return setCell(record, field, Int, quint64(value.toLongLong()));
    case QMetaType::Double:
        return setCell(record, field, Real, bitsOf(value.toDouble()));
    case QMetaType::QString: {
        const QString *s = static_cast<const QString *>(value.constData());
        // A null text and one that UTF-8 cannot carry (a lone surrogate)
        // stay as they were given.
        if (s->isNull() || !s->isValidUtf16()) break;
        const QByteArray utf8 = s->toUtf8();
        if (utf8.size() > ArenaLimit) break;
        return setCell(record, field, Text, store(utf8.constData(), utf8.size()));
    }
    case QMetaType::QByteArray: {
        // An empty blob reads back as the driver gives it: a null QByteArray.
        const QByteArray *a = static_cast<const QByteArray *>(value.constData());
        if ((a->isEmpty() && !a->isNull()) || a->size() > ArenaLimit) break;
        return setCell(record, field, Blob, store(a->constData(), a->size()));
    }
    default:
        break;
    }
    setCell(record, field, Other, keep(value));
}

QVariant ListStore::value(qint32 record, int field) const
{
    const Block &b = block(record);
    const qsizetype s = slot(record, field);
    const quint64 p = b.cells[s];
    switch (Kind(b.kinds[s])) {
    case Invalid:
        return {};
    case Null:
        return QVariant(QMetaType::fromType<QString>());
    case Int:
        return QVariant(qlonglong(p));
    case Real:
        return QVariant(doubleOf(p));
    case Text:
        return QVariant(textOf(bytesOf(p)));
    case Blob: {
        const QByteArrayView blob = bytesOf(p);
        return QVariant(blob.isEmpty() ? QByteArray() : blob.toByteArray());
    }
    case Other:
        return m_others[size_t(p)];
    }
    return {};
}

ListStore::Raw ListStore::raw(qint32 record, int field) const
{
    const Block &b = block(record);
    const qsizetype s = slot(record, field);
    Raw r;
    r.kind = Kind(b.kinds[s]);
    switch (r.kind) {
    case Int:
    case Real: r.bits = b.cells[s]; break;
    case Text:
    case Blob: r.bytes = bytesOf(b.cells[s]); break;
    case Other: r.bits = b.cells[s]; break;
    default: break;
    }
    return r;
}

double ListStore::Raw::real() const
{
    return doubleOf(bits);
}

bool ListStore::isNull(qint32 record, int field) const
{
    const Kind k = kind(record, field);
    if (k == Invalid || k == Null) return true;
    if (k == Other) return value(record, field).isNull();
    return false;
}

bool ListStore::sameCell(qint32 a, qint32 b, int field) const
{
    const Block &x = block(a), &y = block(b);
    const qsizetype sa = slot(a, field), sb = slot(b, field);
    const Kind k = Kind(x.kinds[sa]);
    if (k != Kind(y.kinds[sb])) return false;
    switch (k) {
    case Invalid:
    case Null:
        return true;
    case Int:
    case Real:
        return x.cells[sa] == y.cells[sb];
    case Text:
    case Blob:
        return bytesOf(x.cells[sa]) == bytesOf(y.cells[sb]);
    case Other:
        return false;
    }
    return false;
}

bool ListStore::number(qint32 record, int field, double *out) const
{
    const Block &b = block(record);
    const qsizetype s = slot(record, field);
    const quint64 p = b.cells[s];
    bool ok = false;
    switch (Kind(b.kinds[s])) {
    case Invalid:
    case Null:
        *out = 0;
        return false;
    case Int:
        *out = double(qlonglong(p));
        return true;
    case Real:
        *out = doubleOf(p);
        return true;
    case Text:
        *out = textNumber(bytesOf(p), &ok);
        return ok;
    case Blob:
    case Other: {
        const QVariant v = value(record, field);
        *out = v.toDouble(&ok);
        return ok && !v.isNull();
    }
    }
    return false;
}

double ListStore::toDouble(qint32 record, int field) const
{
    const Kind k = kind(record, field);
    if (k == Blob || k == Other) return value(record, field).toDouble();
    double x = 0;
    number(record, field, &x);
    return x;
}

QString ListStore::toString(qint32 record, int field) const
{
    const Block &b = block(record);
    const qsizetype s = slot(record, field);
    switch (Kind(b.kinds[s])) {
    case Invalid:
    case Null:
        return {};
    case Int:
        return QString::number(qlonglong(b.cells[s]));
    case Text:
        return textOf(bytesOf(b.cells[s]));
    default:
        return value(record, field).toString();
    }
}

void ListStore::keepOriginal(qint32 record)
{
    if (m_originals.contains(record)) return;
    QVariantList values;
    values.reserve(width());
    for (int f = 0; f < width(); ++f) values << value(record, f);
    m_originals.insert(record, values);
}

QVariant ListStore::original(qint32 record, int field) const
{
    const auto it = m_originals.constFind(record);
    if (it != m_originals.cend()) return it->value(field);
    if (state(record) == State::New) return {};
    return value(record, field);
}

void ListStore::restoreOriginal(qint32 record)
{
    const auto it = m_originals.constFind(record);
    if (it == m_originals.cend()) return;
    const QVariantList values = *it;
    for (int f = 0; f < width(); ++f) setValue(record, f, values.value(f));
    m_originals.remove(record);
}

qsizetype ListStore::bytes() const
{
    return qsizetype(m_blocks.size()) * BlockRows * width() * 9 + qsizetype(m_states.size()) + m_arenaBytes +
           qsizetype(m_others.size() * sizeof(QVariant));
}
