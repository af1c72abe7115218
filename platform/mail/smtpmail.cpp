/*
 * Sends one e-mail through libcurl's SMTP support, reporting progress through an optional status
 * callback and turning failures into MailError. send checks the server and recipients, builds the
 * URL and TLS policy, puts sender and recipients on the envelope, writes the headers by hand, adds
 * the body as a quoted-printable part and each file as a base64 part, then runs the transfer once.
 * onProgress forwards upload counts to the callback, and errorOf maps curl's result code and the
 * server's reply code to a MailError kind.
 */
#include "smtpmail.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

#include <memory>

namespace wg::mail {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("SmtpMail", text); }

struct Transfer {
    const std::function<void(const QString&)>* status = nullptr;
    curl_off_t lastReported = -1;
};

// Reports upload progress only: the last two counts are bytes to send and bytes sent, and a line
// goes out only when the total is known and the sent count has moved since the last report.
// Returning 0 lets the transfer go on.
int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
{
    auto* transfer = static_cast<Transfer*>(data);
    if (transfer->status && *transfer->status && total > 0 && sent != transfer->lastReported) {
        transfer->lastReported = sent;
        (*transfer->status)(tr("%1 bytes of %2 sent").arg(qint64(sent)).arg(qint64(total)));
    }
    return 0;
}

// A header value in plain ASCII, or as RFC 2047 UTF-8 words when it needs more.
QByteArray headerText(const QString& text)
{
    // Only printable ASCII, codes 32 to 126, passes unchanged; anything else, a tab included,
    // turns the whole value into one base64 encoded word.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
    if (ascii)
        return text.toLatin1();
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

// Only a plain address reaches the envelope: no line breaks or angle brackets that could
// add recipients or commands.
QByteArray envelopeAddress(const QString& address)
{
    const QString trimmed = address.trimmed();
    // A refusal throws a Recipient error even for the sender; an address needs an @ and may not be
    // empty after trimming.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('<')) || trimmed.contains(QLatin1Char('>'))
        || trimmed.contains(QLatin1Char('\r')) || trimmed.contains(QLatin1Char('\n')) || !trimmed.contains(QLatin1Char('@')))
        throw MailError(MailError::Kind::Recipient, tr("\"%1\" is not an e-mail address.").arg(address));
    return "<" + trimmed.toUtf8() + ">";
}

MailError errorOf(CURLcode code, long response, const char* detail, const QStringList& to)
{
    // curl's error buffer is preferred; when it stayed empty the generic text for the code is
    // used.
    const QString reason = QString::fromUtf8(*detail ? detail : curl_easy_strerror(code));
    // Checks run in order, so a refused TLS upgrade wins over any reply code, and reply 550, 551
    // or 553 names every recipient, as this function cannot tell which one failed. A reply of 0
    // means no server answer was read and counts as a connection failure.
    if (code == CURLE_USE_SSL_FAILED)
        return MailError(MailError::Kind::Connection,
                         tr("The server offers no encrypted connection: the user ID and password were not sent."));
    // The server's own answer tells most.
    if (response == 550 || response == 551 || response == 553)
        return MailError(MailError::Kind::Recipient, tr("Recipient") + QStringLiteral(" \"")
                                                         + to.join(QStringLiteral(", ")) + QStringLiteral("\" ") + tr("not found"));
    if (response == 535 || response == 534 || code == CURLE_LOGIN_DENIED)
        return MailError(MailError::Kind::Login, tr("The server refused the user ID or password."));
    if (response == 0 || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT
        || code == CURLE_OPERATION_TIMEDOUT)
        return MailError(MailError::Kind::Connection, tr("Connection Failed") + QStringLiteral(" (") + reason + QLatin1Char(')'));
    return MailError(MailError::Kind::Refused,
                     tr("The server did not take the message: %1 %2").arg(response).arg(reason));
}

} // namespace

