#pragma once
// Password digests made once, ahead, for the test users: hashing one costs a
// tenth of a second, so fixtures store these instead of calling Digest().
#include <QString>

namespace UserDigests {
// "admin1"
inline QString Admin()
{
    return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$5CUl3WWYBYif44NdfatJtg$"
                          "OjZnUs1MSJ9qMFsxrFODKdDbxAg5G6MnJI1ylTIKOpM");
}
// "c123"
inline QString Cashier()
{
    return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$fyXoHDLYSwqKPbkQ+uqChw$"
                          "pl/b4iEOQanw6Bwk0ymiQNr6GzInWNPdaS77WB+mBbw");
}
// "0101", the cashier's security answer
inline QString CashierAnswer()
{
    return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$dGVLDmbRIpeq1GuKxAeNWQ$"
                          "utQM0W2CTwApZbePt6Gy1MBNpwOmhS616CKLRQt95vk");
}
// "s9"
inline QString Stylist()
{
    return QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$dJOWU7vE3O8GU2H6XPtHeg$"
                          "1Bmw+p+FLPYYoP19dtvCjWqjmIf+FtZUPR1xtVat9DU");
}
} // namespace UserDigests
