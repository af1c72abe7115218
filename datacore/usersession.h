#pragma once

#include "rights.h"

#include <QBitArray>
#include <QString>

namespace wg {

// Who is logged in and what he may do. Until a login restricts it every right is granted
// and nobody is named ("(unknown)" stamps the posts).
class UserSession {
public:
    // Nobody logged in, every right granted: access control is not active.
    static UserSession unrestricted();
    // Nobody logged in and no right at all: a login was refused or is under way.
    static UserSession withoutRights();
    // A logged-in user with the rights read from his record.
    static UserSession loggedIn(const QString& userName, const QString& pilotNo, const QBitArray& rights);

    QString userName() const { return m_userName; }
    // The user's own pilot record, empty when he has none.
    QString pilotNo() const { return m_pilotNo; }
    bool hasRight(int right) const;
    // The same user and rights, his pilot record renumbered.
    UserSession withPilotNo(const QString& pilotNo) const { return UserSession(m_userName, pilotNo, m_rights); }
    // Whether a user has logged in: access control is active.
    bool isLoggedIn() const { return !m_userName.isEmpty(); }

    friend bool operator==(const UserSession&, const UserSession&) = default;

private:
    UserSession(const QString& userName, const QString& pilotNo, const QBitArray& rights);

    QString m_userName;
    QString m_pilotNo;
    QBitArray m_rights;
};

} // namespace wg
