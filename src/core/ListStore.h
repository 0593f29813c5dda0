#pragma once
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3_stmt;

// The rows of a list, held about as compactly as SQLite hands them over:
// per cell a kind and eight bytes (a whole number, a real, or where the text
// or blob lies), texts (as the driver reads them, in UTF-8) and blobs in one
// arena, records in blocks so that growing never copies what was read. A
// value becomes a QVariant only when asked, typed as Qt's SQLite driver types
// it. Any value of another shape (a QDate, an int, a null QString in a valid
// variant) is kept as it was given, beside the cells.
//
// A record also carries its edit state; the values as loaded are kept only
// for the records that were changed.
class ListStore
{
public:
    enum Kind : quint8 { Invalid, Null, Int, Real, Text, Blob, Other };
    enum class State : quint8 { Clean, New, Modified, Deleted };

    explicit ListStore(const QStringList &fieldNames = {});
    ListStore(const ListStore &) = delete;
    ListStore &operator=(const ListStore &) = delete;

    int width() const { return int(m_names.size()); }
    const QStringList &fieldNames() const { return m_names; }
    // The index of an upper-case field name, -1 when the statement has none.
    int fieldIndex(const QString &upperName) const { return m_fields.value(upperName, -1); }
    qsizetype size() const { return qsizetype(m_states.size()); }

    // A new record of empty values (QVariant()); returns its index.
    qint32 addRecord(State state = State::Clean);
    // A record read from the current row of a statement, every column.
    void addRow(sqlite3_stmt *st);
    void setValue(qint32 record, int field, const QVariant &value);

    QVariant value(qint32 record, int field) const;
    Kind kind(qint32 record, int field) const { return Kind(block(record).kinds[slot(record, field)]); }
    // The cell as a number, as QVariant::toDouble(&ok) reads it; false for a
    // null or a value that is no number.
    bool number(qint32 record, int field, double *out) const;
    // The cell as QVariant::toDouble() gives it (0 for no number).
    double toDouble(qint32 record, int field) const;
    // The cell as QVariant::toString() gives it.
    QString toString(qint32 record, int field) const;
    bool isNull(qint32 record, int field) const;
    // A cell as it is held, read without making a QVariant: the number of an
    // Int or Real cell (bits: the whole number, or the bits of the double),
    // the UTF-8 bytes of a Text cell or the bytes of a Blob. Two cells of the
    // same kind, bits and bytes hold the same value.
    struct Raw
    {
        Kind kind = Invalid;
        quint64 bits = 0;
        QByteArrayView bytes;
        double real() const;
    };
    Raw raw(qint32 record, int field) const;
    // Whether two records hold the same value in the field: the same kind and
    // the same number or bytes (values kept as given compare as QVariants).
    bool sameCell(qint32 a, qint32 b, int field) const;

    State state(qint32 record) const { return State(m_states[size_t(record)]); }
    void setState(qint32 record, State state) { m_states[size_t(record)] = quint8(state); }
    // Keeps the record's values as they are now as its loaded ones (before a
    // first change); no copy is kept for a record that already has one.
    void keepOriginal(qint32 record);
    // The loaded value of a changed record; the present value otherwise
    // (an invalid QVariant for a new record).
    QVariant original(qint32 record, int field) const;
    bool hasOriginal(qint32 record) const { return m_originals.contains(record); }
    // The changed record takes its loaded values again.
    void restoreOriginal(qint32 record);
    // The present values become the loaded ones.
    void dropOriginal(qint32 record) { m_originals.remove(record); }
    void dropOriginals() { m_originals.clear(); }

    // Bytes held, for the benchmark: cells, arena, kept values.
    qsizetype bytes() const;

private:
    static constexpr int BlockShift = 9; // 512 records a block
    static constexpr qint32 BlockRows = 1 << BlockShift;
    static constexpr int ChunkBits = 20;  // arena chunks of at most 1 MB
    static constexpr qsizetype ChunkMax = qsizetype(1) << ChunkBits;
    static constexpr qsizetype ArenaLimit = ChunkMax / 4; // longer values are kept as given
    struct Block
    {
        std::unique_ptr<quint64[]> cells;
        std::unique_ptr<quint8[]> kinds;
    };
    const Block &block(qint32 record) const { return m_blocks[size_t(record >> BlockShift)]; }
    qsizetype slot(qint32 record, int field) const
    {
        return qsizetype(field) * BlockRows + (record & (BlockRows - 1));
    }
    qint32 newRecord(State state);
    // Copies bytes into the arena: the cell's payload (chunk, offset, length).
    quint64 store(const char *data, qsizetype length);
    QByteArrayView bytesOf(quint64 payload) const;
    quint64 keep(const QVariant &value);
    void setCell(qint32 record, int field, Kind kind, quint64 payload);

    QStringList m_names;
    QHash<QString, int> m_fields;
    std::vector<Block> m_blocks;
    std::vector<quint8> m_states;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    qsizetype m_chunkSize = 0, m_chunkFill = 0;
    qsizetype m_arenaBytes = 0; // allocated
    std::vector<QVariant> m_others;
    QHash<qint32, QVariantList> m_originals;
};
