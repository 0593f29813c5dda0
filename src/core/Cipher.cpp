/*
 * Turns text into hex pairs and back. XOR with the same key byte undoes itself, so both directions
 * must count key positions from the first byte.
 */
#include "core/Cipher.h"

namespace {
constexpr unsigned char Key[8] = {0x56, 0x45, 0x56, 0x45, 0x53, 0x41, 0x4C, 0x4E};

int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}
} // namespace

QString Cipher::encipher(const QString &plain)
{
    // One character per byte: the texts are UTF-8 encoded first so that
    // Chinese texts survive, and deciphering decodes the bytes again.
    const QByteArray bytes = plain.toUtf8();
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]) ^ Key[i % 8];
        // Padding to two digits keeps the pairs aligned. A first byte 0x41 gives 0x41 ^ 0x56 =
        // 0x17, written "17".
        out += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString Cipher::decipher(const QString &hex)
{
    QByteArray bytes;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        // A character that is no hex digit ends the reading; the bytes before it are still
        // returned.
        if (hi < 0 || lo < 0) break;
        // The size before appending is this byte's index, the counterpart of i in encipher.
        bytes.append(static_cast<char>((hi * 16 + lo) ^ Key[bytes.size() % 8]));
    }
    return QString::fromUtf8(bytes);
}