void send(const Server& server, const Message& message, const std::function<void(const QString&)>& status)
{
    // curl_global_init runs once, on the first send; if it failed, every later send throws too.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        throw MailError(MailError::Kind::Other, tr("The mail library cannot start."));
    if (server.host.trimmed().isEmpty())
        throw MailError(MailError::Kind::Connection, tr("No e-mail server is set: enter one in the e-mail settings."));
    if (message.to.isEmpty())
        throw MailError(MailError::Kind::Recipient, tr("Header Incomplete."));
    const auto report = [&status](const QString& line) {
        if (status)
            status(line);
    };

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    // Port 465 uses smtps, encrypted from the start; any other port uses smtp, where TLS comes
    // from the upgrade CURLOPT_USE_SSL asks for.
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(server.port == 465 ? QStringLiteral("smtps") : QStringLiteral("smtp"), server.host.trimmed())
                               .arg(server.port)
                               .toUtf8();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
    // A login never crosses the wire in the clear: with a user ID the connection must be
    // encrypted; without one, it is whenever the server offers it.
    curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, long(server.user.isEmpty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    // Connecting may take 20 seconds and the whole transfer 120.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 120L);
    const QByteArray user = server.user.toUtf8();
    const QByteArray password = server.password.toUtf8();
    if (!server.user.isEmpty()) {
        curl_easy_setopt(curl.get(), CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl.get(), CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = envelopeAddress(message.fromAddress);
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.constData());
    QList<QByteArray> recipientTexts;
    curl_slist* recipients = nullptr;
    // recipientTexts keeps the bracketed addresses for the To header as well.
    for (const QString& to : message.to) {
        recipientTexts << envelopeAddress(to);
        recipients = curl_slist_append(recipients, recipientTexts.last().constData());
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipientList(recipients, &curl_slist_free_all);
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients);

    // The headers and the MIME parts: the text, then each file.
    QList<QByteArray> headerLines{
        "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss t")).toLatin1(),
        "From: " + headerText(message.fromName) + " " + from,
        "To: " + recipientTexts.join(", "),
        "Subject: " + headerText(message.subject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@wingledger>",
    };
    curl_slist* headers = nullptr;
    for (const QByteArray& line : headerLines)
        headers = curl_slist_append(headers, line.constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);

    // The MIME tree is freed before the curl handle, since locals are destroyed in reverse order.
    const std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl.get()), &curl_mime_free);
    curl_mimepart* text = curl_mime_addpart(mime.get());
    QByteArray body = message.body.toUtf8();
    // Line ends become CRLF without doubling: a\r\nb\nc turns into a\r\nb\r\nc.
    body.replace("\r\n", "\n").replace("\n", "\r\n");
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_slist* textHeaders = curl_slist_append(nullptr, "Content-Transfer-Encoding: quoted-printable");
    // The part takes ownership of textHeaders, so no unique_ptr frees it.
    curl_mime_headers(text, textHeaders, 1);
    curl_mime_encoder(text, "quoted-printable");
    // Each attachment must be a regular file when send is called, else nothing is sent; its
    // contents are read from the path during the transfer.
    for (const QString& path : message.attachments) {
        if (!QFileInfo(path).isFile())
            throw MailError(MailError::Kind::Other, tr("The file %1 to attach does not exist.").arg(path));
        report(tr("Encoding ") + QFileInfo(path).fileName());
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_filedata(part, QFile::encodeName(path).constData());
        curl_mime_encoder(part, "base64");
        report(tr("Finished encoding ") + QFileInfo(path).fileName());
    }
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());

    Transfer transfer{&status};
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &transfer);
    // Zeroed so errorOf sees an empty string when curl writes no detail.
    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, detail);

    report(tr("Sending message"));
    const CURLcode code = curl_easy_perform(curl.get());
    long response = 0;
    // The reply code is read even on failure; it stays 0 when no reply arrived.
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response);
    if (code != CURLE_OK) {
        report(tr("Failure"));
        throw errorOf(code, response, detail, message.to);
    }
    report(tr("Success"));
}

} // namespace wg::mail
