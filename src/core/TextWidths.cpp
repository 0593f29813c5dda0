#include "core/TextWidths.h"

double TextWidths::operator()(const QString &text)
{
    double width = 0;
    for (QChar ch : text) {
        // A character outside the basic plane is measured with its text.
        if (ch.isSurrogate()) return m_fm.horizontalAdvance(text);
        auto found = m_advances.constFind(ch.unicode());
        if (found == m_advances.constEnd()) found = m_advances.insert(ch.unicode(), m_fm.horizontalAdvance(ch));
        width += *found;
    }
    return width;
}
