#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Set.ini as the shop keeps it: written by the program, or by hand in any
// editor (a Chinese Windows editor saves GB18030). A value is the text after
// the first '=' of its line (blanks around it and one pair of enclosing
// quotes dropped; commas and everything else kept). Sections and keys
// compare without case; lines starting with ';' or '#' are comments.
//
// Writing changes one key's line and nothing else: every other line and
// byte stays as it was, and the file keeps its encoding (a file that is not
// UTF-8 is GB18030), so that no other value reads differently after a write.
namespace IniFile {

// Whether the bytes are read as GB18030: some line holds bytes that are not
// UTF-8. A character cut short at the end of a line does not count (the
// file stays UTF-8, the cut character reads as U+FFFD).
bool IsGb18030(const QByteArray &file);

// The value of section/key; nothing when the file has no such key.
std::optional<QString> Value(const QByteArray &file, const QString &section, const QString &key);

// The file with section/key set to `value`: the key's line rewritten after
// its '=', or a new line at the end of the section, or a new section at the
// end of the file. Line breaks in the value become blanks. A GB18030 file
// that would read as UTF-8 after the change gets a comment line in GB18030
// at its end, so it stays GB18030.
QByteArray WithValue(const QByteArray &file, const QString &section, const QString &key, const QString &value);

} // namespace IniFile
