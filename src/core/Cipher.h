#pragma once
#include <QString>

// The storage form of display texts that the program keeps out of plain view
// (window titles, the About texts, the web-panel address): hex digit pairs,
// each byte XOR-ed with an 8-byte key built into the program. This only hides
// display texts; it protects nothing and must never hold a password.
namespace Cipher {
QString encipher(const QString &plain);
// Reads the pairs in order; an odd last digit is ignored.
QString decipher(const QString &hex);
} // namespace Cipher
