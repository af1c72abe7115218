/*
 * Holds a user's name, pilot record and rights bits, built only through the static factories. The
 * constructor resizes the rights to Right::Highest + 1 bits, so a shorter stored set reads the
 * missing rights as not granted.
 */
#include "usersession.h"

namespace wg {

UserSession::UserSession(const QString& userName, const QString& pilotNo, const QBitArray& rights)
    : m_userName(userName)
    , m_pilotNo(pilotNo)
    , m_rights(rights)
{
    // The set reaches 39 and no further.
    m_rights.resize(Right::Highest + 1);
}

UserSession UserSession::unrestricted()
{
    return UserSession(QString(), QString(), QBitArray(Right::Highest + 1, true));
}

UserSession UserSession::withoutRights()
{
    return UserSession(QString(), QString(), QBitArray(Right::Highest + 1, false));
}

UserSession UserSession::loggedIn(const QString& userName, const QString& pilotNo, const QBitArray& rights)
{
    return UserSession(userName, pilotNo, rights);
}

bool UserSession::hasRight(int right) const
{
    return right >= 0 && right < m_rights.size() && m_rights.testBit(right);
}

} // namespace wg
