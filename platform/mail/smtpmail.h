#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace wg::mail {

// Where mail goes out: an SMTP server. Port 465 speaks TLS from the start; any other port
// switches to TLS (STARTTLS) when the server offers it, and must when a user logs in.
struct Server {
    QString host;
    int port = 25;
    QString user;     // empty: no login
    QString password; // never stored by this layer
};

struct Message {
    QString fromAddress;
    QString fromName;
    QStringList to;
    QString subject;
    QString body;            // plain text
    QStringList attachments; // file paths
};

// A message the server did not take, with what went wrong in the user's words.
class MailError : public std::runtime_error {
public:
    enum class Kind { Connection, Login, Recipient, Refused, Other };
    MailError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Sends one message; status lines ("Connected", "n bytes of m sent", ...) go to the callback.
// Throws MailError.
void send(const Server& server, const Message& message, const std::function<void(const QString&)>& status = {});

} // namespace wg::mail
